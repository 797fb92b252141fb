// Copies between contexts, raster operations, masked drawing, selection and deletion rules,
// colour resolution and what the screen reports in each display mode.
#include "platform/gdi/picture.h"
#include "tests/unit/gdi_fixture.h"

#include <gtest/gtest.h>

using namespace gditest;

namespace {

// A memory context with a fresh colour bitmap of w x h filled with one pixel value.
struct MemorySurface {
  // Bitmap stays selected in Dc for the object's whole life. Old is the bitmap the context started
  // with, kept only so that the destructor can put it back.
  HDC Dc;
  HBITMAP Bitmap, Old;
  MemorySurface(int w, int h, uint32_t fill) {
    HDC screen = GetDC(nullptr);
    // The bitmap is made from the screen context on purpose: one made compatible with a fresh
    // memory context would be monochrome.
    Bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    Dc = CreateCompatibleDC(nullptr);
    Old = SelectObject(Dc, Bitmap);
    // Pixel values here are 0xRRGGBB while a COLORREF holds red in its low byte, so each channel
    // is taken apart: 0x5A0FF0 becomes RGB(0x5A, 0x0F, 0xF0).
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        SetPixel(Dc, x, y, RGB(fill >> 16, (fill >> 8) & 0xFF, fill & 0xFF));
  }
  ~MemorySurface() {
    // The order matters: a bitmap still selected in a context cannot be deleted, so the first one
    // goes back before the context and the bitmap are let go.
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  // Turns the COLORREF back into the 0xRRGGBB form of the fill value, so results compare directly
  // with window pixels and with constants.
  uint32_t At(int x, int y) const {
    COLORREF c = GetPixel(Dc, x, y);
    return Pix(GetRValue(c), GetGValue(c), GetBValue(c));
  }
};

TEST(GdiBlit, RasterOperationsWorkBitwiseOnThePixels) {
  // The two values share some bits and differ in others in every channel, so the six results are
  // all distinct: and gives 0x1803C0, or gives 0x7E3FFC, exclusive or gives 0x663C3C.
  const uint32_t dst = 0x5A0FF0, src = 0x3C33CC;
  const struct {
    DWORD Rop;
    uint32_t Expected;
  } cases[] = {{SRCCOPY, src},         {SRCAND, dst & src},   {SRCPAINT, dst | src},
               {SRCINVERT, dst ^ src}, {BLACKNESS, 0x000000}, {WHITENESS, 0xFFFFFF}};
  for (const auto& c : cases) {
    // Memory to memory with BitBlt, and a 24-bit picture with StretchDIBits onto a window.
    MemorySurface a(1, 1, dst), b(1, 1, src);
    EXPECT_TRUE(BitBlt(a.Dc, 0, 0, 1, 1, b.Dc, 0, 0, c.Rop));
    EXPECT_EQ(a.At(0, 0), c.Expected) << std::hex << c.Rop;

    TestWindow win(1, 1, dst);
    HDC dc = GetDC(win.Handle());
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD none;
    } info{};
    info.h.biWidth = info.h.biHeight = 1;
    info.h.biBitCount = 24;
    // A 24-bit pixel is stored blue, green, red, and a row is padded to four bytes: CC 33 3C 00
    // for this source.
    const uint8_t bits[4] = {src & 0xFF, (src >> 8) & 0xFF, src >> 16, 0};
    StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                  DIB_RGB_COLORS, c.Rop);
    ReleaseDC(win.Handle(), dc);
    EXPECT_EQ(win.At(0, 0), c.Expected) << std::hex << c.Rop;
  }
}

