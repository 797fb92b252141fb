// The generated pictures, pointers and icon: their formats, the shared colour table, masks that
// fit their pictures, and the places on the board the game writes and draws over.
#include "platform/files/byte_order.h"
#include "platform/gdi/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string ArtDir = DM_BINARY_DIR "/resources/art/";

std::vector<uint8_t> ReadArt(const std::string& name) {
  std::ifstream in(ArtDir + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
using plat::Le16;
using plat::Le32;

struct Rgb {
  int R, G, B;
  auto operator<=>(const Rgb&) const = default;
};
int Distance(Rgb a, Rgb b) {
  return std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
}

// A picture read independently of the generator: header fields, colour table, pixels top-down.
struct Picture {
  int W = 0, H = 0, Bits = 0;
  uint32_t Compression = 0, Colours = 0;
  std::vector<Rgb> Table;
  std::vector<uint8_t> Px;
  uint8_t At(int x, int y) const { return Px[size_t(y) * W + x]; }
  Rgb ColourAt(int x, int y) const { return Table.at(At(x, y)); }
};

Picture Load(const std::string& name) {
  auto f = ReadArt(name);
  Picture p;
  EXPECT_GE(f.size(), 54u) << name;
  if (f.size() < 54) return p;
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(Le32(&f[2]), f.size()) << name;
  EXPECT_EQ(Le32(&f[14]), 40u) << name;
  p.W = int(Le32(&f[18]));
  p.H = int(Le32(&f[22]));
  p.Bits = Le16(&f[28]);
  p.Compression = Le32(&f[30]);
  p.Colours = Le32(&f[46]) ? Le32(&f[46]) : 1u << p.Bits;
  for (uint32_t i = 0; i < p.Colours; ++i) {
    const uint8_t* q = &f[54 + 4 * i];
    p.Table.push_back({q[2], q[1], q[0]});
  }
  const uint8_t* d = &f[Le32(&f[10])];
  size_t size = f.size() - Le32(&f[10]);
  EXPECT_GT(p.H, 0) << name << ": stored bottom-up";
  p.Px.assign(size_t(p.W) * p.H, 0);
  if (p.Compression == 1) {
    EXPECT_EQ(Le32(&f[34]), size) << name << ": image size of compressed data";
    int x = 0, y = p.H - 1;
    size_t i = 0;
    bool ended = false;
    while (i + 1 < size && !ended) {
      uint8_t a = d[i++], b = d[i++];
      if (a) {
        for (int k = 0; k < a; ++k, ++x) {
          if (x >= p.W || y < 0) {
            ADD_FAILURE() << name << ": run past the row";
            return p;
          }
          p.Px[size_t(y) * p.W + x] = b;
        }
      } else if (b == 0) {
        EXPECT_EQ(x, p.W) << name << ": row " << y << " not filled";
        x = 0;
        --y;
      } else if (b == 1) {
        ended = true;
      } else if (b == 2) {
        ADD_FAILURE() << name << ": moves leave pixels undefined";
        return p;
      } else {
        for (int k = 0; k < b; ++k, ++x) {
          if (x >= p.W || y < 0) {
            ADD_FAILURE() << name << ": literal past the row";
            return p;
          }
          p.Px[size_t(y) * p.W + x] = d[i + k];
        }
        i += b + (b & 1);
      }
    }
    EXPECT_TRUE(ended) << name << ": no end of bitmap";
    EXPECT_EQ(i, size) << name << ": data after the end of bitmap";
    EXPECT_EQ(y, -1) << name << ": rows missing";
  } else {
    size_t stride = ((size_t(p.W) * p.Bits + 31) / 32) * 4;
    EXPECT_EQ(size, stride * p.H) << name;
    if (size < stride * p.H) return p;
    for (int y = 0; y < p.H; ++y)
      for (int x = 0; x < p.W; ++x) {
        size_t bit = size_t(x) * p.Bits;
        uint8_t byte = d[stride * (p.H - 1 - y) + bit / 8];
        p.Px[size_t(y) * p.W + x] = uint8_t((byte >> (8 - p.Bits - bit % 8)) & ((1 << p.Bits) - 1));
      }
  }
  return p;
}

const std::array<Rgb, 20> Static = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

TEST(ArtPictures, FormatsAndSizes) {
  struct Case {
    const char* File;
    int W, H, Bits;
    uint32_t Compression;
  };
  const Case cases[] = {
      {"table.bmp", 632, 434, 8, 1},    {"die.bmp", 50, 50, 8, 1},
      {"die_mask.bmp", 50, 50, 1, 0},   {"cup.bmp", 100, 150, 8, 1},
      {"cup_mask.bmp", 100, 150, 4, 0}, {"handover.bmp", 50, 50, 8, 0},
      {"marble_die.bmp", 50, 50, 8, 0}, {"marble_cup.bmp", 101, 151, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    Picture p = Load(c.File);
    EXPECT_EQ(p.W, c.W);
    EXPECT_EQ(p.H, c.H);
    EXPECT_EQ(p.Bits, c.Bits);
    EXPECT_EQ(p.Compression, c.Compression);
    EXPECT_EQ(p.Table.size(), size_t(1) << c.Bits);
    // The platform's picture class reads them too.
    auto bytes = ReadArt(c.File);
    TDib dib(bytes.data(), bytes.size());
    EXPECT_EQ(dib.Width(), c.W);
    EXPECT_EQ(dib.Height(), c.H);
  }
}

TEST(ArtPictures, SharedColourTable) {
  Picture table = Load("table.bmp");
  ASSERT_EQ(table.Table.size(), 256u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(table.Table[i], Static[i]) << i;
    EXPECT_EQ(table.Table[246 + i], Static[10 + i]) << 246 + i;
  }
  std::set<Rgb> seen(table.Table.begin(), table.Table.end());
  EXPECT_EQ(seen.size(), 256u) << "two entries alike";
  for (const char* other : {"die.bmp", "cup.bmp", "marble_die.bmp", "marble_cup.bmp"})
    EXPECT_EQ(Load(other).Table, table.Table) << other;
  // On a 256-colour display entries 236 to 245 show as 226 to 235: keep the difference small.
  for (int i = 236; i < 246; ++i) EXPECT_LE(Distance(table.Table[i], table.Table[i - 10]), 12) << i;
  // The colours the game writes and draws with are in the table exactly.
  for (Rgb c :
       {Rgb{58, 25, 47}, Rgb{108, 47, 66}, Rgb{243, 218, 201}, Rgb{103, 37, 33}, Rgb{61, 26, 20}})
    EXPECT_TRUE(seen.count(c)) << c.R << "," << c.G << "," << c.B;
}

TEST(ArtPictures, MasksMatchTheirPictures) {
  struct Case {
    const char* Picture;
    const char* Mask;
    uint8_t White;
  };
  for (const Case& c : {Case{"die.bmp", "die_mask.bmp", 1}, Case{"cup.bmp", "cup_mask.bmp", 15}}) {
    SCOPED_TRACE(c.Picture);
    Picture pic = Load(c.Picture), mask = Load(c.Mask);
    ASSERT_EQ(mask.Table.size(), size_t(c.White) + 1);
    EXPECT_EQ(mask.Table[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(mask.Table[c.White], (Rgb{255, 255, 255}));
    if (c.White == 15) {
      for (int i = 1; i < 15; ++i) EXPECT_NE(mask.Table[i], (Rgb{0, 0, 0})) << i;
    }
    int inside = 0;
    for (int y = 0; y < pic.H; ++y)
      for (int x = 0; x < pic.W; ++x) {
        uint8_t m = mask.At(x, y);
        ASSERT_TRUE(m == 0 || m == c.White) << x << "," << y;
        // Black picture exactly where the mask lets the table show; never black on the object,
        // which the masked drawing would turn transparent.
        ASSERT_EQ(pic.At(x, y) == 0, m == c.White) << x << "," << y;
        ASSERT_TRUE(m == c.White || pic.ColourAt(x, y) != (Rgb{0, 0, 0})) << x << "," << y;
        inside += m == 0;
      }
    EXPECT_GT(inside, pic.W * pic.H / 3);
    // The object reaches no edge of its square, so no edge shows a cut.
    for (int i = 0; i < pic.W; ++i) EXPECT_EQ(mask.At(i, 0), c.White);
  }
}

// The luma a player sees, 0 to 255.
int Luma(Rgb c) { return (30 * c.R + 59 * c.G + 11 * c.B) / 100; }

TEST(ArtPictures, PlacesTheGameDrawsOver) {
  // The die's top face carries the pips (8 x 8 discs from 13, 7 to 40, 32): flat and light.
  Picture die = Load("die.bmp");
  std::set<uint8_t> face;
  for (int y = 7; y <= 32; ++y)
    for (int x = 13; x <= 40; ++x) {
      EXPECT_GT(Luma(die.ColourAt(x, y)), 200) << x << "," << y;
      face.insert(die.At(x, y));
    }
  EXPECT_LE(face.size(), 6u) << "the face under the pips should be nearly flat";

  // The hand-over marker sits on the cup (55, 317 on the board, 25, 43 in the cup picture).
  Picture cup = Load("cup_mask.bmp");
  for (int y = 43; y < 93; ++y)
    for (int x = 25; x < 75; ++x) ASSERT_EQ(cup.At(x, y), 0) << x << "," << y;

  // Over-writing the old total with the parchment colour must not show: the sheet under the
  // total line is that colour, nearly.
  Picture table = Load("table.bmp");
  for (int y = 375; y < 412; ++y)
    for (int x = 335; x < 593; ++x)
      ASSERT_LE(Distance(table.ColourAt(x, y), {243, 218, 201}), 10) << x << "," << y;
  // The labels' and scores' rows are parchment, light enough for the dark ink.
  for (int y = 75; y < 375; ++y)
    for (int x = 335; x < 600; ++x) ASSERT_GT(Luma(table.ColourAt(x, y)), 170) << x << "," << y;
  // The torn edge lies between x 275 and 301: marble left of it, parchment right of it.
  for (int y = 0; y < 434; ++y) {
    EXPECT_LT(Luma(table.ColourAt(274, y)), 170) << y;
    EXPECT_GT(Luma(table.ColourAt(302, y)), 170) << y;
  }
}

TEST(ArtPictures, HandOverColoursAreInTheGamePalette) {
  // Its own table; a colour missing from the game's palette would show as another colour on a
  // 256-colour display, where the palette holds the shared entries 0 to 235.
  Picture marker = Load("handover.bmp"), table = Load("table.bmp");
  std::set<Rgb> palette(table.Table.begin(), table.Table.begin() + 236);
  palette.insert(Static.begin(), Static.end());
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_TRUE(palette.count(marker.ColourAt(x, y))) << x << "," << y;
  // Dark red inside, light grey at the border.
  Rgb mid = marker.ColourAt(8, 25), border = marker.ColourAt(2, 25);
  EXPECT_GT(mid.R, 2 * mid.G);
  EXPECT_LT(Luma(mid), 100);
  EXPECT_GT(Luma(border), 150);
  EXPECT_LT(Distance(border, {border.R, border.R, border.R}), 12);
}

TEST(ArtPictures, PointersAndIcon) {
  struct Case {
    const char* File;
    int Type, HotX, HotY;
  };
  const Case cases[] = {{"pen.cur", 2, 4, 26},
                        {"hand.cur", 2, 0, 0},
                        {"roll.cur", 2, 0, 0},
                        {"next.cur", 2, 0, 0},
                        {"dm.ico", 1, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    auto f = ReadArt(c.File);
    ASSERT_GE(f.size(), 22u + 40);
    EXPECT_EQ(Le16(&f[0]), 0);
    EXPECT_EQ(Le16(&f[2]), c.Type);
    EXPECT_EQ(Le16(&f[4]), 1);
    EXPECT_EQ(f[6], 32);
    EXPECT_EQ(f[7], 32);
    EXPECT_EQ(Le16(&f[10]), c.HotX); // an icon's planes
    EXPECT_EQ(Le16(&f[12]), c.HotY); // an icon's bits per pixel
    uint32_t size = Le32(&f[14]), offset = Le32(&f[18]);
    ASSERT_EQ(offset + size, f.size());
    const uint8_t* info = &f[offset];
    EXPECT_EQ(Le32(info), 40u);
    EXPECT_EQ(Le32(info + 8), 64u); // colour image and mask
    int bits = Le16(info + 14), colours = 1 << bits;
    EXPECT_EQ(bits, c.Type == 2 ? 1 : 4);
    size_t xorStride = size_t(32 * bits) / 8;
    ASSERT_EQ(size, 40 + 4 * colours + 32 * xorStride + 32 * 4);
    const uint8_t* xorBits = info + 40 + 4 * colours;
    const uint8_t* andBits = xorBits + 32 * xorStride;
    int drawn = 0, blackAtHot = -1;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        bool screen = (andBits[4 * (31 - y) + x / 8] >> (7 - x % 8)) & 1;
        size_t bit = size_t(x) * bits;
        int value =
            (xorBits[xorStride * (31 - y) + bit / 8] >> (8 - bits - bit % 8)) & (colours - 1);
        // No pixel inverts the screen (X11 cannot show it); transparent pixels are zero.
        if (screen) { ASSERT_EQ(value, 0) << x << "," << y; }
        drawn += !screen;
        if (c.Type == 2 && x == c.HotX && y == c.HotY) blackAtHot = !screen && value == 0;
      }
    EXPECT_GT(drawn, 150);
    if (c.Type == 2) { EXPECT_EQ(blackAtHot, 1) << "the hot spot is on a black pixel"; }
  }
}

} // namespace
