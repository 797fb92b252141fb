// Pictures: run-length decoding against stored pixels, damaged data, the source rectangle's
// rows, palette-index colour tables, header checks, mapping onto a palette.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/picture.h"
#include "platform/res/resources.h"
#include "tests/unit/gdi_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace gditest;

namespace {

// Draws a whole picture 1:1 at 0,0 of a fresh window and answers the window's pixels.
std::vector<uint32_t> Draw(const TDib& dib, int w, int h, UINT usage = DIB_RGB_COLORS) {
  TestWindow win(w, h, 0xABCDEF);
  HDC dc = GetDC(win.Handle());
  StretchDIBits(dc, 0, 0, dib.Width(), dib.Height(), 0, 0, dib.Width(), dib.Height(), dib.GetBits(),
                dib.GetInfo(), usage, SRCCOPY);
  ReleaseDC(win.Handle(), dc);
  return win.W.Client.Pixels;
}

// Rows of colour numbers, top first, for an 8 x 4 picture exercising every kind of RLE8 code:
// runs, literal runs (odd length with padding, even length), a move, end of line, end of picture.
const std::vector<std::vector<uint8_t>> RleRows = {
    {0, 0, 0, 4, 4, 0, 0, 0}, // top row: reached by a move
    {0, 0, 0, 0, 0, 0, 0, 0},
    {7, 8, 9, 0, 0, 6, 6, 6},
    {5, 5, 5, 1, 2, 3, 4, 9}, // bottom row: stored first
};
const std::vector<uint8_t> Rle8Stream = {
    3, 5, 0, 4, 1, 2, 3, 4, 1, 9, 0, 0,       // bottom row: run, literal 4, run, end of line
    0, 3, 7, 8, 9, 0, 0, 2, 2, 0, 3, 6, 0, 0, // literal 3 (padded), move right 2, run
    0, 2, 3, 1, 2, 4, 0, 1,                   // move 3 right and 1 up, run of 2, end
};

TEST(GdiDib, RunLengthPictureEqualsTheSamePictureStoredPlain) {
  const auto table = Distinct(256);
  auto plainFile = MakeBmp(8, 4, 8, table, PackRows(RleRows, 8));
  auto rleFile = MakeBmp(8, 4, 8, table, Rle8Stream, BI_RLE8);
  TDib plain(plainFile.data(), plainFile.size()), rle(rleFile.data(), rleFile.size());
  const auto expected = Draw(plain, 8, 4);
  EXPECT_EQ(Draw(rle, 8, 4), expected);
  // And the plain one is the picture meant, top row first.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const RGBQUAD q = table[RleRows[y][x]];
      ASSERT_EQ(expected[y * 8 + x], Pix(q.rgbRed, q.rgbGreen, q.rgbBlue)) << x << "," << y;
    }
}

TEST(GdiDib, FourBitRunLengthPictureEqualsPlain) {
  const std::vector<std::vector<uint8_t>> rows = {{0, 0, 0xA, 0xB, 0xC, 0, 0},
                                                  {1, 2, 1, 2, 1, 3, 3}};
  const std::vector<uint8_t> stream = {5, 0x12, 2, 0x33, 0, 0, // alternating run, run
                                       0, 2,    2, 0,    0, 3, 0xAB, 0xC0, 0, 1}; // move, literal 3
  const auto table = Distinct(16);
  auto plainFile = MakeBmp(7, 2, 4, table, PackRows(rows, 4));
  auto rleFile = MakeBmp(7, 2, 4, table, stream, BI_RLE4);
  TDib plain(plainFile.data(), plainFile.size()), rle(rleFile.data(), rleFile.size());
  EXPECT_EQ(Draw(rle, 7, 2), Draw(plain, 7, 2));
}

TEST(GdiDib, DamagedRunLengthDataStopsCleanly) {
  // Each stream is given exactly its own bytes, so reading one byte too far is caught.
  const std::vector<std::vector<uint8_t>> streams = {
      {0, 10, 1, 2, 3},               // literal run announcing more bytes than there are
      {3, 5, 0, 2},                   // a move without its two bytes
      {3, 5, 0, 2, 7},                // a move with one
      {255, 7, 255, 7, 0, 0, 255, 1}, // runs far wider than the picture
      {0, 2, 200, 200, 4, 4},         // a move far outside the picture, then a run
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3}, // more lines than the picture has
      {0, 255, 1},                                // long literal run cut short
      {7},                                        // a lone byte
  };
  for (const auto& s : streams) {
    auto file = MakeBmp(6, 3, 8, Distinct(256), s, BI_RLE8);
    TDib dib(file.data(), file.size());
    std::vector<uint8_t> exact(dib.GetInfoHeader()->biSizeImage);
    ASSERT_EQ(exact.size(), s.size());
    Draw(dib, 6, 3);
  }
}

// The codes read one pixel at a time, as they are defined: what the decoder must give.
std::vector<uint8_t> ReadRle8(const std::vector<uint8_t>& d, int w, int h) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
  int x = 0, y = 0;
  for (size_t p = 0; p + 1 < d.size() && y < h;) {
    const int count = d[p], value = d[p + 1];
    p += 2;
    if (count) {
      for (int i = 0; i < count && x < w; ++i) out[static_cast<size_t>(y) * w + x++] = value;
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (p + 1 >= d.size()) break;
      x += d[p], y += d[p + 1], p += 2;
    } else {
      if (p + value > d.size()) break;
      for (int i = 0; i < value; ++i, ++x)
        if (x < w) out[static_cast<size_t>(y) * w + x] = d[p + i];
      p += (value + 1) & ~1;
    }
  }
  return out;
}