TEST(GdiBlit, MaskedDrawingShowsTheBackgroundWhereTheMaskIsWhite) {
  // A 16-colour picture on black and its one-bit mask, drawn over a busy background, with both
  // tables mapped onto a palette whose entry 0 is black and 255 white.
  const int w = 12, h = 6;
  std::vector<std::vector<uint8_t>> shape(h, std::vector<uint8_t>(w, 0)), mask = shape;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A flattened disc around (6, 3). Row 3 covers x 2 to 10, row 1 only x 5 to 7, and row 0
      // nothing, so there are rows with and without covered pixels.
      const bool inside = (x - 6) * (x - 6) + (y - 3) * (y - 3) * 4 < 20;
      // Covered pixels use colours 1 to 14 only. Outside, the picture must be colour 0, black,
      // because or-ing black leaves the background as it is.
      shape[y][x] = inside ? static_cast<uint8_t>(1 + (x + y) % 14) : 0;
      mask[y][x] = inside ? 0 : 1;
    }
  std::vector<RGBQUAD> table16 = Distinct(16);
  // Colours 0 and 15 are made pure black and white so that they match the system entries 0 and 255
  // copied into the palette below.
  table16[0] = Quad(0, 0, 0);
  table16[15] = Quad(255, 255, 255);
  PALETTEENTRY system[256];
  GetSystemPaletteEntries(nullptr, 0, 256, system);
  LOGPALETTE lp;
  lp.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) lp.palPalEntry[i] = system[i];
  // Puts the picture's colours 1 to 14 at entries 21 to 34, clear of the static colours at both
  // ends, so each one has an exact match in the palette.
  for (int k = 1; k < 15; ++k)
    lp.palPalEntry[20 + k] = {table16[k].rgbRed, table16[k].rgbGreen, table16[k].rgbBlue, 4};
  TPalette palette(CreatePalette(&lp), AutoDelete);
  auto pictureFile = MakeBmp(w, h, 4, table16, PackRows(shape, 4));
  auto maskFile = MakeBmp(w, h, 1, {Quad(0, 0, 0), Quad(255, 255, 255)}, PackRows(mask, 1));
  TDib picture(pictureFile.data(), pictureFile.size()), maskDib(maskFile.data(), maskFile.size());
  // From here both colour tables hold palette indices instead of colours, which is why the drawing
  // calls pass DIB_PAL_COLORS and need this same palette selected in the context.
  ASSERT_TRUE(picture.ChangeModeToPal(palette));
  ASSERT_TRUE(maskDib.ChangeModeToPal(palette));

  for (int mode : {-1, 20}) {
    DisplayMode display(mode);
    TestWindow win(w + 4, h + 4);
    // Multiplying by a large odd number scatters the values, so neighbouring pixels differ and a
    // picture drawn one pixel off would not pass by chance.
    for (size_t i = 0; i < win.W.Client.Pixels.size(); ++i)
      win.W.Client.Pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const auto background = win.W.Client.Pixels;
    HDC dc = GetDC(win.Handle());
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    // The mask must go first. And-ing with white keeps the background and and-ing with black
    // clears a hole; after the picture, the same pass would wipe out the covered pixels just
    // drawn.
    StretchDIBits(dc, 2, 2, w, h, 0, 0, w, h, maskDib.GetBits(), maskDib.GetInfo(), DIB_PAL_COLORS,
                  SRCAND);
    // Or-ing onto the black hole gives exactly the picture's colour, while the picture's black
    // surroundings change nothing.
    StretchDIBits(dc, 2, 2, w, h, 0, 0, w, h, picture.GetBits(), picture.GetInfo(), DIB_PAL_COLORS,
                  SRCPAINT);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(win.Handle(), dc);
    for (int y = 0; y < h + 4; ++y)
      for (int x = 0; x < w + 4; ++x) {
        // The drawing starts at (2, 2), so window pixel (8, 5) belongs to mask[3][6], the middle
        // of the disc. The two-pixel border around the picture must keep its background.
        const bool covered = x >= 2 && y >= 2 && x < w + 2 && y < h + 2 && !mask[y - 2][x - 2];
        const uint32_t expected = covered ? Pix(table16[shape[y - 2][x - 2]].rgbRed,
                                                table16[shape[y - 2][x - 2]].rgbGreen,
                                                table16[shape[y - 2][x - 2]].rgbBlue)
                                          : background[y * (w + 4) + x];
        ASSERT_EQ(win.At(x, y), expected) << "mode " << mode << " at " << x << "," << y;
      }
  }
}

