// The window's keeping rules: each works its plain decision out from the game's dice and sheet,
// then carries it out on the board.
#include "computer/bridge.h"

namespace {

// Carries out a rule's decision on the board: the marks go onto the dice, then the score is
// entered or the unkept dice fly into the cup.
void Apply(TYachtWindow& w, const computer::ComputerDecision& d) {
  computer::WriteMarks(w, d.Marks);
  computer::TraceDecision(w, d);
  if (d.Action == computer::ComputerDecision::Score) {
    w.ScoreThrough(d.Category);
    w.ComputerHasScored = 1;
  } else if (d.Action == computer::ComputerDecision::Return) {
    w.ReturnUnkeptDice();
  }
}

template <computer::ComputerDecision (*Rule)(computer::DiceView, const computer::SheetView&)>
void PlanOnWindow(TYachtWindow& w) {
  Apply(w, Rule(computer::ReadDice(w), computer::ReadOpen(w)));
}

} // namespace

void computer::PlanOnWindow(TYachtWindow& w, Pattern pattern) {
  Apply(w, PlanFor(pattern, ReadDice(w), ReadOpen(w)));
}

void TYachtWindow::PlanYacht() { PlanOnWindow<computer::PlanYacht>(*this); }
void TYachtWindow::PlanFourOfAKind() { PlanOnWindow<computer::PlanFourOfAKind>(*this); }
void TYachtWindow::PlanLargeStraight() { PlanOnWindow<computer::PlanLargeStraight>(*this); }
void TYachtWindow::PlanSmallStraight() { PlanOnWindow<computer::PlanSmallStraight>(*this); }
void TYachtWindow::PlanFullHouse() { PlanOnWindow<computer::PlanFullHouse>(*this); }
void TYachtWindow::PlanThreeOfAKind() { PlanOnWindow<computer::PlanThreeOfAKind>(*this); }
void TYachtWindow::PlanTwoPairs() { PlanOnWindow<computer::PlanTwoPairs>(*this); }
void TYachtWindow::PlanPair() { PlanOnWindow<computer::PlanPair>(*this); }
void TYachtWindow::PlanNoPattern() { PlanOnWindow<computer::PlanNoPattern>(*this); }

void TYachtWindow::ReturnUnkeptDice() {
  // No sound here: the cup sound belongs to a player's click on a die.
  for (int i = 1; i <= NumDice; ++i) {
    if (Dice[i].Keep != 0) continue;
    SelectedDie = static_cast<int16_t>(i);
    MoveDieToCup();
    Dice[i].InCup = 1;
  }
}