TEST(GdiDib, RunLengthDecodingGivesWhatTheCodesSayPixelForPixel) {
  // Short runs and literals next to line ends, moves, the picture's end and its last bytes,
  // where the decoder's wide stores reach past what a code writes.
  uint32_t seed = 99;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 5000; ++round) {
    const int w = 1 + next() % 40, h = 1 + next() % 10;
    std::vector<uint8_t> s;
    for (int i = 0, ops = next() % 30; i < ops; ++i) {
      const unsigned kind = next() % 10, k = next() % 4 ? 1 + next() % 20 : 3 + next() % 250;
      if (kind < 4) {
        s.insert(s.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(next())});
      } else if (kind < 7) {
        const unsigned n = std::max(3u, k);
        s.insert(s.end(), {0, static_cast<uint8_t>(n)});
        for (unsigned j = 0; j < n + n % 2; ++j)
          s.push_back(static_cast<uint8_t>(1 + next() % 255));
      } else if (kind < 8) {
        s.insert(s.end(), {0, 0});
      } else if (kind < 9) {
        s.insert(s.end(),
                 {0, 2, static_cast<uint8_t>(next() % 8), static_cast<uint8_t>(next() % 3)});
      } else {
        s.insert(s.end(), {0, 1});
      }
    }
    if (next() % 3 == 0 && !s.empty()) s.resize(next() % s.size());
    // Exactly its own bytes, so that a read past them is caught.
    auto bits = std::make_unique<uint8_t[]>(s.size());
    std::copy(s.begin(), s.end(), bits.get());
    std::vector<uint8_t> decoded(static_cast<size_t>(w) * h, 0);
    plat::DecodeRle8(bits.get(), s.size(), w, h, decoded.data());
    ASSERT_EQ(decoded, ReadRle8(s, w, h)) << "round " << round << ", " << w << " x " << h;
  }
}

TEST(GdiDib, SourceRowsCountFromTheStoredFirstRow) {
  // Rows 0..5 top to bottom, each its own colour; draw h rows starting at row t.
  std::vector<std::vector<uint8_t>> rows;
  for (int r = 0; r < 6; ++r) rows.push_back({static_cast<uint8_t>(r), static_cast<uint8_t>(r)});
  const auto table = Distinct(256);
  struct Case {
    bool BottomUp;
    int Top, Rows;
  } cases[] = {{true, 0, 6}, {true, 1, 2}, {true, 4, 2}, {false, 0, 3}, {false, 2, 4}};
  for (const Case& c : cases) {
    auto file = MakeBmp(2, c.BottomUp ? 6 : -6, 8, table, PackRows(rows, 8, c.BottomUp));
    TDib dib(file.data(), file.size());
    TestWindow win(2, 6, 0);
    HDC dc = GetDC(win.Handle());
    const int srcY = c.BottomUp ? 6 - c.Top - c.Rows : c.Top;
    StretchDIBits(dc, 0, 0, 2, c.Rows, 0, srcY, 2, c.Rows, dib.GetBits(), dib.GetInfo(),
                  DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(win.Handle(), dc);
    for (int y = 0; y < c.Rows; ++y) {
      const RGBQUAD q = table[c.Top + y];
      EXPECT_EQ(win.At(1, y), Pix(q.rgbRed, q.rgbGreen, q.rgbBlue))
          << (c.BottomUp ? "bottom-up" : "top-down") << " top " << c.Top << " row " << y;
    }
    for (int y = c.Rows; y < 6; ++y) EXPECT_EQ(win.At(0, y), 0u) << "drew past its rows";
  }
}

TEST(GdiDib, StretchingPicksTheNearestSourcePixel) {
  const auto table = Distinct(256);
  auto file = MakeBmp(2, 2, 8, table, PackRows({{1, 2}, {3, 4}}, 8));
  TDib dib(file.data(), file.size());
  TestWindow win(4, 4, 0);
  HDC dc = GetDC(win.Handle());
  StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, dib.GetBits(), dib.GetInfo(), DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(win.Handle(), dc);
  const int expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const RGBQUAD q = table[expected[y][x]];
      EXPECT_EQ(win.At(x, y), Pix(q.rgbRed, q.rgbGreen, q.rgbBlue)) << x << "," << y;
    }
}