TEST(GdiBlit, CopiesBetweenAnyContextsClipToBothSurfaces) {
  TestWindow win(10, 8, 0x111111);
  // Each pixel holds its own index, y * 10 + x, so a copied value tells where it came from.
  for (int i = 0; i < 80; ++i) win.W.Client.Pixels[i] = static_cast<uint32_t>(i);
  HDC wdc = GetDC(win.Handle());
  MemorySurface mem(4, 4, 0xEEEEEE), other(4, 4, 0x222222);

  // Window to memory, partly outside the window: only the pixels that exist are copied.
  EXPECT_TRUE(BitBlt(mem.Dc, 0, 0, 4, 4, wdc, 8, 6, SRCCOPY));
  // Window pixel (8, 6) is 6 * 10 + 8 = 68 and (9, 7) is 79. Column 2 and row 2 of the copy would
  // come from x = 10 and y = 8, outside the window, so they keep the fill.
  EXPECT_EQ(mem.At(0, 0), 68u);
  EXPECT_EQ(mem.At(1, 1), 79u);
  EXPECT_EQ(mem.At(2, 0), 0xEEEEEEu);
  EXPECT_EQ(mem.At(0, 2), 0xEEEEEEu);

  // Memory to memory at a negative destination point.
  EXPECT_TRUE(BitBlt(other.Dc, -1, -1, 4, 4, mem.Dc, 0, 0, SRCCOPY));
  // Shifted by -1, pixel (0, 0) receives the source's (1, 1), and (3, 3) would need the source's
  // (4, 4), which does not exist.
  EXPECT_EQ(other.At(0, 0), 79u);
  EXPECT_EQ(other.At(3, 3), 0x222222u);

  // Memory to window, and the window's changed rectangle.
  win.W.Dirty = RECT{};
  EXPECT_TRUE(BitBlt(wdc, 7, 5, 4, 4, mem.Dc, 0, 0, SRCCOPY));
  EXPECT_EQ(win.At(7, 5), 68u);
  EXPECT_EQ(win.At(9, 7), 0xEEEEEEu);
  // The rectangle asked for ends at (11, 9). What is reported as changed is cut to the 10 x 8
  // window.
  EXPECT_EQ(win.W.Dirty.left, 7);
  EXPECT_EQ(win.W.Dirty.top, 5);
  EXPECT_EQ(win.W.Dirty.right, 10);
  EXPECT_EQ(win.W.Dirty.bottom, 8);

  // Window to the same window, overlapping: the source is read before it is overwritten.
  for (int i = 0; i < 80; ++i) win.W.Client.Pixels[i] = static_cast<uint32_t>(i);
  // Copying 0 to 4 one pixel to the right: a plain left-to-right loop over the same memory would
  // read pixels it had just written and spread the 0 over all five.
  EXPECT_TRUE(BitBlt(wdc, 1, 0, 5, 1, wdc, 0, 0, SRCCOPY));
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(win.At(x, 0), static_cast<uint32_t>(x - 1));

  // The screen context draws nowhere, but a copy onto it is no error.
  HDC screen = GetDC(nullptr);
  EXPECT_TRUE(BitBlt(screen, 0, 0, 4, 4, mem.Dc, 0, 0, SRCCOPY));
  ReleaseDC(nullptr, screen);
  ReleaseDC(win.Handle(), wdc);
}

