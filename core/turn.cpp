// The play of a turn on the board: clicks, rolling, dice into the cup, the hand-over, the two
// corrections, the new-game reset and the pause every animation uses. What the player sees of
// each step is drawn by shell/dice_drawing.cpp.
#include "core/decisions.h"
#include "core/yacht_window.h"

void TYachtWindow::PauseMs(int16_t ms) {
  // Waits on the tick count without handling a message; the platform's wait sleeps instead of
  // spinning the processor.
  DWORD start = GetTickCount();
  // The sum may wrap past 32 bits. The signed difference in the loop stays right across the wrap:
  // from a start of 0xFFFFFFF0, 50 ms give a deadline of 0x22 and a first difference of -50. A
  // zero or negative ms returns at once.
  DWORD deadline = start + static_cast<DWORD>(static_cast<int32_t>(ms));
  while (static_cast<int32_t>(GetTickCount() - deadline) < 0) WaitUntilTick(deadline);
}

void TYachtWindow::EvLButtonDown(UINT, POINT& point) {
  if (ComputerTurnInProgress) return;
  if (!GameInProgress) {
    MessageBox(GetHandle(), "Choose option from the Play menu", "Start a new game", MB_OK);
    return;
  }
  int x = point.x, y = point.y;
  if (x >= ScoreColumnLeft && x <= ScoreColumnRight) {
    for (int c = 1; c <= NumCategories; ++c) {
      // Category 3 has its top at 123 and takes y from 123 to 142; the four pixels down to the
      // next row at 147 score nothing.
      if (y >= RowTop(c) && y <= RowTop(c) + RowHeight - 1) {
        ScoreThrough(c);
        return;
      }
    }
    return;
  }
  if (CupArea.Contains(x, y)) {
    if (HandOverPending) PassTurn();
    // The click that hands the turn to the computer does not roll again after its turn.
    if (GameMode != 0 || CurrentPlayer == 1) RollDice();
    return;
  }
  // With all five in the cup no die lies on the table, and each Place only tells where a die last
  // lay.
  if (CupCount >= 5) return;
  for (int i = 1; i <= NumDice; ++i) {
    const TablePlace& p = TablePlaces[Dice[i].Place];
    if (x < p.X || x > p.X + DieSize || y < p.Y || y > p.Y + DieSize) continue;
    if (RollCount >= RollLimit) {
      MessageBox(GetHandle(), "Choose a score category now", "Three roll limit", MB_OK);
    } else if (!Dice[i].InCup) {
      SelectedDie = static_cast<int16_t>(i);
      MoveDieToCup();
      if (SoundOn) PlaySoundEffect(SoundDiceCup, SoundMode::ToTheEnd);
    }
    return;
  }
}

// Works on SelectedDie, which must be on the table, or CupCount would count it twice. Place and
// Face stay as they were, so that ShowDiceOnTable can lay the die back.
void TYachtWindow::MoveDieToCup() {
  if (RollCount >= RollLimit) return;
  int d = SelectedDie;
  Die& die = Dice[d];
  ++CupCount;
  die.InCup = 1;
  ToRoll[d] = 1;
  TablePlaces[die.Place].Occupied = 0;
  AnimateDieToCup(d);
}

