// The dice and the cup on the table: their pictures, the flight of a die into the cup, the
// cup's shake, the dice landing on their places, the dots of the rolls left and the writing of
// a score. The turn flow (core/turn.cpp) changes the state first and then has it drawn here.
#include "core/yacht_window.h"
#include "shell/board_dc.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Pip positions on a die, from its top-left corner.
constexpr int PipTL[2] = {13, 7}, PipTR[2] = {33, 7}, PipML[2] = {13, 16}, PipC[2] = {24, 16},
              PipMR[2] = {33, 16}, PipBL[2] = {13, 25}, PipBR[2] = {33, 25};

void DrawPicture(HDC dc, const TDib* dib, int x, int y, DWORD rop) {
  if (!dib) return;
  StretchDIBits(dc, x, y, dib->Width(), dib->Height(), 0, 0, dib->Width(), dib->Height(),
                dib->GetBits(), dib->GetInfo(), DIB_PAL_COLORS, rop);
}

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

// A moving die's patch of table, and where the flight into the cup ends.
constexpr int PatchSize = 50;
constexpr int CupMouthX = 55, CupMouthY = 249;
// The board's bottom edge, where a thrown die comes in from.
constexpr int BoardBottom = 434;
// The steps of a flight after which it pauses, and so the only ones ever seen.
constexpr bool IsPauseStep(int step) { return step == 2 || step == 5 || step == 8; }
// Every pip of every face lies in this part of a die, from its top-left corner.
constexpr int FaceLeft = 13, FaceTop = 7, FaceWidth = 28, FaceHeight = 26;

} // namespace

bool TYachtWindow::FaceHidesTable(HDC mem) {
  if (FaceOpacity == 0) {
    // The die's mask, drawn on white: black all over the face where the table never shows.
    TBitmap probe(mem, PatchSize, PatchSize);
    HBITMAP old = SelectObject(mem, probe.GetHandle());
    BitBlt(mem, 0, 0, PatchSize, PatchSize, nullptr, 0, 0, WHITENESS);
    DrawPicture(mem, DieMask.get(), 0, 0, SRCAND);
    bool hides = DieMask != nullptr;
    for (int y = FaceTop; hides && y < FaceTop + FaceHeight; ++y)
      for (int x = FaceLeft; hides && x < FaceLeft + FaceWidth; ++x)
        hides = GetPixel(mem, x, y) == RGB(0, 0, 0);
    SelectObject(mem, old);
    FaceOpacity = hides ? 1 : -1;
  }
  return FaceOpacity > 0;
}