TEST(GdiBlit, SelectionAnswersThePreviousObjectAndGuardsDeletion) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP colour = CreateBitmap(3, 3, 1, 32, nullptr);
  // The bitmap answered here has to be kept, since selecting it again at the end is what releases
  // the colour bitmap for deletion.
  HBITMAP first = SelectObject(mem, colour);
  ASSERT_NE(first, nullptr);
  BITMAP info;
  ASSERT_EQ(GetObject(first, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 1); // a fresh memory context holds a 1 x 1 monochrome bitmap
  EXPECT_EQ(info.bmBitsPixel, 1);

  // Deleting what is selected is refused and the bitmap stays usable.
  EXPECT_FALSE(DeleteObject(colour));
  SetPixel(mem, 1, 1, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(mem, 1, 1), RGB(1, 2, 3));
  // A bitmap lives in one memory context at a time.
  HDC second = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(second, colour), nullptr);
  DeleteDC(second);

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
  HGDIOBJ stockPen = GetStockObject(BLACK_PEN);
  // A fresh context starts with the stock black pen, so that is the previous object answered for
  // the first pen selected.
  EXPECT_EQ(SelectObject(mem, pen), reinterpret_cast<HPEN>(stockPen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(reinterpret_cast<HPEN>(SelectObject(mem, stockPen)), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen)); // already gone

  // Stock objects survive any deletion.
  EXPECT_TRUE(DeleteObject(stockPen));
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  // The answer shows two things: the white brush is a context's initial brush, and it is still
  // there after the deletion just above.
  EXPECT_EQ(SelectObject(mem, reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH))),
            reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  // Saved states keep their selections; restoring brings them back.
  const int saved = SaveDC(mem);
  // This brush is selected only after the save, so restoring drops it and brings back the null
  // brush, which the next selection then answers.
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  SelectObject(mem, brush);
  EXPECT_TRUE(RestoreDC(mem, saved));
  EXPECT_EQ(SelectObject(mem, brush), reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  // The brush was selected again by the check above and must be replaced before it can be deleted.
  SelectObject(mem, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(DeleteObject(brush));

  EXPECT_EQ(SelectObject(mem, first), colour);
  EXPECT_TRUE(DeleteObject(colour));
  EXPECT_TRUE(DeleteDC(mem));
  EXPECT_FALSE(DeleteDC(mem));
}

TEST(GdiBlit, MonochromeBitmapsMeetColourThroughTextAndBackgroundColours) {
  HDC mem = CreateCompatibleDC(nullptr);
  // Compatible with a fresh memory context means monochrome.
  HBITMAP mono = CreateCompatibleBitmap(mem, 2, 1);
  BITMAP info;
  GetObject(mono, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  HBITMAP old = SelectObject(mem, mono);
  SetPixel(mem, 0, 0, RGB(0, 0, 0));
  // A one-bit pixel can only be black or white, so this near-white is stored as white and reads
  // back as 255 in each channel.
  SetPixel(mem, 1, 0, RGB(250, 250, 250));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(255, 255, 255));

  TestWindow win(2, 1, 0);
  HDC wdc = GetDC(win.Handle());
  // The destination context's colours decide here: black source pixels take its text colour and
  // white ones its background colour.
  SetTextColor(wdc, RGB(200, 0, 0));
  SetBkColor(wdc, RGB(0, 0, 90));
  BitBlt(wdc, 0, 0, 2, 1, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(win.At(0, 0), Pix(200, 0, 0));
  EXPECT_EQ(win.At(1, 0), Pix(0, 0, 90));

  // Colour to monochrome: the source's background colour becomes white, the rest black.
  win.W.Client.Pixels = {Pix(0, 0, 90), Pix(1, 1, 1)};
  // Now the window is the source, and its background colour is still (0, 0, 90). Only an exact
  // match turns white, whatever the brightness: the dark blue becomes white and (1, 1, 1) becomes
  // black.
  BitBlt(mem, 0, 0, 2, 1, wdc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
  ReleaseDC(win.Handle(), wdc);
  SelectObject(mem, old);
  DeleteObject(mono);
  DeleteDC(mem);
}

TEST(GdiBlit, ColoursResolveExactlyOnTrueColourAndToThePaletteOnAPaletteDisplay) {
  LOGPALETTE lp;
  lp.palNumEntries = 3;
  lp.palPalEntry[0] = {0, 0, 0, 0};
  lp.palPalEntry[1] = {100, 50, 60, 0};
  lp.palPalEntry[2] = {240, 220, 200, 0};
  HPALETTE pal = CreatePalette(&lp);
  // Squared distance to entry 1 is 100 + 25 + 36 = 161, far less than to the other two. The next
  // colour is only 9 + 4 + 1 = 14 away from entry 2.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(110, 45, 66)), 1u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(243, 218, 201)), 2u);
  WORD count = 0;
  // For a palette, GetObject writes the number of entries as a WORD and answers the two bytes
  // written, not the count.
  EXPECT_EQ(GetObject(pal, sizeof count, &count), 2);
  EXPECT_EQ(count, 3);
  PALETTEENTRY e[4];
  // Four entries are asked for from index 1, but only 1 and 2 exist, so two are answered and e[1]
  // is the palette's entry 2.
  EXPECT_EQ(GetPaletteEntries(pal, 1, 4, e), 2u);
  EXPECT_EQ(e[1].peRed, 240);

  const struct {
    int Mode;
    COLORREF Colour;
    uint32_t Expected;
  } cases[] = {
      {-1, PALETTERGB(110, 45, 66), Pix(110, 45, 66)},
      {-1, RGB(110, 45, 66), Pix(110, 45, 66)},
      {-1, PALETTEINDEX(2), Pix(240, 220, 200)},
      {20, PALETTERGB(110, 45, 66), Pix(100, 50, 60)},
      {20, RGB(243, 218, 201), Pix(240, 220, 200)},
      {20, PALETTEINDEX(1), Pix(100, 50, 60)},
      {20, PALETTEINDEX(7), Pix(0, 0, 0)}, // past the palette's end
  };
  for (const auto& c : cases) {
    // Declared before the window so that the mode is already in force when the window is made and
    // drawn on.
    DisplayMode display(c.Mode);
    TestWindow win(1, 1, 0xFFFFFF);
    HDC dc = GetDC(win.Handle());
    HPALETTE old = SelectPalette(dc, pal, FALSE);
    SetPixel(dc, 0, 0, c.Colour);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(win.Handle(), dc);
    EXPECT_EQ(win.At(0, 0), c.Expected) << "mode " << c.Mode << " colour " << std::hex << c.Colour;
  }
  // Without a palette of its own a context has the twenty static colours.
  DisplayMode display(20);
  TestWindow win(1, 1);
  HDC dc = GetDC(win.Handle());
  SetPixel(dc, 0, 0, PALETTERGB(250, 10, 10));
  // The nearest static colour to (250, 10, 10) is pure red, at a squared distance of 25 + 100 +
  // 100 = 225.
  EXPECT_EQ(win.At(0, 0), Pix(255, 0, 0));
  ReleaseDC(win.Handle(), dc);
  // Deletion succeeds only because every case above selected the old palette back.
  EXPECT_TRUE(DeleteObject(pal));
}

TEST(GdiBlit, TheScreenReportsItsDisplayMode) {
  HDC screen = GetDC(nullptr);
  {
    DisplayMode display(20);
    // The screen context was obtained before either mode was set, so the answers must follow the
    // current mode rather than the one at GetDC.
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), 20);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
    EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  }
  {
    DisplayMode display(-1);
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  }
  PALETTEENTRY system[256];
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, system), 256u);
  // Each row is an index and its red, green and blue. The static colours fill 0 to 9 and 246 to
  // 255; entries 10 and 245 are the first and last between them and read as black.
  const uint8_t expected[][4] = {{0, 0, 0, 0},         {1, 128, 0, 0},       {8, 192, 220, 192},
                                 {9, 166, 202, 240},   {10, 0, 0, 0},        {245, 0, 0, 0},
                                 {246, 255, 251, 240}, {247, 160, 160, 164}, {249, 255, 0, 0},
                                 {255, 255, 255, 255}};
  for (const auto& x : expected) {
    EXPECT_EQ(system[x[0]].peRed, x[1]) << int(x[0]);
    EXPECT_EQ(system[x[0]].peGreen, x[2]) << int(x[0]);
    EXPECT_EQ(system[x[0]].peBlue, x[3]) << int(x[0]);
  }
  ReleaseDC(nullptr, screen);
}

} // namespace