TEST(GdiDib, PaletteIndexTableGoesThroughTheSelectedPaletteOnBothDisplays) {
  LOGPALETTE lp;
  lp.palNumEntries = 4;
  const uint32_t colours[4] = {Pix(10, 20, 30), Pix(200, 100, 50), Pix(1, 2, 3), Pix(250, 250, 5)};
  for (int i = 0; i < 4; ++i)
    lp.palPalEntry[i] =
        PALETTEENTRY{static_cast<BYTE>(colours[i] >> 16), static_cast<BYTE>(colours[i] >> 8),
                     static_cast<BYTE>(colours[i]), 0};
  HPALETTE pal = CreatePalette(&lp);
  // A 4-colour picture whose colour k is palette entry 3 - k.
  struct {
    BITMAPINFOHEADER h;
    WORD table[4];
  } info{};
  info.h.biWidth = 4;
  info.h.biHeight = 1;
  info.h.biBitCount = 8;
  info.h.biClrUsed = 4;
  info.table[0] = 3, info.table[1] = 2, info.table[2] = 1, info.table[3] = 0;
  const uint8_t bits[4] = {0, 1, 2, 3};
  for (int mode : {-1, 20}) {
    DisplayMode display(mode);
    TestWindow win(4, 1, 0);
    HDC dc = GetDC(win.Handle());
    HPALETTE old = SelectPalette(dc, pal, FALSE);
    EXPECT_EQ(RealizePalette(dc), 4u);
    StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                  DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(SelectPalette(dc, old, FALSE), pal);
    ReleaseDC(win.Handle(), dc);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(win.At(x, 0), colours[3 - x]) << "mode " << mode;
  }
  EXPECT_TRUE(DeleteObject(pal));
}

TEST(GdiDib, HeadersThatCannotBeReadAreRefused) {
  const auto table = Distinct(256);
  const auto good = MakeBmp(4, 2, 8, table, std::vector<uint8_t>(8, 1));
  auto with = [&](auto change) {
    auto f = good;
    change(f);
    return f;
  };
  auto header = [](std::vector<uint8_t>& f) { return reinterpret_cast<BITMAPINFOHEADER*>(&f[14]); };
  auto fileHeader = [](std::vector<uint8_t>& f) {
    return reinterpret_cast<BITMAPFILEHEADER*>(&f[0]);
  };
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
      {"empty", {}},
      {"only a file header", std::vector<uint8_t>(good.begin(), good.begin() + 14)},
      {"wrong magic", with([](auto& f) { f[0] = 'X'; })},
      {"short info header", with([&](auto& f) { header(f)->biSize = 12; })},
      {"huge info header", with([&](auto& f) { header(f)->biSize = 100000; })},
      {"zero width", with([&](auto& f) { header(f)->biWidth = 0; })},
      {"negative width", with([&](auto& f) { header(f)->biWidth = -4; })},
      {"zero height", with([&](auto& f) { header(f)->biHeight = 0; })},
      {"enormous", with([&](auto& f) { header(f)->biWidth = 30000, header(f)->biHeight = 30000; })},
      {"16 bits", with([&](auto& f) { header(f)->biBitCount = 16; })},
      {"two planes", with([&](auto& f) { header(f)->biPlanes = 2; })},
      {"RLE8 at 4 bits",
       with([&](auto& f) { header(f)->biCompression = BI_RLE8, header(f)->biBitCount = 4; })},
      {"top-down RLE",
       with([&](auto& f) { header(f)->biCompression = BI_RLE8, header(f)->biHeight = -2; })},
      {"unknown compression", with([&](auto& f) { header(f)->biCompression = 3; })},
      {"more colours than the depth holds", with([&](auto& f) { header(f)->biClrUsed = 300; })},
      {"bits offset past the end", with([&](auto& f) { fileHeader(f)->bfOffBits = 100000; })},
      {"bits offset inside the table", with([&](auto& f) { fileHeader(f)->bfOffBits = 60; })},
      {"pixel data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"RLE without data", MakeBmp(4, 2, 8, table, {}, BI_RLE8)},
  };
  for (const auto& [why, file] : bad) EXPECT_THROW(TDib(file.data(), file.size()), TXGdi) << why;

  // What the readable ones answer.
  TDib dib(good.data(), good.size());
  EXPECT_EQ(dib.Width(), 4);
  EXPECT_EQ(dib.Height(), 2);
  EXPECT_EQ(dib.BitsPixel(), 8);
  EXPECT_EQ(dib.NumColors(), 256);
  EXPECT_EQ(dib.Usage(), DIB_RGB_COLORS);
  auto small = MakeBmp(3, 1, 4, Distinct(5), {0x01, 0x20, 0, 0}, BI_RGB, 5);
  EXPECT_EQ(TDib(small.data(), small.size()).NumColors(), 5);
  auto deep = MakeBmp(2, 1, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0});
  TDib rgb(deep.data(), deep.size());
  EXPECT_EQ(Draw(rgb, 2, 1), (std::vector<uint32_t>{Pix(3, 2, 1), Pix(6, 5, 4)}));
  // A run-length size larger than the data there is trimmed to it.
  auto longer = MakeBmp(8, 4, 8, table, Rle8Stream, BI_RLE8);
  reinterpret_cast<BITMAPINFOHEADER*>(&longer[14])->biSizeImage = 5000;
  EXPECT_EQ(TDib(longer.data(), longer.size()).GetInfoHeader()->biSizeImage, Rle8Stream.size());
}

