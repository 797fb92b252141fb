// The computer's whole turn, played inside the click that hands it the cup: up to three rolls,
// the keeping rules after the first two, the category choice after the third.
#include "computer/bridge.h"
#include "computer/trace.h"

#include <utility>

namespace computer {

namespace {
DecisionObserver& Observer() {
  static DecisionObserver observer;
  return observer;
}
} // namespace

void SetDecisionObserver(DecisionObserver observer) { Observer() = std::move(observer); }

void TraceDecision(const TYachtWindow& w, const ComputerDecision& d) {
  if (!Observer() || d.Action == ComputerDecision::Nothing) return;
  DecisionNote note;
  note.Roll = w.RollCount;
  for (int i = 0; i < NumDice; ++i) note.Dice[i] = w.Dice[i + 1].Face;
  for (int c = 1; c <= NumCategories; ++c)
    if (w.ScoreSheets[0].Scores[c] == -1) note.Open.push_back(c);
  note.Action = d.Action;
  if (d.Action == ComputerDecision::Score) {
    note.Category = d.Category;
    note.Value = CategoryValue(d.Category, note.Dice.data());
  } else {
    note.Returned = d.Returned;
  }
  Observer()(note);
}

} // namespace computer

void TYachtWindow::PlayComputerTurn() {
  DrawTotalLine(0);
  DrawSheetValues(0);
  ComputerHasScored = 0;
  for (int pass = 0; pass < 3; ++pass) {
    for (int i = 1; i <= NumDice; ++i) {
      Dice[i].Keep = 0;
      Dice[i].PairFace1 = 0;
      Dice[i].PairFace2 = 0;
    }
    RollDice();
    PauseMs(1500);
    if (RollCount > 2)
      ChooseCategory();
    else
      computer::PlanOnWindow(*this, computer::FindPatternOnWindow(*this));
    if (ComputerHasScored == 1) break;
  }
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  LastCategory = 0;
  ComputerTurnInProgress = 0;
}