void TYachtWindow::RollDice() {
  // From here CmWrongCategory has nothing to withdraw.
  LastCategory = 0;
  if (RollCount >= RollLimit) {
    MessageBox(GetHandle(), "Choose a score category now", "Three roll limit", MB_OK);
    return;
  }
  if (CupCount <= 0) {
    MessageBox(GetHandle(), "There are no dice in the cup", "", MB_OK);
    return;
  }
  if (RollCount >= 1) play::Tell(*this, play::Decision::Keep);
  MayScore = 1;
  if (SoundOn) PlaySoundEffect(CupCount == 1 ? SoundRattle1 : SoundRattle2, SoundMode::Async);
  AnimateCupShake();
  // A null sound stops the rattle before the landing sound starts.
  sndPlaySound(nullptr, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
  if (SoundOn) {
    SoundId landing = CupCount <= 2 ? SoundOneDice : CupCount == 3 ? SoundMoreDice : SoundManyDice;
    PlaySoundEffect(landing, SoundMode::Async);
  }
  // Each die in the cup lands on a free place with a new face; they are drawn falling onto
  // their places one after the other, in the order they were thrown.
  Flag thrown[DiceRoom + 1] = {};
  for (int i = 1; i <= NumDice; ++i) {
    if (!ToRoll[i]) continue;
    // Dice kept on the table hold their places, and five dice can never fill twenty, so the search
    // finds a free one. Place is drawn before face for each die; changing that order changes the
    // game a given seed produces.
    int p = Random.Range(NumPlaces);
    while (TablePlaces[p].Occupied) p = Random.Range(NumPlaces);
    TablePlaces[p].Occupied = 1;
    int f = Random.Range(6);
    Die& die = Dice[i];
    die.Place = static_cast<int16_t>(p);
    die.Face = static_cast<int16_t>(f);
    die.InCup = 0;
    ToRoll[i] = 0;
    thrown[i] = 1;
  }
  AnimateLanding(thrown);
  sndPlaySound(nullptr, 0);
  DrawCupAtRest(UnderCup::Save);
  CupCount = 0;
  ++RollCount;
  DrawRollsLeft();
  play::Tell(*this, play::Decision::Rolled);
}

// With restore set, the dice in the cup go back to their last places with their old faces;
// otherwise the dice already on the table are just drawn again.
void TYachtWindow::ShowDiceOnTable(Flag restore) {
  if (restore) CupCount = 0;
  Flag shown[DiceRoom + 1] = {};
  for (int i = 1; i <= NumDice; ++i) {
    Die& die = Dice[i];
    if (restore ? die.InCup != 1 : die.InCup != 0) continue;
    if (restore) {
      die.InCup = 0;
      ToRoll[i] = 0;
      TablePlaces[die.Place].Occupied = 1;
    }
    shown[i] = 1;
  }
  DrawDiceAtPlaces(shown);
}

void TYachtWindow::EndTurn() {
  HandOverPending = 0;
  PreviousRollCount = RollCount;
  // Must be cleared before the loop: after a third roll MoveDieToCup would refuse every die. The
  // count kept above lets CmWrongCategory reopen the turn.
  RollCount = 0;
  for (int i = 1; i <= NumDice; ++i) {
    SelectedDie = static_cast<int16_t>(i);
    if (Dice[i].InCup == 0) MoveDieToCup();
    Dice[i].InCup = 1;
  }
  CupCount = 5;
  for (int p = 1; p <= NumPlaces; ++p) TablePlaces[p].Occupied = 0;
  if (GameMode == 1) {
    DrawRollsLeft();
    return;
  }
  HandOverPending = 1;
  DrawHandOverPicture();
  SetCursor(HandOverCursor);
}

void TYachtWindow::PassTurn() {
  HandOverPending = 0;
  LastCategory = 0;
  DrawCupAtRest(UnderCup::AsIs);
  DrawRollsLeft();
  // The old player's figures come off while CurrentPlayer still points to that sheet; the new ones
  // are drawn after the switch.
  DrawSheetValues(1);
  DrawTotalLine(1);
  switch (GameMode) {
  case 2:
  case 3:
  case 4:
    // With three players the turn goes 1, 2, 3 and back to 1.
    if (++CurrentPlayer > GameMode) CurrentPlayer = 1;
    break;
  case 0:
    ++CurrentPlayer;
    if (CurrentPlayer == 2) {
      CurrentPlayer = 0;
      // While this is set, board clicks and both corrections are turned away.
      ComputerTurnInProgress = 1;
      SetCursor(LoadCursor(nullptr, IDC_WAIT));
      PlayComputerTurn();
    }
    break;
  default: break;
  }
  DrawSheetValues(0);
  DrawTotalLine(0);
  SetCursor(CupCursor);
}

void TYachtWindow::CmGiveBackDice() {
  // Once a score is entered or before the first roll, the dice in the cup belong to no throw of
  // this turn.
  if (ComputerTurnInProgress == 0 && LastCategory == 0 && RollCount > 0) ShowDiceOnTable(1);
}

void TYachtWindow::CmWrongCategory() {
  if (ComputerTurnInProgress == 1 || LastCategory == 0 || GameInProgress == 0) return;
  play::Tell(*this, play::Decision::Withdraw, LastCategory);
  DrawSheetValues(1);
  DrawTotalLine(1);
  DrawCupAtRest(UnderCup::Restore);
  HandOverPending = 0;
  ScoreSheet& sheet = ScoreSheets[CurrentPlayer];
  // The total must drop before the score is reopened: 120 less 25 gives 95, while subtracting the
  // -1 mark would give 121.
  sheet.Total = static_cast<int16_t>(sheet.Total - sheet.Scores[LastCategory]);
  sheet.Scores[LastCategory] = -1;
  LastCategory = 0;
  RollCount = PreviousRollCount;
  DrawRollsLeft();
  DrawSheetValues(0);
  DrawTotalLine(0);
  // EndTurn put all five dice in the cup, so the whole scored throw returns to the table.
  ShowDiceOnTable(1);
  MayScore = 1;
}

void TYachtWindow::ResetForNewGame() {
  MayScore = 0;
  ComputerTurnInProgress = 0;
  HandOverPending = 0;
  LastCategory = 0;
  RollCount = 0;
  DrawRollsLeft();
  for (auto& sheet : ScoreSheets) {
    for (int c = 1; c <= NumCategories; ++c) sheet.Scores[c] = -1;
    sheet.Total = 0;
  }
  CupCount = 5;
  // Covers all ten records, though only the first five are ever thrown.
  for (int i = 1; i <= DiceRoom; ++i) {
    ToRoll[i] = 1;
    Dice[i].InCup = 1;
  }
  for (int p = 1; p <= NumPlaces; ++p) TablePlaces[p].Occupied = 0;
  play::Tell(*this, play::Decision::NewGame);
  InvalidateRect(GetHandle(), nullptr, TRUE);
}
