// Judging each decision where it was made, and summing up a game per seat.
#include "coach/review.h"

#include <algorithm>
#include <bit>

namespace coach {

Moment Review::MomentOf(const play::Decision& d) const {
  Moment m;
  m.Seat = d.Seat;
  // Each scored row closes one category, so twelve open gives 12 - 12 + 1 = turn 1 and five open
  // gives turn 8.
  m.Turn = NumCategories - std::popcount(static_cast<unsigned>(d.Open & AllOpen)) + 1;
  m.Scored = d.Scored;
  m.Where.Open = static_cast<OpenSet>(d.Open & AllOpen);
  m.Where.Roll = d.Roll;
  for (int i = 0; i < NumDice; ++i) m.Where.Dice[i] = d.Faces[i];
  return m;
}

// The solver counts only points still to come, so the seat's score so far is added to both values
// and cancels out in Loss().
Judged Review::Judge(const Moment& m, const Action& chosen) const {
  Judged j;
  j.At = m;
  j.Chosen = chosen;
  const Choice best = S.Best(m.Where);
  j.Best = best.What;
  j.ValueBest = m.Scored + best.Value;
  j.ValueChosen = m.Scored + S.ValueOf(m.Where, chosen);
  return j;
}

std::string Review::NameOf(int seat) const {
  if (seat < 0 || seat >= NumSeats) return {};
  if (!Names[seat].empty()) return Names[seat];
  return seat == 0 ? "Computer" : "Player " + std::to_string(seat);
}

std::optional<Judged> Review::Take(const play::Decision& d) {
  // The range check guards the array index. A NewGame's name is not taken, since that report
  // empties all the names.
  if (d.Seat >= 0 && d.Seat < NumSeats && d.What != play::Decision::NewGame) Names[d.Seat] = d.Name;
  switch (d.What) {
  case play::Decision::NewGame:
    All.clear();
    Now.reset();
    Latest.reset();
    Names = {};
    FirstSeat = d.FirstSeat;
    LastSeat = d.LastSeat;
    Finished = false;
    return std::nullopt;
  case play::Decision::Rolled: Now = MomentOf(d); return std::nullopt;
  case play::Decision::Keep:
  case play::Decision::Score: {
    const Action chosen =
        d.What == play::Decision::Keep ? Action::KeepDice(d.Kept) : Action::ScoreIn(d.Category);
    // Judged from the position in the report itself, so the result does not depend on an earlier
    // Rolled having set Now.
    Judged j = Judge(MomentOf(d), chosen);
    All.push_back(j);
    Latest = j;
    Now.reset();
    return j;
  }
  case play::Decision::Withdraw: {
    // The correction puts the dice back as they were before the score: the same position.
    auto last = std::find_if(All.rbegin(), All.rend(), [&](const Judged& j) {
      return j.At.Seat == d.Seat && j.Chosen.What == Action::Score &&
             j.Chosen.Category == d.Category;
    });
    if (last != All.rend()) {
      Now = last->At;
      // A reverse iterator's base() points one element past it, so it is stepped on first to make
      // base() land on the record itself. The position is copied out before this, as the erase
      // destroys the record.
      All.erase(std::next(last).base());
    }
    Latest.reset();
    return std::nullopt;
  }
  case play::Decision::GameOver:
    Finished = true;
    Now.reset();
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Judged> Review::Advice() const {
  if (!Now) return std::nullopt;
  const Choice best = S.Best(Now->Where);
  // Best answers a default Choice for a position it cannot play: a Score in category 0, which no
  // real score has.
  if (best.What.What == Action::Score && best.What.Category == 0) return std::nullopt;
  Judged j;
  j.At = *Now;
  j.Chosen = j.Best = best.What;
  j.ValueChosen = j.ValueBest = Now->Scored + best.Value;
  return j;
}

std::vector<SeatSummary> Review::Summary() const {
  std::vector<SeatSummary> out;
  for (int seat = FirstSeat; seat <= LastSeat; ++seat) {
    SeatSummary s;
    s.Seat = seat;
    s.Best = S.TurnStart(AllOpen);
    std::vector<Judged> mine;
    for (const Judged& j : All) {
      if (j.At.Seat != seat) continue;
      mine.push_back(j);
      s.Lost += j.Loss();
      if (j.Chosen.What == Action::Score) {
        int16_t faces[NumDice];
        for (int i = 0; i < NumDice; ++i) faces[i] = static_cast<int16_t>(j.At.Where.Dice[i]);
        // Scored leaves out this decision's own points, so they are added: 40 before and 15 now
        // give 55. Each later score overwrites the total, which therefore relies on the list being
        // in playing order.
        s.Total = j.At.Scored + CategoryValue(j.Chosen.Category, faces);
      }
    }
    s.Decisions = static_cast<int>(mine.size());
    s.Expected = s.Best - s.Lost;
    std::stable_sort(mine.begin(), mine.end(),
                     [](const Judged& a, const Judged& b) { return a.Loss() > b.Loss(); });
    for (const Judged& j : mine) {
      // The list is sorted by loss, so the first one that would round to 0.00 ends it.
      if (s.Costliest.size() == 3 || j.Loss() < 0.005) break;
      s.Costliest.push_back(j);
    }
    out.push_back(s);
  }
  return out;
}

} // namespace coach
