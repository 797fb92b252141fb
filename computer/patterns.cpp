// The window's pattern tests: each runs its plain test on the game's dice and writes back the
// marks it left.
#include "computer/bridge.h"

namespace {

template <bool (*Test)(computer::DiceView&)> bool RunOnWindow(TYachtWindow& w) {
  computer::DiceView v = computer::ReadDice(w);
  bool found = Test(v);
  computer::WriteMarks(w, v);
  return found;
}

} // namespace

bool TYachtWindow::FindYacht() { return RunOnWindow<computer::FindYacht>(*this); }
bool TYachtWindow::FindFourOfAKind() { return RunOnWindow<computer::FindFourOfAKind>(*this); }
bool TYachtWindow::FindLargeStraight() { return RunOnWindow<computer::FindLargeStraight>(*this); }
bool TYachtWindow::FindSmallStraight() { return RunOnWindow<computer::FindSmallStraight>(*this); }
bool TYachtWindow::FindFullHouse() { return RunOnWindow<computer::FindFullHouse>(*this); }
bool TYachtWindow::FindThreeOfAKind() { return RunOnWindow<computer::FindThreeOfAKind>(*this); }
bool TYachtWindow::FindTwoPairs() { return RunOnWindow<computer::FindTwoPairs>(*this); }
bool TYachtWindow::FindPair() { return RunOnWindow<computer::FindPair>(*this); }
