// The window's category choice after the third roll.
#include "computer/bridge.h"

void TYachtWindow::ChooseCategory() {
  // The same tests in the same order as after the first two rolls, run on the window's dice so
  // that the marks they leave are those the choice rules read.
  computer::Pattern p = computer::FindPatternOnWindow(*this);
  computer::DiceView dice = computer::ReadDice(*this);
  int c = computer::ChooseFor(p, dice, computer::ReadOpen(*this));
  if (c == 0) return;
  computer::TraceDecision(*this, computer::ComputerDecision::ScoreIn(c, dice));
  // No ComputerHasScored here: the third roll was the last, and the turn ends after it anyway.
  ScoreThrough(c);
}