TEST(GdiDib, PicturesComeFromTheProgramsResources) {
  const auto table = Distinct(16);
  static const auto good = MakeBmp(2, 2, 4, table, PackRows({{1, 2}, {3, 4}}, 4));
  static const auto broken = std::vector<uint8_t>(good.begin(), good.begin() + 60);
  static const plat::ResourceEntry entries[] = {
      {plat::ResourceType::Bitmap, "TEST_PICTURE", 0, good.data(), good.size()},
      {plat::ResourceType::Bitmap, nullptr, 77, good.data(), good.size()},
      {plat::ResourceType::Bitmap, "TEST_BROKEN", 0, broken.data(), broken.size()},
      {plat::ResourceType::Icon, "TEST_ICON", 0, good.data(), good.size()},
  };
  plat::RegisterResources(entries, std::size(entries));
  EXPECT_EQ(TDib(nullptr, TResId("TEST_PICTURE")).Width(), 2);
  EXPECT_EQ(TDib(nullptr, TResId(77)).Height(), 2);
  for (TResId bad :
       {TResId("NO_SUCH_PICTURE"), TResId(31999), TResId("TEST_BROKEN"), TResId("TEST_ICON")})
    EXPECT_THROW(TDib(nullptr, bad), TXGdi);

  HBITMAP loaded = LoadBitmap(nullptr, "TEST_PICTURE");
  ASSERT_NE(loaded, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(mem, loaded);
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(table[2].rgbRed, table[2].rgbGreen, table[2].rgbBlue));
  EXPECT_EQ(GetPixel(mem, 0, 1), RGB(table[3].rgbRed, table[3].rgbGreen, table[3].rgbBlue));
  SelectObject(mem, old);
  DeleteDC(mem);
  EXPECT_TRUE(DeleteObject(loaded));
  EXPECT_EQ(LoadBitmap(nullptr, "TEST_BROKEN"), nullptr);
  EXPECT_EQ(LoadBitmap(nullptr, "NO_SUCH_PICTURE"), nullptr);
  plat::ClearResources();
}

TEST(GdiDib, PartialScanLinesLandWhereTheirRowsBelong) {
  // Rows 2 and 3 (counted from the bottom) of a four-row picture, given alone.
  const auto table = Distinct(256);
  auto file = MakeBmp(1, 4, 8, table, PackRows({{9}, {8}, {7}, {6}}, 8));
  TDib dib(file.data(), file.size());
  const auto* bits = static_cast<const uint8_t*>(dib.GetBits());
  TestWindow win(1, 4, 0);
  HDC dc = GetDC(win.Handle());
  EXPECT_EQ(
      SetDIBitsToDevice(dc, 0, 0, 1, 4, 0, 0, 2, 2, bits + 2 * 4, dib.GetInfo(), DIB_RGB_COLORS),
      2);
  ReleaseDC(win.Handle(), dc);
  auto colour = [&](int k) { return Pix(table[k].rgbRed, table[k].rgbGreen, table[k].rgbBlue); };
  EXPECT_EQ(win.At(0, 0), colour(9));
  EXPECT_EQ(win.At(0, 1), colour(8));
  EXPECT_EQ(win.At(0, 2), 0u);
  EXPECT_EQ(win.At(0, 3), 0u);
}

// A palette built the way the game builds its palette on a 256-colour display: the ten low
// static colours, then the picture's table entries 0 to 235, then the ten high static colours.
HPALETTE GameLikePalette(const std::vector<RGBQUAD>& table, bool paletteDisplay) {
  PALETTEENTRY system[256];
  GetSystemPaletteEntries(nullptr, 0, 256, system);
  LOGPALETTE lp;
  lp.palNumEntries = 256;
  const int h = paletteDisplay ? 10 : 0;
  for (int i = 0; i < 256; ++i) {
    if (i < h || i >= 256 - h)
      lp.palPalEntry[i] = system[i];
    else
      lp.palPalEntry[i] = {table[i - h].rgbRed, table[i - h].rgbGreen, table[i - h].rgbBlue, 4};
  }
  return CreatePalette(&lp);
}

std::vector<RGBQUAD> SharedTable() {
  PALETTEENTRY system[256];
  GetSystemPaletteEntries(nullptr, 0, 256, system);
  std::vector<RGBQUAD> t(256);
  for (int i = 0; i < 256; ++i)
    t[i] = i < 10 || i >= 246 ? Quad(system[i].peRed, system[i].peGreen, system[i].peBlue)
                              : Quad(i, 255 - i, (i * 7) & 0xFF);
  return t;
}

