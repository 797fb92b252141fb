// The computer player's decisions as it takes them, for whoever watches (the replay driver's
// --computer-trace writes each one as a line of its record; tests check them against the rules).
#pragma once

#include "computer/rules.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace computer {

// One decision after a roll, with the board it was taken on.
struct DecisionNote {
  int Roll = 0;                        // 1 to 3
  std::array<int16_t, NumDice> Dice{}; // the faces of dice 1 to 5
  std::vector<int> Open;               // the computer's open categories, in sheet order
  ComputerDecision::Kind Action = ComputerDecision::Nothing; // Score or Return
  int Category = 0; // when scored: the category and its value
  int Value = 0;
  std::vector<int> Returned; // when returned: the dice sent back, in flight order
};

using DecisionObserver = std::function<void(const DecisionNote&)>;

// Installs the observer told of every decision before it is carried out; an empty one (the
// default) stops the telling.
void SetDecisionObserver(DecisionObserver observer);

} // namespace computer
