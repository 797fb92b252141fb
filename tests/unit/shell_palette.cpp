// The game palette on a 256-colour display with 20 static colours and on a true-colour one,
// and the pictures mapped to it.
#include "game_fixture.h"

namespace {

// Listed in palette order: the first ten are expected at entries 0 to 9 and the last ten at 246 to
// 255, so Static[10] is checked at entry 246 and Static[19] at entry 255.
const uint8_t Static[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                               {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                               {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

PALETTEENTRY Entry(HPALETTE p, int i) {
  PALETTEENTRY e;
  GetPaletteEntries(p, i, 1, &e);
  return e;
}
bool Same(const PALETTEENTRY& e, const uint8_t c[3]) {
  return e.peRed == c[0] && e.peGreen == c[1] && e.peBlue == c[2];
}

class PaletteDisplay : public GameFixture {
protected:
  // The number of static colours has to be set before the base SetUp, because the palette under
  // test is already built when that returns.
  void SetUp() override {
    plat::SetDisplayStaticColours(20);
    GameFixture::SetUp();
  }
  void TearDown() override {
    GameFixture::TearDown();
    plat::SetDisplayStaticColours(-1);
  }
};

TEST_F(PaletteDisplay, StaticColoursFramingTheTablesColours) {
  HPALETTE p = W->GamePalette;
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(Same(Entry(p, i), Static[i])) << i;
    EXPECT_EQ(Entry(p, i).peFlags, 0) << i;
    EXPECT_TRUE(Same(Entry(p, 246 + i), Static[10 + i])) << 246 + i;
    EXPECT_EQ(Entry(p, 246 + i).peFlags, 0) << 246 + i;
    // The table picture's own copy of the lower static colours follows them.
    EXPECT_TRUE(Same(Entry(p, 10 + i), Static[i])) << 10 + i;
    EXPECT_EQ(Entry(p, 10 + i).peFlags, PC_NOCOLLAPSE) << 10 + i;
  }
  // The picture's colours sit ten entries higher than in its own table, behind the lower static
  // colours: entry 20 holds picture colour 10, and entry 245 holds colour 235.
  for (int i = 20; i < 246; ++i) {
    RGBQUAD c = W->TablePicture->GetColor(i - 10);
    PALETTEENTRY e = Entry(p, i);
    EXPECT_EQ(e.peRed, c.rgbRed) << i;
    EXPECT_EQ(e.peGreen, c.rgbGreen) << i;
    EXPECT_EQ(e.peBlue, c.rgbBlue) << i;
  }
}

TEST_F(PaletteDisplay, AnUpperStaticColourAmongThePicturesIsReserved) {
  RGBQUAD colours[256] = {};
  // RGBQUAD lists blue first, so the 7 is the red part. No static colour has a red of 7, so only
  // the two colours set by hand below can match one.
  for (int i = 0; i < 256; ++i) colours[i] = RGBQUAD{uint8_t(i), uint8_t(i / 2), 7, 0};
  colours[40] = RGBQUAD{0, 0, 255, 0}; // red, an upper static colour
  colours[41] = RGBQUAD{0, 128, 0, 0}; // dark green, a lower one
  HPALETTE p = W->BuildGamePalette(colours, 256);
  // Picture colour n lands at entry n + 10: 40 is at 50 and 41 at 51, while 52 holds the ordinary
  // colour 42 for comparison.
  EXPECT_EQ(Entry(p, 50).peFlags, PC_RESERVED);
  EXPECT_EQ(Entry(p, 51).peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(Entry(p, 52).peFlags, PC_NOCOLLAPSE);
  // The palette was built for this test alone and is not the window's GamePalette, so it is
  // deleted here.
  DeleteObject(p);
}

TEST_F(PaletteDisplay, MasksMapBlackToZeroAndWhiteTo255) {
  ASSERT_TRUE(W->DieMask && W->CupMask);
  // With DIB_PAL_COLORS the colour table holds palette indices instead of RGB values, which is why
  // the checks below read GetIndex.
  EXPECT_EQ(W->DieMask->Usage(), DIB_PAL_COLORS);
  EXPECT_EQ(W->DieMask->GetIndex(0), 0);
  EXPECT_EQ(W->DieMask->GetIndex(1), 255);
  EXPECT_EQ(W->CupMask->GetIndex(0), 0);
  EXPECT_EQ(W->CupMask->GetIndex(15), 255);
  // A second mapping changes nothing and says so.
  WORD before = W->CupMask->GetIndex(15);
  EXPECT_FALSE(W->MapToGamePalette(*W->CupMask));
  EXPECT_EQ(W->CupMask->GetIndex(15), before);
}

// Uses the plain fixture, which does not ask for 20 static colours, so entry i is picture colour i
// without the shift by ten.
TEST_F(GameFixture, TrueColourPaletteIsTheTablesOwnColours) {
  HPALETTE p = W->GamePalette;
  for (int i = 0; i < 256; ++i) {
    RGBQUAD c = W->TablePicture->GetColor(i);
    PALETTEENTRY e = Entry(p, i);
    ASSERT_TRUE(e.peRed == c.rgbRed && e.peGreen == c.rgbGreen && e.peBlue == c.rgbBlue) << i;
  }
}

} // namespace