TEST(GdiDib, MappingOntoThePaletteFindsTheFirstEqualEntry) {
  const auto shared = SharedTable();
  const std::vector<RGBQUAD> vga = {
      Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
      Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
      Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
      Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
  for (bool paletteDisplay : {false, true}) {
    SCOPED_TRACE(paletteDisplay ? "palette display" : "true colour");
    TPalette palette(GameLikePalette(shared, paletteDisplay), AutoDelete);

    auto maskFile = MakeBmp(8, 1, 1, {Quad(0, 0, 0), Quad(255, 255, 255)}, {0x0F, 0, 0, 0});
    TDib mask(maskFile.data(), maskFile.size());
    ASSERT_TRUE(mask.ChangeModeToPal(palette));
    EXPECT_EQ(mask.Usage(), DIB_PAL_COLORS);
    EXPECT_EQ(mask.GetIndex(0), 0);
    EXPECT_EQ(mask.GetIndex(1), 255);
    // The same bytes, read as words, are what a drawing call sees.
    const auto* words = reinterpret_cast<const WORD*>(mask.GetInfo()->bmiColors);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 255);
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(mask.GetInfo()),
                                      reinterpret_cast<const uint8_t*>(mask.GetInfo()) + 48);
    EXPECT_FALSE(mask.ChangeModeToPal(palette));
    EXPECT_TRUE(
        std::equal(before.begin(), before.end(), reinterpret_cast<const uint8_t*>(mask.GetInfo())));

    auto cupFile = MakeBmp(2, 1, 4, vga, {0x0F, 0, 0, 0});
    TDib cup(cupFile.data(), cupFile.size());
    ASSERT_TRUE(cup.ChangeModeToPal(palette));
    EXPECT_EQ(cup.GetIndex(0), 0);
    EXPECT_EQ(cup.GetIndex(15), 255);
    EXPECT_EQ(cup.GetIndex(1), 1);   // (128, 0, 0)
    EXPECT_EQ(cup.GetIndex(9), 249); // (255, 0, 0)
    EXPECT_EQ(cup.GetIndex(8), 248); // (128, 128, 128)

    // A colour the palette lacks keeps its own number.
    auto oddFile = MakeBmp(1, 1, 8, {Quad(1, 2, 3), Quad(0, 0, 0), Quad(255, 255, 255)},
                           {0, 0, 0, 0}, BI_RGB, 3);
    TDib odd(oddFile.data(), oddFile.size());
    odd.ChangeModeToPal(palette);
    EXPECT_EQ(odd.GetIndex(0), 0);
    EXPECT_EQ(odd.GetIndex(1), 0);
    EXPECT_EQ(odd.GetIndex(2), 255);
    EXPECT_EQ(odd.GetColor(0).rgbBlue, 3); // the loaded colours stay readable

    // The picture's own colours 10 to 235 land on their palette entries.
    auto tableFile = MakeBmp(1, 1, 8, shared, {0, 0, 0, 0});
    TDib table(tableFile.data(), tableFile.size());
    table.ChangeModeToPal(palette);
    EXPECT_EQ(table.GetIndex(10), paletteDisplay ? 20 : 10);
    EXPECT_EQ(table.GetIndex(235), paletteDisplay ? 245 : 235);
    EXPECT_EQ(table.GetIndex(240), 240); // missing from the palette display's palette
  }
}

TEST(GdiDib, ScreenBitmapOfAPictureHoldsItsOwnColours) {
  const auto table = Distinct(256);
  auto file = MakeBmp(3, 2, 8, table, PackRows({{1, 2, 3}, {4, 5, 6}}, 8));
  TDib dib(file.data(), file.size());
  auto check = [&](HBITMAP b, auto colourOf) {
    BITMAP info;
    ASSERT_EQ(GetObject(b, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(mem, b);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(mem, x, y), colourOf(1 + x + 3 * y));
    SelectObject(mem, old);
    DeleteDC(mem);
  };
  auto own = [&](int k) { return RGB(table[k].rgbRed, table[k].rgbGreen, table[k].rgbBlue); };
  TBitmap before(dib);
  EXPECT_EQ(before.Width(), 3);
  check(before, own);

  // Once mapped: through the given palette, or in the loaded colours without one.
  LOGPALETTE lp;
  lp.palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    lp.palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  lp.palPalEntry[3] = {9, 9, 9, 0}; // colour 3 is found nowhere, keeps its number: shows (9,9,9)
  TPalette palette(CreatePalette(&lp), AutoDelete);
  ASSERT_TRUE(dib.ChangeModeToPal(palette));
  TBitmap through(dib, &palette);
  check(through, [&](int k) { return k == 3 ? RGB(9, 9, 9) : own(k); });
  TBitmap plain(dib);
  check(plain, own);
}

// Bitmaps made in a row from one picture start from the same pixels: each keeps them whatever
// is drawn into another, whichever is used first or last, and a picture's bits read again after
// it is gone (a resource's bytes may change once no picture holds them) give their new pixels.
TEST(GdiDib, BitmapsOfOnePictureEachKeepItsPixels) {
  const auto table = Distinct(256);
  static auto file = MakeBmp(3, 2, 8, table, PackRows({{1, 2, 3}, {4, 5, 6}}, 8));
  static const plat::ResourceEntry entries[] = {
      {plat::ResourceType::Bitmap, "TEST_PATCH", 0, file.data(), file.size()}};
  plat::RegisterResources(entries, std::size(entries));
  auto pixels = [](HBITMAP b) {
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(mem, b);
    std::vector<COLORREF> seen;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) seen.push_back(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteDC(mem);
    return seen;
  };
  auto blacken = [](HBITMAP b) {
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(mem, b);
    BitBlt(mem, 0, 0, 3, 2, nullptr, 0, 0, BLACKNESS);
    SelectObject(mem, old);
    DeleteDC(mem);
  };
  auto picture = [&](int first) {
    std::vector<COLORREF> p;
    for (int k = first; k < first + 6; ++k)
      p.push_back(RGB(table[k].rgbRed, table[k].rgbGreen, table[k].rgbBlue));
    return p;
  };
  const std::vector<COLORREF> black(6, RGB(0, 0, 0));
  {
    TDib dib(nullptr, TResId("TEST_PATCH"));
    std::vector<std::unique_ptr<TBitmap>> made;
    for (int i = 0; i < 4; ++i) made.push_back(std::make_unique<TBitmap>(dib));
    blacken(*made[1]);
    EXPECT_EQ(pixels(*made[1]), black);
    EXPECT_EQ(pixels(*made[0]), picture(1));
    made[0].reset(); // let go of before it was ever drawn into
    blacken(*made[3]);
    EXPECT_EQ(pixels(*made[2]), picture(1));
    EXPECT_EQ(pixels(*made[3]), black);
    TBitmap later(dib);
    EXPECT_EQ(pixels(later), picture(1));
  }
  // The same bytes, other colour numbers (each one up): a new picture of them shows those.
  uint8_t* bits = file.data() + reinterpret_cast<const BITMAPFILEHEADER*>(file.data())->bfOffBits;
  for (size_t i = 0; i < 2 * 4; ++i) bits[i] = static_cast<uint8_t>(bits[i] + (i % 4 < 3));
  TDib again(nullptr, TResId("TEST_PATCH"));
  EXPECT_EQ(pixels(TBitmap(again)), picture(2));
  plat::ClearResources();
}

} // namespace

