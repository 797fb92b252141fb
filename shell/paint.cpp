// The palette, the pictures and the painting of the board.
#include "core/yacht_window.h"
#include "shell/board_dc.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF LabelColour = PALETTERGB(58, 25, 47);
constexpr COLORREF ScoreColour = PALETTERGB(108, 47, 66);
constexpr COLORREF ParchmentColour = PALETTERGB(243, 218, 201);

} // namespace

HPALETTE TYachtWindow::BuildGamePalette(const RGBQUAD* colours, int count) {
  LOGPALETTE logical;
  logical.palVersion = 0x300;
  logical.palNumEntries = 256;
  HDC screen = GetDC(nullptr);
  int n = GetDeviceCaps(screen, NUMCOLORS);
  GetSystemPaletteEntries(screen, 0, 256, logical.palPalEntry);
  int h = n / 2;
  for (int i = 0; i < h; ++i) logical.palPalEntry[i].peFlags = 0;
  for (int i = h; i <= count - h - 1; ++i) {
    const RGBQUAD& c = colours[i - h];
    PALETTEENTRY& e = logical.palPalEntry[i];
    bool reserved = false;
    for (int k = 256 - h; k <= 255; ++k) {
      const PALETTEENTRY& s = logical.palPalEntry[k];
      if (s.peRed == c.rgbRed && s.peGreen == c.rgbGreen && s.peBlue == c.rgbBlue) reserved = true;
    }
    e.peRed = c.rgbRed;
    e.peGreen = c.rgbGreen;
    e.peBlue = c.rgbBlue;
    e.peFlags = reserved ? PC_RESERVED : PC_NOCOLLAPSE;
  }
  for (int i = 256 - h; i <= 255 && h > 0; ++i) logical.palPalEntry[i].peFlags = 0;
  ReleaseDC(nullptr, screen);
  return CreatePalette(&logical);
}

bool TYachtWindow::MapToGamePalette(TDib& picture) {
  TPalette wrapper(GamePalette, NoAutoDelete);
  return picture.ChangeModeToPal(wrapper);
}

void TYachtWindow::LoadPictures() {
  HINSTANCE instance = GetModule() ? GetModule()->GetInstance() : nullptr;
  DiePicture = std::make_unique<TDib>(instance, TResId("BITMAP_1"));
  DieMask = std::make_unique<TDib>(instance, TResId("BITMAP_6"));
  CupPicture = std::make_unique<TDib>(instance, TResId("BITMAP_7"));
  CupMask = std::make_unique<TDib>(instance, TResId("BITMAP_8"));
  {
    TDib patch(instance, TResId("BITMAP_2"));
    for (int i = 1; i <= DiceRoom; ++i) DieBackgrounds[i] = std::make_unique<TBitmap>(patch);
  }
  {
    TDib patch(instance, TResId("BITMAP_2"));
    for (int p = 1; p <= NumPlaces; ++p) PlaceBackgrounds[p] = std::make_unique<TBitmap>(patch);
  }
  {
    TDib patch(instance, TResId("BITMAP_3"));
    CupBackground = std::make_unique<TBitmap>(patch);
  }
  HandOverPicture = std::make_unique<TDib>(instance, TResId("BITMAP_4"));
  MapToGamePalette(*DiePicture);
  MapToGamePalette(*DieMask);
  MapToGamePalette(*CupPicture);
  MapToGamePalette(*CupMask);
  MapToGamePalette(*HandOverPicture);
}

HFONT TYachtWindow::CreateSheetFont() {
  LOGFONT lf;
  lf.lfHeight = 30;
  lf.lfWidth = 0;
  lf.lfEscapement = 0;
  lf.lfOrientation = 0;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  lf.lfUnderline = 0;
  lf.lfStrikeOut = 0;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
  std::strcpy(lf.lfFaceName, "Times New Roman");
  return CreateFontIndirect(&lf);
}

