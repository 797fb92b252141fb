// The computer player's rules as plain functions over the dice and its own open categories, so
// that every decision can be worked out and tested without a window.
#pragma once

#include "core/faces.h"
#include "core/state.h"

#include <cstdint>
#include <vector>

namespace computer {

// Dice 1 to 5 at index 0 to 4: faces and the computer's marks. Only die 1 carries pair faces.
struct DiceView {
  int16_t Face[NumDice] = {};
  int16_t Keep[NumDice] = {};
  int16_t PairFace1 = 0;
  int16_t PairFace2 = 0;

  bool operator==(const DiceView&) const = default;
};

// The face of the first die (in die order) that is marked, or not; 0 when there is none.
inline int FirstMarkedFace(const DiceView& d) {
  for (int i = 0; i < NumDice; ++i)
    if (d.Keep[i]) return d.Face[i];
  return 0;
}
inline int FirstUnmarkedFace(const DiceView& d) {
  for (int i = 0; i < NumDice; ++i)
    if (!d.Keep[i]) return d.Face[i];
  return 0;
}

inline FaceCounts CountFaces(const DiceView& d) { return FaceCounts(d.Face, NumDice); }

// Which of the computer's categories are still open (index 1 to 12).
struct SheetView {
  bool Open[NumCategories + 1] = {};

  static SheetView FromSheet(const ScoreSheet& sheet);
  bool IsOpen(int category) const {
    return category >= 1 && category <= NumCategories && Open[category];
  }
};

// The upper category of a face: 1 Ones ... 6 Sixes.
constexpr int UpperCategory(int face) { return CatOnes + 1 - face; }

// The pattern tests, in the order the chain calls them. Each may leave marks behind that the
// rule chosen after it relies on.
bool FindYacht(DiceView& dice);
bool FindFourOfAKind(DiceView& dice);
bool FindLargeStraight(DiceView& dice);
bool FindSmallStraight(DiceView& dice);
bool FindFullHouse(DiceView& dice);
bool FindThreeOfAKind(DiceView& dice);
bool FindTwoPairs(DiceView& dice);
bool FindPair(DiceView& dice);

enum class Pattern {
  Yacht,
  FourOfAKind,
  LargeStraight,
  SmallStraight,
  FullHouse,
  ThreeOfAKind,
  TwoPairs,
  Pair,
  None
};

// Runs the tests in their order until one holds; the marks are those the tests left.
Pattern FindPattern(DiceView& dice);

struct ComputerDecision {
  enum Kind { Nothing, Score, Return };
  Kind Action = Nothing;
  int Category = 0;          // the category scored in, when Action is Score
  std::vector<int> Returned; // dice (1 to 5) sent back to the cup, in the order they fly
  DiceView Marks;            // the dice and marks as the rule left them

  static ComputerDecision ScoreIn(int category, const DiceView& dice);
  // Sends back every unmarked die, in die order.
  static ComputerDecision ReturnUnkept(const DiceView& dice);
};

// The keeping rules, each expecting the dice and marks its pattern test leaves.
ComputerDecision PlanYacht(DiceView dice, const SheetView& open);
ComputerDecision PlanFourOfAKind(DiceView dice, const SheetView& open);
ComputerDecision PlanLargeStraight(DiceView dice, const SheetView& open);
ComputerDecision PlanSmallStraight(DiceView dice, const SheetView& open);
ComputerDecision PlanFullHouse(DiceView dice, const SheetView& open);
ComputerDecision PlanThreeOfAKind(DiceView dice, const SheetView& open);
ComputerDecision PlanTwoPairs(DiceView dice, const SheetView& open);
ComputerDecision PlanPair(DiceView dice, const SheetView& open);
ComputerDecision PlanNoPattern(DiceView dice, const SheetView& open);
ComputerDecision PlanFor(Pattern pattern, const DiceView& dice, const SheetView& open);

// The choice rules after the third roll: the first open category of the rule's list, or 0 when
// the computer has none open.
int ChooseForYacht(const DiceView& dice, const SheetView& open);
int ChooseForFourOfAKind(const DiceView& dice, const SheetView& open);
int ChooseForLargeStraight(const DiceView& dice, const SheetView& open);
int ChooseForSmallStraight(const DiceView& dice, const SheetView& open);
int ChooseForFullHouse(const DiceView& dice, const SheetView& open);
int ChooseForThreeOfAKind(const DiceView& dice, const SheetView& open);
int ChooseForTwoPairs(const DiceView& dice, const SheetView& open);
int ChooseForPair(const DiceView& dice, const SheetView& open);
int ChooseForNoPattern(const DiceView& dice, const SheetView& open);
int ChooseFor(Pattern pattern, const DiceView& dice, const SheetView& open);

// The whole decision after a roll: the keeping rules after rolls 1 and 2, the category choice
// after roll 3. The marks are cleared first, as the computer's turn clears them before a roll.
ComputerDecision DecideAfterRoll(const DiceView& dice, const SheetView& open, int rollCount);

} // namespace computer
