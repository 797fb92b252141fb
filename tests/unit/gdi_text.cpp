// Fonts and text: which face a name resolves to, the cell and the advances of the score sheet's
// font, where TextOut puts its pixels, transparent and opaque backgrounds.
#include "tests/unit/gdi_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace gditest;

namespace {

HFONT MakeFont(const char* face, int height, int weight, bool italic) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return CreateFontIndirect(&lf);
}

// The score sheet's font, selected into a window's context for the test's life.
struct SheetText {
  TestWindow Win;
  HDC Dc;
  HFONT Font, Old;
  SheetText(int w, int h, uint32_t fill) : Win(w, h, fill) {
    Dc = GetDC(Win.Handle());
    Font = MakeFont("Times New Roman", 30, FW_BOLD, true);
    Old = SelectObject(Dc, Font);
  }
  ~SheetText() {
    SelectObject(Dc, Old);
    ReleaseDC(Win.Handle(), Dc);
    EXPECT_TRUE(DeleteObject(Font));
  }
  SIZE Extent(const std::string& s) {
    SIZE size;
    EXPECT_TRUE(GetTextExtentPoint(Dc, s.c_str(), static_cast<int>(s.size()), &size));
    return size;
  }
};

TEST(GdiText, FaceNamesResolveToTheirStandIns) {
  const struct {
    const char* Face;
    int Weight;
    bool Italic;
    const char* Family;
  } cases[] = {{"Times New Roman", FW_BOLD, true, "Liberation Serif"},
               {"Times New Roman", FW_NORMAL, false, "Liberation Serif"},
               {"Arial", FW_NORMAL, false, "Liberation Sans"},
               {"Ariel", FW_BOLD, false, "Liberation Sans"}};
  for (const auto& c : cases) {
    HFONT f = MakeFont(c.Face, 20, c.Weight, c.Italic);
    EXPECT_EQ(plat::ResolvedFontFamily(f), c.Family) << c.Face;
    DeleteObject(f);
  }
  HFONT any = MakeFont("MS Sans Serif", 13, FW_NORMAL, false);
  EXPECT_FALSE(plat::ResolvedFontFamily(any).empty());
  DeleteObject(any);

  // Every context starts with a bold sans face of cell height 16, the system font.
  HFONT system = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  EXPECT_NE(plat::ResolvedFontFamily(system).find("Sans"), std::string::npos);
  TestWindow win(4, 4);
  HDC dc = GetDC(win.Handle());
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
  EXPECT_EQ(SelectObject(dc, system), system);
  ReleaseDC(win.Handle(), dc);
}

TEST(GdiText, TheSheetFontHasAThirtyPixelCellAndHintedAdvancesWithoutKerning) {
  SheetText t(8, 8, 0xFFFFFF);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(t.Dc, &tm));
  EXPECT_EQ(tm.tmHeight, 30);
  EXPECT_EQ(tm.tmAscent, 24);
  EXPECT_EQ(tm.tmDescent, 6);
  const struct {
    const char* Text;
    int Width;
  } cases[] = {{"Yacht __________", 213},
               {"Player 1's Total:", 191},
               {"288", 42},
               {"0", 14},
               {"Computer's Total:", 209},
               {"", 0}};
  for (const auto& c : cases) {
    const SIZE s = t.Extent(c.Text);
    EXPECT_EQ(s.cx, c.Width) << c.Text;
    EXPECT_EQ(s.cy, 30) << c.Text;
  }
  // Widths add up letter by letter ("AV" and "To" would kern in a kerning layout).
  for (const char* pair : {"AV", "To", "Ya", "88"}) {
    EXPECT_EQ(t.Extent(pair).cx,
              t.Extent(std::string(1, pair[0])).cx + t.Extent(std::string(1, pair[1])).cx)
        << pair;
  }
  // A negative height asks for the character size: the cell is then larger than it.
  HFONT em = MakeFont("Times New Roman", -30, FW_BOLD, true);
  HFONT old = SelectObject(t.Dc, em);
  GetTextMetrics(t.Dc, &tm);
  EXPECT_EQ(tm.tmHeight, 33);
  SelectObject(t.Dc, old);
  DeleteObject(em);
}

TEST(GdiText, TextOutDrawsInsideTheMeasuredCell) {
  for (const char* text : {"Yacht __________", "Large Straight ___", "Four of a Kind __", "-12",
                           "Player 1's Total:", "Wg"}) {
    SheetText t(320, 60, 0xFFFFFF);
    SetBkMode(t.Dc, TRANSPARENT);
    SetTextColor(t.Dc, RGB(0, 0, 0));
    const SIZE s = t.Extent(text);
    t.Win.W.Dirty = RECT{};
    ASSERT_TRUE(TextOut(t.Dc, 20, 15, text, static_cast<int>(std::strlen(text))));
    int inked = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 320; ++x) {
        if (t.Win.At(x, y) == 0xFFFFFF) continue;
        ++inked;
        EXPECT_TRUE(x >= 20 && x < 20 + s.cx && y >= 15 && y < 15 + s.cy)
            << text << ": ink at " << x << "," << y;
      }
    EXPECT_GT(inked, 50) << text;
    EXPECT_GE(t.Win.W.Dirty.left, 20);
    EXPECT_GT(t.Win.W.Dirty.right, t.Win.W.Dirty.left);
  }
}

TEST(GdiText, TransparentBlendsOverTheBackgroundAndOpaqueFillsTheCell) {
  const uint32_t back = Pix(243, 218, 201), ink = Pix(108, 47, 66), bk = Pix(10, 200, 10);
  const char* text = "Sixes 35";
  for (int mode : {TRANSPARENT, OPAQUE}) {
    SheetText t(160, 40, back);
    SetBkMode(t.Dc, mode);
    SetBkColor(t.Dc, RGB(10, 200, 10));
    SetTextColor(t.Dc, RGB(108, 47, 66));
    const SIZE s = t.Extent(text);
    TextOut(t.Dc, 5, 5, text, static_cast<int>(std::strlen(text)));
    int partial = 0, full = 0;
    for (int y = 5; y < 5 + s.cy; ++y)
      for (int x = 5; x < 5 + s.cx; ++x) {
        const uint32_t p = t.Win.At(x, y);
        const uint32_t under = mode == OPAQUE ? bk : back;
        if (p == ink) {
          ++full;
          continue;
        }
        if (p == under) continue;
        ++partial; // an edge pixel: each channel between the ink and what was under it
        for (int shift : {16, 8, 0}) {
          const int v = (p >> shift) & 0xFF, a = (ink >> shift) & 0xFF, b = (under >> shift) & 0xFF;
          EXPECT_TRUE(v >= std::min(a, b) && v <= std::max(a, b)) << x << "," << y;
        }
      }
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 20);
    // The cell's top row lies above every letter: background or the background colour.
    EXPECT_EQ(t.Win.At(5 + s.cx / 2, 5), mode == OPAQUE ? bk : back);
    EXPECT_EQ(t.Win.At(5 + s.cx, 5), back); // just outside the cell
  }
}

} // namespace