void TYachtWindow::Paint(HDC dc, bool, RECT&) {
  ShakeFramesMade = false; // made again from the table as painted now
  {
    BoardDC b(*this, dc);
    StretchDIBits(dc, 0, 0, 632, 434, 0, 0, 632, 434, TablePicture->GetBits(),
                  TablePicture->GetInfo(), DIB_PAL_COLORS, SRCCOPY);
    TotalInkLeft = TotalInkRight = 0; // the total line is bare table again
    if (PicturesPending) {
      PicturesPending = 0;
      StepDelay = 50;
      LoadPictures();
      for (int p = 1; p <= NumPlaces; ++p)
        b.Save(PlaceBackgrounds[p].get(), TablePlaces[p].X, TablePlaces[p].Y, 50, 50);
      HMENU menu = GetMenu(GetHandle());
      CheckMenuItem(GetSubMenu(menu, 2), CM_SOUNDON, MF_BYCOMMAND | MF_CHECKED);
      CheckMenuItem(GetSubMenu(menu, 2), CM_SOUNDOFF, MF_BYCOMMAND | MF_UNCHECKED);
      CheckMenuItem(GetSubMenu(menu, 3), CM_MUSICON, MF_BYCOMMAND | MF_CHECKED);
      CheckMenuItem(GetSubMenu(menu, 3), CM_MUSICOFF, MF_BYCOMMAND | MF_UNCHECKED);
      DrawMenuBar(GetHandle());
      PlayMusic(true);
    }
    // The labels on the table just drawn: the blank column holds exactly those pixels.
    DrawBlankSheet(dc);
    b.Save(CupBackground.get(), CupArea.Left, CupArea.Top, CupArea.Width(), CupArea.Height());
    DrawCup(dc, CupArea.Left, CupArea.Top);
  }
  Initialising = 0;
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  if (GameInProgress) {
    ShowDiceOnTable(0);
    DrawSheetValues(0);
    DrawTotalLine(0);
    if (HandOverPending) {
      DrawHandOverPicture();
      SetCursor(HandOverCursor);
    }
    DrawRollsLeft();
  }
}

// The letters on the sheet are smooth (anti-aliased): drawn a second time over themselves, or
// covered in the parchment colour, they leave a visible halo where the original's hard-edged
// letters left none. So the sheet's writing is always put on a freshly restored patch of the
// table picture: the score column's rows with their labels, and the whole total line.
namespace {
constexpr int SheetLeft = 332, SheetRight = 600; // italics lean a little past 335
constexpr int RowsTop = 75, RowsBottom = 372;    // "Choice"'s rule, above the total line
constexpr int TotalTop = 375, TotalBottom = 412;

// Widens the columns [left, right) (empty when left >= right) to take in [from, to).
void Widen(int& left, int& right, int from, int to) {
  if (from >= to) return;
  if (left >= right) {
    left = from;
    right = to;
  } else {
    left = std::min(left, from);
    right = std::max(right, to);
  }
}
} // namespace

void TYachtWindow::WriteSheetLabels(HDC dc, int x, int y) {
  HFONT oldFont = SelectObject(dc, SheetFont);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(dc, LabelColour);
  for (int c = 1; c <= NumCategories; ++c)
    TextOut(dc, 335 - x, RowTop(c) - y, SheetLabels[c].Text, SheetLabels[c].Length);
  SetTextColor(dc, oldColour);
  SelectObject(dc, oldFont);
  SetBkMode(dc, oldMode);
}

// Copies the columns [from, to) of the table's rectangle (left, top, w, h) as it is kept in
// `blank`: drawn where nothing clips it (the window may be smaller just now), with the window's
// palette, so that it holds exactly the pixels the table shows there, with the sheet's labels
// written on it when `labels` says so. It keeps the columns from the leftmost one ever copied to
// the rectangle's right edge (the scores stand at the right), and is made again, wider, when a
// copy reaches further left.
void TYachtWindow::DrawBlankPart(HDC dc, std::unique_ptr<TBitmap>& blank, int left, int top, int w,
                                 int h, bool labels, int from, int to) {
  const int right = left + w;
  from = std::max(from, left);
  if (from >= to) return;
  HDC mem = CreateCompatibleDC(dc);
  HPALETTE oldPalette = SelectPalette(mem, GamePalette, FALSE);
  RealizePalette(mem);
  HBITMAP oldBitmap = nullptr;
  if (!blank || right - blank->Width() > from) {
    const int kept = right - from;
    blank = std::make_unique<TBitmap>(dc, kept, h);
    oldBitmap = SelectObject(mem, blank->GetHandle());
    StretchDIBits(mem, 0, 0, kept, h, from, TablePicture->Height() - top - h, kept, h,
                  TablePicture->GetBits(), TablePicture->GetInfo(), DIB_PAL_COLORS, SRCCOPY);
    if (labels) WriteSheetLabels(mem, from, top);
  } else {
    oldBitmap = SelectObject(mem, blank->GetHandle());
  }
  BitBlt(dc, from, top, to - from, h, mem, from - (right - blank->Width()), 0, SRCCOPY);
  SelectObject(mem, oldBitmap);
  SelectPalette(mem, oldPalette, FALSE);
  DeleteDC(mem);
}

void TYachtWindow::DrawBlankSheet(HDC dc) {
  // The table was just drawn whole: the labels go straight onto it, the same pixels as on the
  // blank column kept for taking the scores off. The rectangle 550, 75, 45 x 289 the scores
  // stand in lies within the column, and so do the first strokes of two-digit scores, which
  // start a little left of it over the labels' rules.
  WriteSheetLabels(dc, 0, 0);
  ScoreInkLeft = ScoreInkRight = 0;
}