TEST(GdiDib, UnstretchedDrawingClipsToThePictureAndTheSurface) {
  // A 5 x 3 picture with a colour number per pixel, drawn 1:1 with source and destination
  // rectangles hanging over every edge; each window pixel is the picture's pixel it lies on, or
  // the background where there is none.
  std::vector<std::vector<uint8_t>> rows(3, std::vector<uint8_t>(5));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) rows[y][x] = static_cast<uint8_t>(1 + y * 5 + x);
  const auto table = Distinct(256);
  auto file = MakeBmp(5, 3, 8, table, PackRows(rows, 8));
  TDib dib(file.data(), file.size());
  const struct {
    int DstX, DstY, W, H, SrcX, SrcTop;
  } cases[] = {{0, 0, 5, 3, 0, 0},  {-2, 0, 5, 3, 0, 0}, {4, 1, 5, 3, 0, 0},  {1, 0, 5, 2, -2, 0},
               {0, 0, 4, 3, 3, 1},  {2, -1, 3, 3, 1, 0}, {0, 0, 6, 3, -1, 0}, {0, 0, 3, 3, 7, 0},
               {-9, 0, 5, 3, 0, 0}, {1, 1, 2, 1, 4, 2}};
  for (const auto& c : cases) {
    const uint32_t bg = 0xABCDEF;
    TestWindow win(6, 4, bg);
    HDC dc = GetDC(win.Handle());
    // Bottom-up: the source rectangle's top row SrcTop is stored row 3 - SrcTop - H.
    StretchDIBits(dc, c.DstX, c.DstY, c.W, c.H, c.SrcX, 3 - c.SrcTop - c.H, c.W, c.H, dib.GetBits(),
                  dib.GetInfo(), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(win.Handle(), dc);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const int dx = x - c.DstX, dy = y - c.DstY, sx = c.SrcX + dx, sy = c.SrcTop + dy;
        uint32_t expected = bg;
        if (dx >= 0 && dx < c.W && dy >= 0 && dy < c.H && sx >= 0 && sx < 5 && sy >= 0 && sy < 3) {
          const RGBQUAD q = table[rows[sy][sx]];
          expected = Pix(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        ASSERT_EQ(win.At(x, y), expected) << "case at " << c.DstX << "," << c.DstY << " from "
                                          << c.SrcX << ": pixel " << x << "," << y;
      }
  }
}

// A picture as large as the board, of 8-bit colour numbers stored plainly or run-length coded
// like the board's table, is drawn straight from its colour numbers; the same picture stored
// with 24-bit colours goes through a converted copy. All give the same pixels however they are
// drawn, on both displays.
TEST(GdiDib, ALargePictureDrawsAsItsTrueColourTwin) {
  const int w = 300, h = 260;
  const auto table = Distinct(256);
  std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rows[y][x] = static_cast<uint8_t>((x / 3 * 7 + y * 13 + x / 3 * y) & 0xFF);
  auto indexedFile = MakeBmp(w, h, 8, table, PackRows(rows, 8));
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> deepBits(stride * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const RGBQUAD q = table[rows[h - 1 - y][x]]; // stored bottom-up
      uint8_t* p = &deepBits[static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x)];
      p[0] = q.rgbBlue, p[1] = q.rgbGreen, p[2] = q.rgbRed;
    }
  auto deepFile = MakeBmp(w, h, 24, {}, deepBits);
  std::vector<uint8_t> rle; // each stored row as runs, then its end; the picture's end
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w;) {
      int n = 1;
      while (x + n < w && n < 255 && rows[y][x + n] == rows[y][x]) ++n;
      rle.insert(rle.end(), {static_cast<uint8_t>(n), rows[y][x]});
      x += n;
    }
    rle.insert(rle.end(), {0, 0});
  }
  rle.insert(rle.end(), {0, 1});
  auto rleFile = MakeBmp(w, h, 8, table, rle, BI_RLE8);
  TDib indexed(indexedFile.data(), indexedFile.size()), deep(deepFile.data(), deepFile.size());
  TDib coded(rleFile.data(), rleFile.size());
  const struct {
    const char* Name;
    int DstX, DstY, DstW, DstH, SrcX, SrcY, SrcW, SrcH;
    DWORD Rop;
  } cases[] = {
      {"whole", 0, 0, w, h, 0, 0, w, h, SRCCOPY},
      {"a part hanging over the edges", -7, 5, 200, 150, 3, 10, 200, 150, SRCCOPY},
      {"a part past the picture", 10, 10, 100, 100, 250, 200, 100, 100, SRCCOPY},
      {"stretched both ways", 0, 0, 150, 400, 0, 0, w, h, SRCCOPY},
      {"only its rows stretched", 5, 0, w, 130, 0, 0, w, h, SRCCOPY},
      {"and-ed", 0, 0, w, h, 0, 0, w, h, SRCAND},
      {"or-ed", 3, 4, 100, 90, 20, 30, 100, 90, SRCPAINT},
      {"inverted", 0, 0, w, h, 0, 0, w, h, SRCINVERT},
  };
  for (int mode : {-1, 20}) {
    DisplayMode display(mode);
    for (const auto& c : cases) {
      auto draw = [&](const TDib& dib) {
        TestWindow win(320, 280, 0x5A3C96);
        HDC dc = GetDC(win.Handle());
        StretchDIBits(dc, c.DstX, c.DstY, c.DstW, c.DstH, c.SrcX, c.SrcY, c.SrcW, c.SrcH,
                      dib.GetBits(), dib.GetInfo(), DIB_RGB_COLORS, c.Rop);
        ReleaseDC(win.Handle(), dc);
        return win.W.Client.Pixels;
      };
      const auto expected = draw(deep);
      EXPECT_TRUE(draw(indexed) == expected) << c.Name << ", display mode " << mode;
      EXPECT_TRUE(draw(coded) == expected) << c.Name << ", run-length, display mode " << mode;
    }
  }
  // Some scan lines of it, given on their own.
  auto lines = [&](const TDib& dib, int bpp) {
    const size_t from = static_cast<size_t>(40) * (bpp == 8 ? (w + 3) / 4 * 4 : stride);
    TestWindow win(320, 280, 0);
    HDC dc = GetDC(win.Handle());
    SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 40, 100,
                      static_cast<const uint8_t*>(dib.GetBits()) + from, dib.GetInfo(),
                      DIB_RGB_COLORS);
    ReleaseDC(win.Handle(), dc);
    return win.W.Client.Pixels;
  };
  EXPECT_TRUE(lines(indexed, 8) == lines(deep, 24));
}

