// The play of a turn on the board: clicks, rolling, dice into the cup, the hand-over, the two
// corrections, the new-game reset and the pause every animation uses.
#include "shell/board_dc.h"
#include "shell/yacht_window.h"

#include <cstdlib>

namespace {

// Pip positions on a die, from its top-left corner.
constexpr int PipTL[2] = {13, 7}, PipTR[2] = {33, 7}, PipML[2] = {13, 16}, PipC[2] = {24, 16},
              PipMR[2] = {33, 16}, PipBL[2] = {13, 25}, PipBR[2] = {33, 25};

// DIB_PAL_COLORS reads the picture's colour table as indices into the palette selected in dc, so
// the game's palette must be selected there first. A missing picture draws nothing.
void DrawPicture(HDC dc, const TDib* dib, int x, int y, DWORD rop) {
  if (!dib) return;
  StretchDIBits(dc, x, y, dib->Width(), dib->Height(), 0, 0, dib->Width(), dib->Height(),
                dib->GetBits(), dib->GetInfo(), DIB_PAL_COLORS, rop);
}

// Each pip is a circle in an 8 pixel box, offset from the die's corner. A face outside 1 to 6
// draws none. The old pen and brush go back at the end, because the caller's context outlives this
// call.
void DrawPips(HDC dc, HPEN pen, HBRUSH brush, int x, int y, int face) {
  HPEN oldPen = SelectObject(dc, pen);
  HBRUSH oldBrush = SelectObject(dc, brush);
  auto pip = [&](const int p[2]) { Ellipse(dc, x + p[0], y + p[1], x + p[0] + 8, y + p[1] + 8); };
  switch (face) {
  case 1: pip(PipC); break;
  case 2:
    pip(PipTL);
    pip(PipBR);
    break;
  case 3:
    pip(PipTL);
    pip(PipBR);
    pip(PipC);
    break;
  case 4:
    pip(PipTL);
    pip(PipTR);
    pip(PipBL);
    pip(PipBR);
    break;
  case 5:
    pip(PipTL);
    pip(PipTR);
    pip(PipBL);
    pip(PipBR);
    pip(PipC);
    break;
  case 6:
    pip(PipTL);
    pip(PipTR);
    pip(PipBL);
    pip(PipBR);
    pip(PipML);
    pip(PipMR);
    break;
  default: break;
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

bool InCupArea(int x, int y) { return CupArea.Contains(x, y); }

} // namespace

// The mask is ANDed first to clear the die's shape, then the picture is ORed into it; the other
// order would spoil the picture. MoveDieToCup passes pips as false, so a die flies back blank.
void TYachtWindow::DrawDie(HDC dc, HDC, int die, int x, int y, bool pips) {
  DrawPicture(dc, DieMask.get(), x, y, SRCAND);
  DrawPicture(dc, DiePicture.get(), x, y, SRCPAINT);
  if (!pips) return;
  // The pips' pen and brush are the same every time: made at the first die drawn, kept until
  // the window lets go of its resources.
  if (!PipPen) PipPen = CreatePen(PS_SOLID, 1, PALETTERGB(0x67, 0x25, 0x21));
  if (!PipBrush) PipBrush = CreateSolidBrush(PALETTERGB(0x67, 0x25, 0x21));
  DrawPips(dc, PipPen, PipBrush, x, y, Dice[die].Face);
}

void TYachtWindow::DrawCup(HDC dc, int x, int y) {
  DrawPicture(dc, CupMask.get(), x, y, SRCAND);
  DrawPicture(dc, CupPicture.get(), x, y, SRCPAINT);
}

void TYachtWindow::PauseMs(int16_t ms) {
  // Waits on the tick count without handling a message; the platform's wait sleeps instead of
  // spinning the processor.
  DWORD start = GetTickCount();
  // The deadline may wrap past zero, so the loop tests the signed difference. From 0xFFFFFFF0, 100
  // ms gives 0x54; the first difference is -100 and the wait goes on, where a plain comparison
  // would end it at once.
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
      if (y >= RowTop(c) && y <= RowTop(c) + RowHeight - 1) {
        ScoreThrough(c);
        return;
      }
    }
    // Rows are 24 pixels apart but take clicks on 20, so y 95 to 98, between the first two rows,
    // scores nothing.
    return;
  }
  if (InCupArea(x, y)) {
    // Among people, one click hands the turn over and makes the next player's first roll.
    if (HandOverPending) PassTurn();
    // The click that hands the turn to the computer does not roll again after its turn.
    if (GameMode != 0 || CurrentPlayer == 1) RollDice();
    return;
  }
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

// Flies the die in SelectedDie to the cup and frees its place. Place and Face keep their values,
// which lets ShowDiceOnTable put the die back as it lay. It does nothing once the rolls are used
// up.
void TYachtWindow::MoveDieToCup() {
  if (RollCount >= RollLimit) return;
  int d = SelectedDie;
  Die& die = Dice[d];
  ++CupCount;
  die.InCup = 1;
  ToRoll[d] = 1;
  TablePlaces[die.Place].Occupied = 0;
  int x = TablePlaces[die.Place].X, y = TablePlaces[die.Place].Y;
  // A tenth of the way per step, rounded down. From (155, 285) that is 10 and 3, ending at (55,
  // 255); the rounding leaves the die under 10 pixels short, and the last Restore wipes it there.
  int dx = std::abs(55 - x) / 10, dy = std::abs(249 - y) / 10;
  BoardDC b(*this);
  TBitmap* under = DieBackgrounds[d].get();
  for (int step = 1; step <= 10; ++step) {
    // The background saved where the die lies goes back before the die moves, and the new spot is
    // saved before it is drawn over; otherwise the flight would leave a trail.
    b.Restore(under, x, y, 50, 50);
    y = y > 249 ? y - dy : y + dy;
    x = x > 55 ? x - dx : x + dx;
    b.Save(under, x, y, 50, 50);
    DrawDie(b.Dc, b.Mem, d, x, y, false);
    if (step == 2 || step == 5 || step == 8) PauseMs(StepDelay);
  }
  b.Restore(under, x, y, 50, 50);
}

void TYachtWindow::RollDice() {
  // From here on CmWrongCategory can no longer take back the previous score.
  LastCategory = 0;
  if (RollCount >= RollLimit) {
    MessageBox(GetHandle(), "Choose a score category now", "Three roll limit", MB_OK);
    return;
  }
  if (CupCount <= 0) {
    MessageBox(GetHandle(), "There are no dice in the cup", "", MB_OK);
    return;
  }
  MayScore = 1;
  if (SoundOn) PlaySoundEffect(CupCount == 1 ? SoundRattle1 : SoundRattle2, SoundMode::Async);
  {
    BoardDC b(*this);
    TBitmap* under = CupBackground.get();
    // Takes the resting cup off the board. It stays off until the dice have landed, since their
    // paths can cross its area.
    b.Restore(under, 30, 274, 100, 150);
    static constexpr int ShakeX[4] = {40, 30, 10, 30};
    for (int round = 0; round < 2; ++round) {
      for (int x : ShakeX) {
        b.Save(under, x, 274, 100, 150);
        DrawCup(b.Dc, x, 274);
        PauseMs(StepDelay);
        b.Restore(under, x, 274, 100, 150);
      }
    }
  }
  // A null sound stops the rattle before the landing sound starts.
  sndPlaySound(nullptr, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
  if (SoundOn) {
    SoundId landing = CupCount <= 2 ? SoundOneDice : CupCount == 3 ? SoundMoreDice : SoundManyDice;
    PlaySoundEffect(landing, SoundMode::Async);
  }
  {
    BoardDC b(*this);
    for (int i = 1; i <= NumDice; ++i) {
      if (!ToRoll[i]) continue;
      // Draws again until a place is free; with five dice on twenty places there is one. The place
      // is drawn before the face, so changing this order would change the game a given seed
      // produces.
      int p = Random.Range(NumPlaces);
      while (TablePlaces[p].Occupied) p = Random.Range(NumPlaces);
      TablePlaces[p].Occupied = 1;
      int f = Random.Range(6);
      Die& die = Dice[i];
      die.Place = static_cast<int16_t>(p);
      die.Face = static_cast<int16_t>(f);
      die.InCup = 0;
      int X = TablePlaces[p].X, Y = TablePlaces[p].Y;
      // For a place at Y 25 the step is 40, so ten steps end at y 34. The die is then lifted and
      // drawn once more at its exact corner.
      int step = (434 - Y) / 10;
      int y = 434;
      TBitmap* under = DieBackgrounds[i].get();
      b.Save(under, X, 434, 50, 50);
      for (int s = 1; s <= 10; ++s) {
        b.Restore(under, X, y, 50, 50);
        y -= step;
        b.Save(under, X, y, 50, 50);
        DrawDie(b.Dc, b.Mem, i, X, y, true);
        if (s == 2 || s == 5 || s == 8) PauseMs(StepDelay);
      }
      b.Restore(under, X, y, 50, 50);
      // This saved background is the one MoveDieToCup restores first when the die leaves.
      b.Save(under, X, Y, 50, 50);
      DrawDie(b.Dc, b.Mem, i, X, Y, true);
      ToRoll[i] = 0;
    }
  }
  sndPlaySound(nullptr, 0);
  {
    BoardDC b(*this);
    b.Save(CupBackground.get(), 30, 274, 100, 150);
    DrawCup(b.Dc, 30, 274);
  }
  // Cleared only now, because the choice of sounds above reads the count.
  CupCount = 0;
  ++RollCount;
  DrawRollsLeft();
}

// Paints all three dots dark, then one light dot for each roll left, so used rolls stay dark. With
// a limit of 3 and one roll made, two are light.
void TYachtWindow::DrawRollsLeft() {
  HDC dc = GetDC(GetHandle());
  HPALETTE oldPalette = SelectPalette(dc, GamePalette, FALSE);
  RealizePalette(dc);
  static constexpr int DotX[3] = {70, 78, 86};
  auto dots = [&](COLORREF colour, int count) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN oldPen = SelectObject(dc, pen);
    HBRUSH oldBrush = SelectObject(dc, brush);
    for (int i = 0; i < count && i < 3; ++i) Ellipse(dc, DotX[i], 425, DotX[i] + 4, 429);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  };
  dots(PALETTERGB(0x3D, 0x1A, 0x14), 3);
  int left = RollLimit - RollCount;
  if (left > 0) dots(PALETTERGB(0xC0, 0xC0, 0xC0), left);
  SelectPalette(dc, oldPalette, FALSE);
  ReleaseDC(GetHandle(), dc);
}

// With restore set, puts the dice in the cup back on their old places with their old faces;
// without it, redraws those already on the table.
void TYachtWindow::ShowDiceOnTable(Flag restore) {
  if (restore) CupCount = 0;
  BoardDC b(*this);
  for (int i = 1; i <= NumDice; ++i) {
    Die& die = Dice[i];
    if (restore ? die.InCup != 1 : die.InCup != 0) continue;
    if (restore) {
      die.InCup = 0;
      ToRoll[i] = 0;
      TablePlaces[die.Place].Occupied = 1;
    }
    int X = TablePlaces[die.Place].X, Y = TablePlaces[die.Place].Y;
    // The place's own background goes down first, so that the copy saved for the die's next flight
    // holds no older die.
    b.Restore(PlaceBackgrounds[die.Place].get(), X, Y, 50, 50);
    b.Save(DieBackgrounds[i].get(), X, Y, 50, 50);
    DrawDie(b.Dc, b.Mem, i, X, Y, true);
  }
}

void TYachtWindow::EndTurn() {
  HandOverPending = 0;
  // Kept for CmWrongCategory, which resumes the turn at this count.
  PreviousRollCount = RollCount;
  // Must be zeroed before the loop, since MoveDieToCup refuses to move dice at the roll limit.
  RollCount = 0;
  for (int i = 1; i <= NumDice; ++i) {
    SelectedDie = static_cast<int16_t>(i);
    if (Dice[i].InCup == 0) MoveDieToCup();
    Dice[i].InCup = 1;
  }
  CupCount = 5;
  for (int p = 1; p <= NumPlaces; ++p) TablePlaces[p].Occupied = 0;
  // A single player has nobody to hand over to and can roll again at once.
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
  {
    BoardDC b(*this);
    DrawCup(b.Dc, 30, 274);
  }
  DrawRollsLeft();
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
    // From the person's seat 1 the count reaches 2 and becomes the computer's seat 0, whose whole
    // turn runs inside this call. From seat 0 it just becomes 1.
    if (CurrentPlayer == 2) {
      CurrentPlayer = 0;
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
  // Works only between a roll and the score: before the first roll the dice have no throw to
  // return to.
  if (ComputerTurnInProgress == 0 && LastCategory == 0 && RollCount > 0) ShowDiceOnTable(1);
}

// Undoes the last score while its player is still current, that is, before a hand-over or a new
// roll clears LastCategory. After the game's last score it does nothing.
void TYachtWindow::CmWrongCategory() {
  if (ComputerTurnInProgress == 1 || LastCategory == 0 || GameInProgress == 0) return;
  DrawSheetValues(1);
  DrawTotalLine(1);
  {
    BoardDC b(*this);
    b.Restore(CupBackground.get(), 30, 274, 100, 150);
    DrawCup(b.Dc, 30, 274);
  }
  HandOverPending = 0;
  ScoreSheet& sheet = ScoreSheets[CurrentPlayer];
  // The value must leave the total before the entry is reopened: 120 with a 30 taken back gives
  // 90.
  sheet.Total = static_cast<int16_t>(sheet.Total - sheet.Scores[LastCategory]);
  sheet.Scores[LastCategory] = -1;
  LastCategory = 0;
  RollCount = PreviousRollCount;
  DrawRollsLeft();
  DrawSheetValues(0);
  DrawTotalLine(0);
  // EndTurn put all five dice in the cup, so this brings the whole throw back.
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
  // Covers all ten slots, although only the first five are in play.
  for (int i = 1; i <= DiceRoom; ++i) {
    ToRoll[i] = 1;
    Dice[i].InCup = 1;
  }
  for (int p = 1; p <= NumPlaces; ++p) TablePlaces[p].Occupied = 0;
  InvalidateRect(GetHandle(), nullptr, TRUE);
}