void TYachtWindow::NoteScoreInk(int left, int right) {
  Widen(ScoreInkLeft, ScoreInkRight, left, right);
}

void TYachtWindow::DrawSheetValues(Flag erase) {
  SheetDC s(*this);
  // Between two blank drawings of the score column nothing but the scores is written on it,
  // each inside its measured cell: taking them off needs only the columns they reached.
  const int from = std::max(ScoreInkLeft, SheetLeft), to = std::min(ScoreInkRight, SheetRight);
  if (from < to)
    DrawBlankPart(s.Dc, BlankSheet, SheetLeft, RowsTop, SheetRight - SheetLeft,
                  RowsBottom - RowsTop, true, from, to);
  ScoreInkLeft = ScoreInkRight = 0;
  if (erase) return;
  const ScoreSheet& sheet = ScoreSheets[CurrentPlayer];
  for (int c = 1; c <= NumCategories; ++c) {
    std::string text = std::to_string(sheet.Scores[c]);
    int w = s.Width(text);
    if (sheet.Scores[c] == -1) continue;
    NoteScoreInk(575 - w, 575);
    s.Write(575 - w, RowTop(c), text, ScoreColour);
  }
}

void TYachtWindow::DrawTotalLine(Flag erase) {
  SheetDC s(*this);
  // The line reaches the sheet's right edge (a long name moves the total past 593); as on the
  // score column, only the columns written in since it was last blank are wiped.
  const int from = std::max(TotalInkLeft, SheetLeft), to = std::min(TotalInkRight, 632);
  if (from < to)
    DrawBlankPart(s.Dc, BlankTotalLine, SheetLeft, TotalTop, 632 - SheetLeft,
                  TotalBottom - TotalTop, false, from, to);
  TotalInkLeft = TotalInkRight = 0;
  if (erase) return;
  int seat = CurrentPlayer;
  std::string label =
      seat == 0 ? std::string("Computer")
                : std::string(NameEntry[seat - 1], strnlen(NameEntry[seat - 1], NameSize));
  label += "'s Total:";
  int L = s.Width(label);
  WriteTotalLabel(s, seat, label, L);
  std::string previous = std::to_string(PreviousTotals[seat]);
  std::string total = std::to_string(ScoreSheets[seat].Total);
  int w1 = s.Width(previous), w2 = s.Width(total);
  s.Write(375 + L - w1, 375, previous, ParchmentColour);
  s.Write(375 + L - w2, 375, total, ScoreColour);
  Widen(TotalInkLeft, TotalInkRight, 335, 335 + L);
  Widen(TotalInkLeft, TotalInkRight, 375 + L - std::max(w1, w2), 375 + L);
}

// A seat's label on the bare total line is the same pixels every time: kept from its first
// drawing wholly inside the window (the letters stay inside their measured cell) and copied
// from then on.
void TYachtWindow::WriteTotalLabel(SheetDC& s, int seat, const std::string& label, int width) {
  KeptLabel& kept = TotalLabels[seat];
  SIZE cell;
  GetTextExtentPoint(s.Dc, label.c_str(), static_cast<int>(label.size()), &cell);
  const int height = cell.cy;
  if (kept.Bitmap && kept.Text == label) {
    HDC mem = CreateCompatibleDC(s.Dc);
    HBITMAP old = SelectObject(mem, kept.Bitmap->GetHandle());
    BitBlt(s.Dc, 335, 375, width, height, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  s.Write(335, 375, label, ScoreColour);
  RECT client;
  GetClientRect(GetHandle(), &client);
  if (width <= 0 || height <= 0 || 335 + width > client.right || 375 + height > client.bottom)
    return;
  kept.Text = label;
  kept.Bitmap = std::make_unique<TBitmap>(s.Dc, width, height);
  HDC mem = CreateCompatibleDC(s.Dc);
  HBITMAP old = SelectObject(mem, kept.Bitmap->GetHandle());
  BitBlt(mem, 0, 0, width, height, s.Dc, 335, 375, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void TYachtWindow::DrawHandOverPicture() {
  if (!HandOverPicture) return;
  HDC dc = GetDC(GetHandle());
  HPALETTE old = SelectPalette(dc, GamePalette, FALSE);
  StretchDIBits(dc, 55, 317, 50, 50, 0, 0, 50, 50, HandOverPicture->GetBits(),
                HandOverPicture->GetInfo(), DIB_PAL_COLORS, SRCCOPY);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(GetHandle(), dc);
}