TEST(GdiDib, ARedrawShowsWhatChangedSinceTheLastDraw) {
  // A picture drawn once and then again after one of the things its pixels depend on changed:
  // the second drawing shows the change, never what was drawn the first time.
  LOGPALETTE lp;
  lp.palNumEntries = 2;
  lp.palPalEntry[0] = PALETTEENTRY{10, 20, 30, 0};
  lp.palPalEntry[1] = PALETTEENTRY{200, 100, 50, 0};
  HPALETTE first = CreatePalette(&lp);
  lp.palPalEntry[1] = PALETTEENTRY{1, 2, 250, 0};
  HPALETTE second = CreatePalette(&lp);

  struct Picture {
    BITMAPINFOHEADER h;
    RGBQUAD table[2];
  };
  auto indexed = [] {
    Picture p{};
    p.h.biWidth = 4;
    p.h.biHeight = 1;
    p.h.biBitCount = 8;
    p.h.biClrUsed = 2;
    p.table[0] = Quad(0, 0, 0);
    p.table[1] = Quad(90, 180, 70);
    return p;
  };
  uint8_t bits[4] = {1, 1, 1, 1};
  auto draw = [&](const Picture& p, UINT usage, HPALETTE palette) {
    TestWindow win(4, 1, 0);
    HDC dc = GetDC(win.Handle());
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, bits, reinterpret_cast<const BITMAPINFO*>(&p), usage,
                  SRCCOPY);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(win.Handle(), dc);
    return win.At(3, 0);
  };
  Picture rgb = indexed(), pal = indexed();
  // Read as palette indices, the table's first bytes say: colours 0 and 1 are entry 1.
  uint8_t* words = reinterpret_cast<uint8_t*>(&pal.table[0]);
  words[0] = 1, words[1] = 0, words[2] = 1, words[3] = 0;

  // Another palette selected.
  EXPECT_EQ(draw(pal, DIB_PAL_COLORS, first), Pix(200, 100, 50));
  EXPECT_EQ(draw(pal, DIB_PAL_COLORS, second), Pix(1, 2, 250));
  // The colour table changed in place.
  EXPECT_EQ(draw(rgb, DIB_RGB_COLORS, first), Pix(90, 180, 70));
  rgb.table[1] = Quad(33, 66, 99);
  EXPECT_EQ(draw(rgb, DIB_RGB_COLORS, first), Pix(33, 66, 99));
  // The same bits given as palette indices instead of colours.
  EXPECT_EQ(draw(rgb, DIB_PAL_COLORS, second), Pix(10, 20, 30));
  // The bits changed in place.
  bits[3] = 0;
  EXPECT_EQ(draw(rgb, DIB_RGB_COLORS, first), Pix(0, 0, 0));
  {
    // The display turned into a palette display: true colours go to the nearest entry.
    DisplayMode display(20);
    EXPECT_EQ(draw(rgb, DIB_RGB_COLORS, second), Pix(10, 20, 30));
  }
  // Bits pinned as unchanging, then released and rewritten: what they showed is forgotten.
  plat::PinDibBits(bits);
  EXPECT_EQ(draw(rgb, DIB_RGB_COLORS, first), Pix(0, 0, 0));
  plat::UnpinDibBits(bits);
  bits[3] = 1;
  plat::PinDibBits(bits);
  EXPECT_EQ(draw(rgb, DIB_RGB_COLORS, first), Pix(33, 66, 99));
  plat::UnpinDibBits(bits);
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
}

