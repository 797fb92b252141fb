// Placeholder definitions until the computer player lands; it scores Choice at once.
#include "computer/trace.h"
#include "shell/yacht_window.h"

bool ComputerTraceOn = false;

// This test and the seven below answer false and leave the marks on the dice as they were.
bool TYachtWindow::FindYacht() { return false; }
bool TYachtWindow::FindFourOfAKind() { return false; }
bool TYachtWindow::FindLargeStraight() { return false; }
bool TYachtWindow::FindSmallStraight() { return false; }
bool TYachtWindow::FindFullHouse() { return false; }
bool TYachtWindow::FindThreeOfAKind() { return false; }
bool TYachtWindow::FindTwoPairs() { return false; }
bool TYachtWindow::FindPair() { return false; }
void TYachtWindow::PlanYacht() {}
void TYachtWindow::PlanFourOfAKind() {}
void TYachtWindow::PlanLargeStraight() {}
void TYachtWindow::PlanSmallStraight() {}
void TYachtWindow::PlanFullHouse() {}
void TYachtWindow::PlanThreeOfAKind() {}
void TYachtWindow::PlanTwoPairs() {}
void TYachtWindow::PlanPair() {}
void TYachtWindow::PlanNoPattern() {}
void TYachtWindow::ReturnUnkeptDice() {}
void TYachtWindow::ChooseCategory() {
  // A score of -1 means still open, so a category filled with 0 is passed over. With 1 and 2
  // filled, 3 is taken; with none open, nothing is scored.
  for (int c = 1; c <= NumCategories; ++c)
    if (ScoreSheets[0].Scores[c] == -1) {
      ScoreCategory(c);
      // Without this return the same roll would go into every open category.
      return;
    }
}
void TYachtWindow::PlayComputerTurn() {
  ComputerHasScored = 0;
  RollDice();
  ChooseCategory();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  LastCategory = 0;
  // Cleared last, so the flag does not drop before the roll and the scoring have returned.
  ComputerTurnInProgress = 0;
}
