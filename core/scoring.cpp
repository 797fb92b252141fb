// The twelve categories' operations and the entering of a score.
#include "core/decisions.h"
#include "core/yacht_window.h"

// Enters a score for the current player. Both the named operations and ScoreThrough's table lead
// to ScoreCategory, which values the dice, fills the row and leaves the total, the drawing and the
// end of the turn or game to CommitScore. A filled row, or MayScore at 0, makes the call do
// nothing.
void TYachtWindow::ScoreCategory(int c) {
  ScoreSheet& sheet = ScoreSheets[CurrentPlayer];
  if (sheet.Scores[c] != -1 || MayScore == 0) return;
  // Told before the sheet changes, so the observer still sees this row open and the old total.
  play::Tell(*this, play::Decision::Score, c);
  LastCategory = static_cast<int16_t>(c);
  int16_t faces[5];
  for (int i = 1; i <= NumDice; ++i) faces[i - 1] = Dice[i].Face;
  int16_t v = static_cast<int16_t>(CategoryValue(c, faces));
  // A worthless throw stores 0, which closes the row too, since only -1 means open. This must
  // precede CommitScore, whose search for open rows decides whether the game goes on.
  sheet.Scores[c] = v;
  CommitScore(v, static_cast<int16_t>(RowTop(c)));
}

void TYachtWindow::ScoreYacht() { ScoreCategory(CatYacht); }
void TYachtWindow::ScoreLargeStraight() { ScoreCategory(CatLargeStraight); }
void TYachtWindow::ScoreSmallStraight() { ScoreCategory(CatSmallStraight); }
void TYachtWindow::ScoreFourOfAKind() { ScoreCategory(CatFourOfAKind); }
void TYachtWindow::ScoreFullHouse() { ScoreCategory(CatFullHouse); }
void TYachtWindow::ScoreSixes() { ScoreCategory(CatSixes); }
void TYachtWindow::ScoreFives() { ScoreCategory(CatFives); }
void TYachtWindow::ScoreFours() { ScoreCategory(CatFours); }
void TYachtWindow::ScoreThrees() { ScoreCategory(CatThrees); }
void TYachtWindow::ScoreTwos() { ScoreCategory(CatTwos); }
void TYachtWindow::ScoreOnes() { ScoreCategory(CatOnes); }
void TYachtWindow::ScoreChoice() { ScoreCategory(CatChoice); }

void TYachtWindow::ScoreThrough(int category) {
  // The sheet's row numbers to their operations: a click on a row and the computer's choice
  // both score through here.
  using ScoreOperation = void (TYachtWindow::*)();
  static constexpr ScoreOperation Operations[NumCategories + 1] = {
      nullptr,
      &TYachtWindow::ScoreYacht,
      &TYachtWindow::ScoreLargeStraight,
      &TYachtWindow::ScoreSmallStraight,
      &TYachtWindow::ScoreFourOfAKind,
      &TYachtWindow::ScoreFullHouse,
      &TYachtWindow::ScoreSixes,
      &TYachtWindow::ScoreFives,
      &TYachtWindow::ScoreFours,
      &TYachtWindow::ScoreThrees,
      &TYachtWindow::ScoreTwos,
      &TYachtWindow::ScoreOnes,
      &TYachtWindow::ScoreChoice,
  };
  // Entry 0 is null and must not be called.
  if (category < 1 || category > NumCategories) return;
  ScoreOperation score = Operations[category];
  (this->*score)();
}

void TYachtWindow::CommitScore(int16_t value, int16_t rowTop) {
  ScoreSheet& sheet = ScoreSheets[CurrentPlayer];
  // Taken before the addition: 2 2 2 5 5 as a full house on a total of 40 leaves 40 here and 56 in
  // Total.
  PreviousTotals[CurrentPlayer] = sheet.Total;
  sheet.Total = static_cast<int16_t>(sheet.Total + value);

  WriteScore(value, rowTop);
  if (SoundOn) PauseMs(1000);

  MayScore = 0;
  DrawTotalLine(0);
  if (AnyOpenCategory()) {
    EndTurn();
  } else {
    GameInProgress = 0;
    play::Tell(*this, play::Decision::GameOver);
    ShowGameOver();
  }
}

// Mode 0 looks at seats 0 and 1, mode 3 at seats 1 to 3, so the game lasts until every seat in it
// has filled its sheet.
Flag TYachtWindow::AnyOpenCategory() {
  int first = GameMode == 0 ? 0 : 1;
  int last = GameMode == 0 ? 1 : GameMode;
  for (int s = first; s <= last; ++s)
    for (int c = 1; c <= NumCategories; ++c)
      if (ScoreSheets[s].Scores[c] == -1) return 1;
  return 0;
}