TEST(GdiDib, AMaskAndThePictureOnItComeOutAsTheTwoPassesWhateverFollows) {
  // A transparent picture is drawn as its mask and-ed and then the picture or-ed onto the same
  // place. Whatever is done between the two or after the mask alone, from a copy of the surface
  // to letting go of the mask's picture, sees the pixels the two passes leave one by one.
  const int w = 21, h = 9; // no multiple of eight: each row ends in an overlapping group
  const auto table = Distinct(256);
  std::vector<std::vector<uint8_t>> maskRows(h, std::vector<uint8_t>(w)), pictureRows = maskRows;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      maskRows[y][x] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
      pictureRows[y][x] = static_cast<uint8_t>((x * 29 + y * 3 + 5) % 256);
    }
  auto colour = [&](const std::vector<std::vector<uint8_t>>& rows, int x, int y) {
    const RGBQUAD& q = table[rows[y][x]];
    return Pix(q.rgbRed, q.rgbGreen, q.rgbBlue);
  };
  const auto maskFile = MakeBmp(w, h, 8, table, PackRows(maskRows, 8));
  const auto pictureFile = MakeBmp(w, h, 8, table, PackRows(pictureRows, 8));

  enum What { Mask, Picture, CopyOut, ReadPixel, Release, FreeMask };
  struct Step {
    What Do;
    int X = 0, Y = 0;
  };
  const struct {
    const char* Name;
    std::vector<Step> Steps;
  } cases[] = {
      {"the picture on the mask", {{Mask, 3, 2}, {Picture, 3, 2}}},
      {"the picture beside the mask", {{Mask, 3, 2}, {Picture, 4, 2}}},
      {"a copy of the surface between", {{Mask, 3, 2}, {CopyOut}, {Picture, 3, 2}}},
      {"a pixel read between", {{Mask, 3, 2}, {ReadPixel, 5, 4}, {Picture, 3, 2}}},
      {"the mask alone, then the context let go", {{Mask, 3, 2}, {Release}}},
      {"the mask's picture freed after it", {{Mask, 3, 2}, {FreeMask}, {Release}}},
      {"a second mask before the picture", {{Mask, 3, 2}, {Mask, 6, 5}, {Picture, 6, 5}}},
  };
  for (const auto& c : cases) {
    TestWindow win(40, 20);
    for (size_t i = 0; i < win.W.Client.Pixels.size(); ++i)
      win.W.Client.Pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::vector<uint32_t> expected = win.W.Client.Pixels;
    auto mask = std::make_unique<TDib>(maskFile.data(), maskFile.size());
    const TDib picture(pictureFile.data(), pictureFile.size());
    HDC dc = GetDC(win.Handle());
    for (const Step& s : c.Steps) {
      switch (s.Do) {
      case Mask:
      case Picture: {
        const TDib& dib = s.Do == Mask ? *mask : picture;
        StretchDIBits(dc, s.X, s.Y, w, h, 0, 0, w, h, dib.GetBits(), dib.GetInfo(), DIB_RGB_COLORS,
                      s.Do == Mask ? SRCAND : SRCPAINT);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            uint32_t& e = expected[static_cast<size_t>(s.Y + y) * 40 + s.X + x];
            e = s.Do == Mask ? e & colour(maskRows, x, y) : e | colour(pictureRows, x, y);
          }
        break;
      }
      case CopyOut: {
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 20);
        HBITMAP old = SelectObject(mem, bitmap);
        BitBlt(mem, 0, 0, 40, 20, dc, 0, 0, SRCCOPY);
        for (int y = 0; y < 20; ++y)
          for (int x = 0; x < 40; ++x)
            ASSERT_EQ(GetPixel(mem, x, y), plat::ColourOf(expected[y * 40 + x]))
                << c.Name << " at " << x << "," << y;
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bitmap);
        break;
      }
      case ReadPixel:
        EXPECT_EQ(GetPixel(dc, s.X, s.Y), plat::ColourOf(expected[s.Y * 40 + s.X])) << c.Name;
        break;
      case Release:
        ReleaseDC(win.Handle(), dc);
        EXPECT_TRUE(win.W.Client.Pixels == expected) << c.Name << ", before anything else";
        dc = GetDC(win.Handle());
        break;
      case FreeMask: mask.reset(); break;
      }
    }
    ReleaseDC(win.Handle(), dc);
    EXPECT_TRUE(win.W.Client.Pixels == expected) << c.Name;
  }
}
