// Pixels of the board where a fault would show: masks, save-under copies and repaints.
#include "core/invariants.h"
#include "game_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class Board : public GameFixture {
protected:
  std::vector<uint32_t> Pixels() const { return W->GetHandle()->Client.Pixels; }
  uint32_t At(const std::vector<uint32_t>& px, int x, int y) const {
    return px[static_cast<size_t>(y) * W->GetHandle()->Client.Width + x];
  }
  // The die mask as drawn: true where it is white (the table shows through).
  std::vector<bool> MaskWhite() {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 50, 50);
    HBITMAP old = SelectObject(mem, bmp);
    HPALETTE oldPal = SelectPalette(mem, W->GamePalette, FALSE);
    RealizePalette(mem);
    StretchDIBits(mem, 0, 0, 50, 50, 0, 0, 50, 50, W->DieMask->GetBits(), W->DieMask->GetInfo(),
                  DIB_PAL_COLORS, SRCCOPY);
    std::vector<bool> white(2500);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) white[y * 50 + x] = (GetPixel(mem, x, y) & 0xFFFFFF) == 0xFFFFFF;
    SelectPalette(mem, oldPal, FALSE);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return white;
  }
  void ClickCup() { Click(80, 350); }
  // The bounding box of the pixels that differ, for a readable failure.
  std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) const {
    int width = W->GetHandle()->Client.Width;
    int l = 1 << 30, t = 1 << 30, r = -1, bt = -1, n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (a[i] == b[i]) continue;
      int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
      l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), bt = std::max(bt, y), ++n;
    }
    if (!n) return "";
    return std::to_string(n) + " pixels differ within x " + std::to_string(l) + ".." +
           std::to_string(r) + ", y " + std::to_string(t) + ".." + std::to_string(bt);
  }
};

TEST_F(Board, DiceShowTheTableWhereTheirMaskIsWhite) {
  NewGame(101);
  auto empty = Pixels();
  ClickCup();
  auto rolled = Pixels();
  auto white = MaskWhite();
  int whiteCount = 0, changed = 0;
  for (int i = 1; i <= NumDice; ++i) {
    const TablePlace& p = W->TablePlaces[W->Dice[i].Place];
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        if (white[y * 50 + x]) {
          ++whiteCount;
          ASSERT_EQ(At(rolled, p.X + x, p.Y + y), At(empty, p.X + x, p.Y + y))
              << "die " << i << " at " << x << "," << y;
        } else {
          changed += At(rolled, p.X + x, p.Y + y) != At(empty, p.X + x, p.Y + y);
        }
      }
  }
  EXPECT_GT(whiteCount, 0);
  EXPECT_GT(changed, 5 * 1000); // the dice themselves are drawn
}

TEST_F(Board, AFlightIntoTheCupLeavesTheTableAsItWas) {
  NewGame(101);
  auto empty = Pixels();
  ClickCup();
  auto rolled = Pixels();
  const TablePlace& p = W->TablePlaces[W->Dice[2].Place];
  Click(p.X + 25, p.Y + 25);
  ASSERT_EQ(W->Dice[2].InCup, 1);
  auto after = Pixels();
  int width = W->GetHandle()->Client.Width, height = W->GetHandle()->Client.Height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool inSquare = x >= p.X && x < p.X + 50 && y >= p.Y && y < p.Y + 50;
      ASSERT_EQ(At(after, x, y), inSquare ? At(empty, x, y) : At(rolled, x, y)) << x << "," << y;
    }
}

TEST_F(Board, RepaintDuringAGameShowsWhatTheGameDrewStepByStep) {
  NewGame(103);
  ClickCup();
  Click(400, RowTop(CatChoice) + 5); // seat 1 scores; the hand-over marker is on the cup
  ASSERT_EQ(W->HandOverPending, 1);
  // The dots keep showing the rolls of the turn that ended until the hand-over click, while a
  // repaint shows the new turn's three: leave them out here.
  auto withoutDots = [this](std::vector<uint32_t> px) {
    int width = W->GetHandle()->Client.Width;
    for (int y = 425; y < 429; ++y)
      for (int x = 70; x < 90; ++x) px[static_cast<size_t>(y) * width + x] = 0;
    return px;
  };
  auto drawn = withoutDots(Pixels());
  InvalidateRect(W->GetHandle(), nullptr, TRUE);
  Pump();
  EXPECT_EQ(Differences(withoutDots(Pixels()), drawn), "");

  ClickCup(); // seat 2's first roll: dice on the table, seat 2's empty sheet, two dots left
  auto seat2 = Pixels();
  InvalidateRect(W->GetHandle(), nullptr, TRUE);
  Pump();
  EXPECT_EQ(Differences(Pixels(), seat2), "");
}

TEST_F(Board, PassingTheTurnLeavesNoTraceOfTheLastSeatsScores) {
  NewGame(103);
  auto empty = Pixels();
  ClickCup();
  Click(400, RowTop(CatChoice) + 5); // a two-digit score
  ClickCup();
  auto now = Pixels();
  // The score column of the sheet, from the end of the longest label to past the numbers.
  for (int c = 1; c <= NumCategories; ++c)
    for (int y = RowTop(c); y < RowTop(c) + 20; ++y)
      for (int x = 547; x < 600; ++x) ASSERT_EQ(At(now, x, y), At(empty, x, y)) << x << "," << y;
}

TEST_F(Board, AGameThatEndedRepaintsAsAnEmptyBoard) {
  auto empty = Pixels(); // the board before any game: table, labels and cup
  NewGame(101);
  for (int turn = 0; turn < NumCategories; ++turn) {
    ClickCup();
    Click(400, RowTop(turn + 1) + 5);
  }
  ASSERT_EQ(W->GameInProgress, 0);
  InvalidateRect(W->GetHandle(), nullptr, TRUE);
  Pump();
  EXPECT_EQ(Differences(Pixels(), empty), "");
}

} // namespace
