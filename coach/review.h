// The coach's record of a game: every seat's decisions judged against best play as they come,
// and at the end each seat's expected total against the best and its costliest decisions.
#pragma once

#include "coach/solver.h"
#include "core/decisions.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace coach {

// A position of a seat's turn, as the game showed it.
struct Moment {
  int Seat = 0;
  int Turn = 0;   // 1 to 12: the categories scored before it, and one
  int Scored = 0; // the seat's points on the sheet so far
  Position Where;
};

// One decision judged. The values are expected final totals of the seat: its points so far and
// the points expected from here when everything after this decision is played best.
struct Judged {
  Moment At;
  Action Chosen;
  Action Best;
  double ValueChosen = 0;
  double ValueBest = 0;
  double Loss() const { return ValueBest - ValueChosen; }
};

struct SeatSummary {
  int Seat = 0;
  int Total = 0; // the points on the sheet
  int Decisions = 0;
  double Lost = 0;     // the points given away over all the seat's decisions
  double Expected = 0; // the expected total of the seat's decisions: best play's less Lost
  double Best = 0;     // the expected total of best play from an empty sheet
  std::vector<Judged> Costliest; // up to three, the costliest first (the earlier on a tie)
};

class Review {
public:
  explicit Review(const Solver& solver) : S(solver) {}

  // Takes one of the game's reports. A Keep or a Score comes back judged; a Rolled leaves the
  // position as the one to advise on. A Withdraw forgets the seat's last score and brings its
  // position back; a NewGame starts afresh.
  std::optional<Judged> Take(const play::Decision& d);

  // The position after the last roll, until a decision is made on it.
  const std::optional<Moment>& Current() const { return Now; }
  // Best play's action at the current position and the expected final total it keeps.
  std::optional<Judged> Advice() const;
  // The last decision judged, until the next one (or a taken-back score, or a new game).
  const std::optional<Judged>& Last() const { return Latest; }

  const std::vector<Judged>& Decisions() const { return All; }
  // The seat's player by name: the game's, or "Computer" and "Player N" where it has none.
  std::string NameOf(int seat) const;
  bool Over() const { return Finished; }
  std::vector<SeatSummary> Summary() const;

private:
  Moment MomentOf(const play::Decision& d) const;
  Judged Judge(const Moment& m, const Action& chosen) const;

  const Solver& S;
  std::vector<Judged> All;
  std::optional<Moment> Now;
  std::optional<Judged> Latest;
  std::array<std::string, NumSeats> Names;
  int FirstSeat = 1, LastSeat = 1;
  bool Finished = false;
};

} // namespace coach