void TYachtWindow::DrawDie(HDC dc, HDC mem, int die, int x, int y, bool pips) {
  DrawPicture(dc, DieMask.get(), x, y, SRCAND);
  DrawPicture(dc, DiePicture.get(), x, y, SRCPAINT);
  if (!pips) return;
  const int face = Dice[die].Face;
  // Where the table never shows through the face, a face once drawn with its pips is always
  // the same pixels: it is kept as drawn the first time and copied from then on.
  TBitmap* drawn = face >= 1 && face <= 6 ? DrawnFaces[face].get() : nullptr;
  if (drawn) {
    HBITMAP old = SelectObject(mem, drawn->GetHandle());
    BitBlt(dc, x + FaceLeft, y + FaceTop, FaceWidth, FaceHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    return;
  }
  // The pips' pen and brush are the same every time: made at the first die drawn, kept until
  // the window lets go of its resources.
  if (!PipPen) PipPen = CreatePen(PS_SOLID, 1, PALETTERGB(0x67, 0x25, 0x21));
  if (!PipBrush) PipBrush = CreateSolidBrush(PALETTERGB(0x67, 0x25, 0x21));
  DrawPips(dc, PipPen, PipBrush, x, y, face);
  RECT client;
  GetClientRect(GetHandle(), &client);
  if (face >= 1 && face <= 6 && x + FaceLeft >= 0 && y + FaceTop >= 0 &&
      x + FaceLeft + FaceWidth <= client.right && y + FaceTop + FaceHeight <= client.bottom &&
      FaceHidesTable(mem)) {
    DrawnFaces[face] = std::make_unique<TBitmap>(dc, FaceWidth, FaceHeight);
    HBITMAP old = SelectObject(mem, DrawnFaces[face]->GetHandle());
    BitBlt(mem, 0, 0, FaceWidth, FaceHeight, dc, x + FaceLeft, y + FaceTop, SRCCOPY);
    SelectObject(mem, old);
  }
}

void TYachtWindow::DrawCup(HDC dc, int x, int y) {
  DrawPicture(dc, CupMask.get(), x, y, SRCAND);
  DrawPicture(dc, CupPicture.get(), x, y, SRCPAINT);
}

void TYachtWindow::DrawCupAtRest(UnderCup under) {
  BoardDC b(*this);
  if (under == UnderCup::Restore)
    b.Restore(CupBackground.get(), CupArea.Left, CupArea.Top, CupArea.Width(), CupArea.Height());
  else if (under == UnderCup::Save)
    b.Save(CupBackground.get(), CupArea.Left, CupArea.Top, CupArea.Width(), CupArea.Height());
  DrawCup(b.Dc, CupArea.Left, CupArea.Top);
}

void TYachtWindow::AnimateDieToCup(int d) {
  const TablePlace& place = TablePlaces[Dice[d].Place];
  int x = place.X, y = place.Y;
  int dx = std::abs(CupMouthX - x) / 10, dy = std::abs(CupMouthY - y) / 10;
  BoardDC b(*this);
  TBitmap* under = DieBackgrounds[d].get();
  // The die is seen only where a pause shows it: at any other step it would be taken off by the
  // next before anything is shown, so it is put there and nowhere else. It starts on its place,
  // over the patch saved when it was put there.
  int shownX = x, shownY = y;
  for (int step = 1; step <= 10; ++step) {
    y = y > CupMouthY ? y - dy : y + dy;
    x = x > CupMouthX ? x - dx : x + dx;
    if (IsPauseStep(step)) {
      b.Restore(under, shownX, shownY, PatchSize, PatchSize);
      b.Save(under, x, y, PatchSize, PatchSize);
      DrawDie(b.Dc, b.Mem, d, x, y, false);
      shownX = x;
      shownY = y;
      PauseMs(StepDelay);
    }
  }
  // Taken off its last place; the patch is saved anew when the die is next set on the table,
  // before anything reads it.
  b.Restore(under, shownX, shownY, PatchSize, PatchSize);
}

void TYachtWindow::AnimateCupShake() {
  BoardDC b(*this);
  TBitmap* under = CupBackground.get();
  const int y = CupArea.Top, w = CupArea.Width(), h = CupArea.Height();
  static constexpr int ShakeX[4] = {40, 30, 10, 30};
  static constexpr int Left = 10, Right = 40; // the leftmost and rightmost of ShakeX
  static constexpr int Span = Right - Left + CupArea.Width();
  // Where each place's frame is kept in ShakeFrames.
  auto slot = [](int x) { return x == Left ? 0 : x == Right ? 2 : 1; };
  if (!under) { // nothing kept of the table: the cup is drawn at each place over what is there
    for (int round = 0; round < 2; ++round)
      for (int x : ShakeX) {
        DrawCup(b.Dc, x, y);
        PauseMs(StepDelay);
      }
    return;
  }
  HDC frames = CreateCompatibleDC(b.Dc);
  HPALETTE oldPalette = SelectPalette(frames, GamePalette, FALSE);
  RealizePalette(frames);
  // Nothing but the cup is ever drawn on the table under its shaking places, and the table
  // there stays what the board was painted with: the three pictures of the table with the cup
  // at each place are made from it once, at the first shake after the board was painted, with
  // the cup at rest taken off. A shake then copies each frame from them.
  if (!ShakeFramesMade) {
    b.Restore(under, CupArea.Left, y, w, h);
    if (!ShakeFrames) ShakeFrames = std::make_unique<TBitmap>(b.Dc, 3 * Span, h);
    ShakeFramesMade = true;
    HBITMAP oldBitmap = SelectObject(frames, ShakeFrames->GetHandle());
    for (int x : {Left, ShakeX[1], Right}) {
      BitBlt(frames, slot(x) * Span, 0, Span, h, b.Dc, Left, y, SRCCOPY);
      DrawCup(frames, slot(x) * Span + x - Left, 0);
    }
    SelectObject(frames, oldBitmap);
  }
  HBITMAP oldBitmap = SelectObject(frames, ShakeFrames->GetHandle());
  // Each frame covers the cup's last place and its next: whatever was drawn over the cup at
  // rest goes with the first.
  int shown = CupArea.Left;
  for (int round = 0; round < 2; ++round) {
    for (int x : ShakeX) {
      const int from = std::min(shown, x), to = std::max(shown, x) + w;
      BitBlt(b.Dc, from, y, to - from, h, frames, slot(x) * Span + from - Left, 0, SRCCOPY);
      shown = x;
      PauseMs(StepDelay);
    }
  }
  SelectObject(frames, oldBitmap);
  SelectPalette(frames, oldPalette, FALSE);
  DeleteDC(frames);
  // The shake ends where the cup rests: taken off there, its patch still holds the table.
  static_assert(ShakeX[3] == CupArea.Left);
  b.Restore(under, CupArea.Left, y, w, h);
}

void TYachtWindow::AnimateLanding(const Flag (&thrown)[DiceRoom + 1]) {
  BoardDC b(*this);
  for (int i = 1; i <= NumDice; ++i) {
    if (!thrown[i]) continue;
    const TablePlace& place = TablePlaces[Dice[i].Place];
    int X = place.X, Y = place.Y;
    int step = (BoardBottom - Y) / 10;
    int y = BoardBottom;
    TBitmap* under = DieBackgrounds[i].get();
    // As into the cup: drawn only at the steps a pause shows.
    bool shown = false;
    int shownY = y;
    for (int s = 1; s <= 10; ++s) {
      y -= step;
      if (!IsPauseStep(s)) continue;
      if (shown) b.Restore(under, X, shownY, PatchSize, PatchSize);
      b.Save(under, X, y, PatchSize, PatchSize);
      DrawDie(b.Dc, b.Mem, i, X, y, true);
      shown = true;
      shownY = y;
      PauseMs(StepDelay);
    }
    b.Restore(under, X, shownY, PatchSize, PatchSize);
    b.Save(under, X, Y, PatchSize, PatchSize);
    DrawDie(b.Dc, b.Mem, i, X, Y, true);
  }
}

void TYachtWindow::DrawDiceAtPlaces(const Flag (&shown)[DiceRoom + 1]) {
  BoardDC b(*this);
  for (int i = 1; i <= NumDice; ++i) {
    if (!shown[i]) continue;
    const Die& die = Dice[i];
    int X = TablePlaces[die.Place].X, Y = TablePlaces[die.Place].Y;
    b.Restore(PlaceBackgrounds[die.Place].get(), X, Y, PatchSize, PatchSize);
    b.Save(DieBackgrounds[i].get(), X, Y, PatchSize, PatchSize);
    DrawDie(b.Dc, b.Mem, i, X, Y, true);
  }
}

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

void TYachtWindow::WriteScore(int16_t value, int16_t rowTop) {
  SheetDC sheetDc(*this);
  std::string text = std::to_string(value);
  int width = sheetDc.Width(text);
  if (SoundOn) PlaySoundEffect(SoundPen, SoundMode::Async);
  NoteScoreInk(575 - width, 575);
  sheetDc.Write(575 - width, rowTop, text, PALETTERGB(0x6C, 0x2F, 0x42));
}
