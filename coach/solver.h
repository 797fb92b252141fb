// Best play of the twelve categories, worked out exactly: the points a sheet can still expect
// from every position of a turn, and what each action there is worth against the best.
//
// A position is the set of open categories, the roll of the turn (1 to 3) and the five faces.
// Without a bonus the points already on the sheet change nothing about what is best, so every
// value here is the points still to come; a caller adds the sheet's total for the final one.
#pragma once

#include "core/state.h"

#include <array>
#include <cstdint>
#include <vector>

namespace coach {

// The open categories: bit c - 1 stands for category c (1 Yacht ... 12 Choice, the sheet's rows).
using OpenSet = uint16_t;
constexpr OpenSet AllOpen = 0xFFF;
constexpr OpenSet Bit(int category) { return static_cast<OpenSet>(1u << (category - 1)); }
// The open categories in row order.
std::vector<int> Rows(OpenSet open);

// The faces of dice 1 to 5 at index 0 to 4, each 1 to 6.
using Faces = std::array<int, NumDice>;

// What a player does after a roll: throws the dice not kept again (after roll 1 or 2), or
// scores the dice in an open category (after any roll).
struct Action {
  enum Kind : uint8_t { Keep, Score };
  Kind What = Score;
  uint8_t Kept = 0; // Keep: bit i set for die i + 1 left on the table
  int Category = 0; // Score: the row, 1 to 12

  static Action KeepDice(uint8_t kept) { return {Keep, static_cast<uint8_t>(kept & 31), 0}; }
  static Action ScoreIn(int category) { return {Score, 0, category}; }
  // The die numbers a Keep leaves on the table, in die order.
  std::vector<int> KeptDice() const;
  bool operator==(const Action&) const = default;
};

struct Position {
  OpenSet Open = AllOpen;
  int Roll = 1;
  Faces Dice{};
};

// An action and the points expected from its position to the end of the sheet when it is taken
// and everything after it is played best (a score's own points included).
struct Choice {
  Action What;
  double Value = 0;
};

class Solver {
public:
  // Works out the value of every set of open categories at the start of a turn (4,096 numbers,
  // in a fraction of a second).
  Solver();

  // The points best play expects from the start of a turn with these categories open.
  double TurnStart(OpenSet open) const { return Start[open & AllOpen]; }

  // Every action the position allows, each with its value, in the tie order: the open
  // categories by row first, then the keeps, most dice kept first and, among as many, the one
  // whose die numbers come first (1 2 before 1 3 before 2 3). Keeping all five is no action:
  // the game throws no empty cup. A position with no open category or a roll outside 1 to 3
  // allows nothing.
  std::vector<Choice> Choices(const Position& p) const;

  // The best action: the first in the tie order whose value is within a billionth of a point
  // of the greatest, so that equal values computed in another order cannot swap it.
  Choice Best(const Position& p) const;

  // The value of one action; keeping all five dice is worth what the next roll's position is.
  // An action the position does not allow (a category scored already, a keep after roll 3) is
  // worth nothing: -1.
  double ValueOf(const Position& p, const Action& a) const;
  // How many points the action gives away against the best: 0 for a best action.
  double LossOf(const Position& p, const Action& a) const { return Best(p).Value - ValueOf(p, a); }

private:
  std::vector<double> Start;
};

} // namespace coach
