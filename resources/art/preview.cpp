// Preview tool (not part of the game): renders the generated pictures, pointers and icon to PNG
// files to look at, and composes a board as the game would show it, with dice, the cup, the
// hand-over marker and the sheet's labels.
//   dm_art_preview ART-FOLDER OUTPUT-FOLDER
#include "art.h"
#include "pictures.h"

#include "platform/files/byte_order.h"
#include "platform/gdi/png.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

using namespace art;

namespace {

// A full-colour picture stored row by row from the top. At does no bounds check, so callers clip
// or keep their coordinates inside.
struct Rgba {
  int W = 0, H = 0;
  std::vector<Colour> Px;
  Rgba(int w, int h, Colour c = {}) : W(w), H(h), Px(size_t(w) * h, c) {}
  Colour& At(int x, int y) { return Px[size_t(y) * W + x]; }
};

std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Dib {
  Indexed Ix;
  std::vector<Colour> Table;
};

// A device-independent bitmap starting at its information header.
Dib ParseDib(const uint8_t* info, size_t size, int height, const uint8_t* bits) {
  // Reads the fields at their fixed offsets in the 40-byte header. The height comes from the
  // caller because an icon's header counts the colour image and the mask together, twice the real
  // height.
  int w = int(plat::Le32(info + 4)), bpp = plat::Le16(info + 14);
  uint32_t comp = plat::Le32(info + 16), used = plat::Le32(info + 32);
  // A count of zero stands for the full table, so 4 bits per pixel means 16 colours.
  int colours = used ? int(used) : 1 << bpp;
  Dib d;
  for (int i = 0; i < colours; ++i) {
    // Table entries are four bytes in the order blue, green, red, unused.
    const uint8_t* q = info + 40 + 4 * i;
    d.Table.push_back({q[2], q[1], q[0]});
  }
  // Without a separate pointer the pixels follow the table directly; with 16 colours they start
  // 104 bytes after the header's beginning.
  if (!bits) bits = info + 40 + 4 * colours;
  // Compression 1 is RLE8, the only case that uses size.
  if (comp == 1) {
    if (!DecodeRle8(bits, size, w, height, d.Ix)) throw std::runtime_error("bad RLE8 data");
    return d;
  }
  d.Ix = {w, height, std::vector<uint8_t>(size_t(w) * height)};
  // Rows are padded to whole 4-byte units: 10 pixels of 4 bits are 40 bits and take 8 bytes.
  size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < w; ++x) {
      // The file stores the bottom row first, so rows are flipped to put the top row first in Ix.
      const uint8_t* row = bits + stride * (height - 1 - y);
      size_t bit = size_t(x) * bpp;
      // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 1 starts at bit 4
      // and is shifted by 0, which gives the low half of the first byte.
      d.Ix.Px[size_t(y) * w + x] =
          uint8_t((row[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1));
    }
  return d;
}

Dib ReadBmp(const std::string& path) {
  auto f = Read(path);
  // 54 bytes are the 14-byte file header plus the 40-byte information header, the least that is
  // read below.
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') throw std::runtime_error(path + ": not a BMP");
  const uint8_t* info = &f[14];
  uint32_t off = plat::Le32(&f[10]);
  return ParseDib(info, f.size() - off, int(plat::Le32(info + 8)), &f[off]);
}

// A pointer or icon: its colour image and its AND mask.
struct Icon {
  // And carries only indices, 1 where the screen shows through and 0 where the colour is drawn;
  // its Table stays empty. A negative HotX means there is no hot spot to mark.
  Dib Colours, And;
  int HotX = 0, HotY = 0;
};
Icon ReadIconFile(const std::string& path) {
  auto f = Read(path);
  Icon ic;
  // Fields of the first directory entry; further images in the file are not read. In an icon file
  // these two places hold other data, so main overrides HotX for it.
  ic.HotX = plat::Le16(&f[10]);
  ic.HotY = plat::Le16(&f[12]);
  const uint8_t* info = &f[plat::Le32(&f[18])];
  int bpp = plat::Le16(info + 14), colours = 1 << bpp;
  ic.Colours = ParseDib(info, 0, 32, nullptr);
  // The mask starts after the colour rows: at 4 bits, 16 bytes for each of 32 rows, 512 in all.
  // This relies on a full table of 1 << bpp colours.
  size_t xorSize = ((32 * bpp + 31) / 32) * 4 * 32;
  const uint8_t* andBits = info + 40 + 4 * colours + xorSize;
  // The AND mask is one bit per pixel with no table of its own.
  ic.And.Ix = {32, 32, std::vector<uint8_t>(32 * 32)};
  // Mask rows are 4 bytes each, also bottom row first, with the leftmost pixel in the highest bit.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ic.And.Ix.Px[y * 32 + x] = (andBits[4 * (31 - y) + x / 8] >> (7 - x % 8)) & 1;
  return ic;
}

void WritePng(const std::string& path, const Rgba& img) {
  auto fill = [&img](int y, uint8_t* row) {
    for (int x = 0; x < img.W; ++x) {
      const Colour& c = img.Px[size_t(y) * img.W + x];
      row[x * 3] = c.R, row[x * 3 + 1] = c.G, row[x * 3 + 2] = c.B;
    }
  };
  if (!plat::WritePng(path, img.W, img.H, 3, fill))
    throw std::runtime_error("cannot write " + path);
}

Rgba ToRgba(const Dib& d) {
  Rgba out(d.Ix.W, d.Ix.H);
  // The checked lookup turns an index beyond the table into an exception, which main reports.
  for (size_t i = 0; i < d.Ix.Px.size(); ++i) out.Px[i] = d.Table.at(d.Ix.Px[i]);
  return out;
}

Rgba Scale(const Rgba& img, int k) {
  Rgba out(img.W * k, img.H * k);
  // Repeats each source pixel as a k by k block without smoothing, so single pixels remain
  // visible.
  for (int y = 0; y < out.H; ++y)
    for (int x = 0; x < out.W; ++x) out.At(x, y) = img.Px[size_t(y / k) * img.W + x / k];
  return out;
}

void Blit(Rgba& dst, const Rgba& src, int x0, int y0) {
  for (int y = 0; y < src.H; ++y)
    for (int x = 0; x < src.W; ++x) {
      int X = x0 + x, Y = y0 + y;
      if (X >= 0 && Y >= 0 && X < dst.W && Y < dst.H) dst.At(X, Y) = src.Px[size_t(y) * src.W + x];
    }
}

// Draws a picture through its mask: the screen shows where the mask is white.
void Masked(Rgba& dst, const Dib& pic, const Dib& mask, int x0, int y0) {
  for (int y = 0; y < pic.Ix.H; ++y)
    for (int x = 0; x < pic.Ix.W; ++x) {
      // Looks the colour up in the mask's own table, so it doesn't matter which index is white.
      // The mask must be at least as large as the picture.
      Colour m = mask.Table.at(mask.Ix.At(x, y));
      if (m == Colour{255, 255, 255}) continue;
      int X = x0 + x, Y = y0 + y;
      if (X >= 0 && Y >= 0 && X < dst.W && Y < dst.H) dst.At(X, Y) = pic.Table.at(pic.Ix.At(x, y));
    }
}

void Disc(Rgba& dst, int x0, int y0, int size, Colour c) {
  float r = size / 2.f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = x + 0.5f - r, dy = y + 0.5f - r;
      // Tests pixel centres, with a little slack for small sizes. At size 4 even the corners pass,
      // 4.5 against 4.5, giving a full square; at size 8 three pixels are cut from each corner.
      if (dx * dx + dy * dy <= r * r + 0.5f) dst.At(x0 + x, y0 + y) = c;
    }
}

void Pips(Rgba& dst, int x, int y, int face) {
  // Top left corners of the 8-pixel pips relative to the die: 0 and 1 the top pair, 2 to 4 the
  // middle row, 5 and 6 the bottom pair. The faces lists below index into this.
  const int pos[7][2] = {{13, 7}, {33, 7}, {13, 16}, {24, 16}, {33, 16}, {13, 25}, {33, 25}};
  const std::vector<int> faces[7] = {
      {}, {3}, {0, 6}, {0, 6, 3}, {0, 1, 5, 6}, {0, 1, 5, 6, 3}, {0, 1, 5, 6, 2, 4}};
  for (int p : faces[face]) Disc(dst, x + pos[p][0], y + pos[p][1], 8, {103, 37, 33});
}

void Text(Rgba& dst, const Font& font, float px, int x, int top, const std::string& s, Colour c) {
  Coverage cov(dst.W, dst.H);
  DrawText(cov, font, px, float(x), float(top + 27), s);
  for (int y = 0; y < dst.H; ++y)
    for (int X = 0; X < dst.W; ++X) {
      float a = cov.At(X, y);
      if (a <= 0) continue;
      Colour& d = dst.At(X, y);
      // Blends by coverage: background 200 and text 100 at a quarter coverage give 175.
      auto mix = [&](uint8_t b, uint8_t f) { return uint8_t(std::lround(b + (f - b) * a)); };
      d = {mix(d.R, c.R), mix(d.G, c.G), mix(d.B, c.B)};
    }
}

// A pointer over a background, enlarged; the hot spot marked with a small cross beside it.
Rgba PointerOn(const Icon& ic, Colour bg, int k) {
  Rgba img(32, 32, bg);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool screen = ic.And.Ix.At(x, y);
      Colour c = ic.Colours.Table.at(ic.Colours.Ix.At(x, y));
      if (!screen) img.At(x, y) = c;
    }
  Rgba big = Scale(img, k);
  // Drawn after scaling so that its lines stay one pixel thin. They cross the middle of the hot
  // spot's own k by k block; at k = 1 they shrink to one pixel.
  for (int i = 0; i < k && ic.HotX >= 0; ++i) {
    big.At(ic.HotX * k + i, ic.HotY * k + k / 2) = {0, 160, 255};
    big.At(ic.HotX * k + k / 2, ic.HotY * k + i) = {0, 160, 255};
  }
  return big;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dm_art_preview ART-FOLDER OUTPUT-FOLDER\n";
    return 2;
  }
  try {
    std::string in = std::string(argv[1]) + "/", out = std::string(argv[2]) + "/";
    Dib table = ReadBmp(in + "table.bmp"), die = ReadBmp(in + "die.bmp"),
        dieMask = ReadBmp(in + "die_mask.bmp"), cup = ReadBmp(in + "cup.bmp"),
        cupMask = ReadBmp(in + "cup_mask.bmp"), marker = ReadBmp(in + "handover.bmp");
    for (const char* name :
         {"table", "die", "die_mask", "cup", "cup_mask", "handover", "marble_die", "marble_cup"}) {
      Dib d = ReadBmp(in + name + ".bmp");
      // Pictures narrower than 200 pixels are enlarged four times; wider ones keep their size.
      WritePng(out + name + ".png", Scale(ToRgba(d), d.Ix.W < 200 ? 4 : 1));
    }

    // The paintings before they were reduced to the colour table, to compare.
    for (auto [name, img] : {std::pair<const char*, Image>{"die", PaintDie()},
                             {"cup", PaintCup()},
                             {"handover", PaintHandOver()}}) {
      Rgba r(img.W, img.H);
      for (size_t i = 0; i < img.Px.size(); ++i) {
        // Painted values are floats and are limited to 0 to 255 before the conversion, since a
        // float outside the range has no defined uint8_t value.
        auto q = [](float v) { return uint8_t(std::lround(std::fmin(255.f, std::fmax(0.f, v)))); };
        r.Px[i] = {q(img.Px[i].R), q(img.Px[i].G), q(img.Px[i].B)};
      }
      WritePng(out + name + "_painted.png", Scale(r, 4));
    }

    // The board during a game.
    Rgba board = ToRgba(table);
    Font sheet = FindFont("Liberation Serif:bold:italic");
    const char* labels[12] = {"Yacht __________",  "Large Straight ___", "Small Straight ___",
                              "Four of a Kind __", "Full House _____",   "Sixes __________",
                              "Fives __________",  "Fours  _________",   "Threes  ________",
                              "Twos __________",   "Ones __________",    "Choice ________"};
    // The positions here and below repeat the values of the board namespace in pictures.h, such as
    // LabelX, FirstRowY, RowStep and ScoreRight, so a change there has to be made here too.
    for (int c = 0; c < 12; ++c) Text(board, sheet, 27, 335, 75 + 24 * c, labels[c], {58, 25, 47});
    const char* scores[12] = {"50", "", "30", "", "25", "24", "", "12", "9", "", "3", "21"};
    for (int c = 0; c < 12; ++c) {
      // Right-aligns the score at 575: a text 27 wide starts at 548.
      float w = MeasureText(sheet, 27, scores[c]);
      Text(board, sheet, 27, int(575 - w), 75 + 24 * c, scores[c], {108, 47, 66});
    }
    Text(board, sheet, 27, 335, 375, "Player 1's Total:", {108, 47, 66});
    float L = MeasureText(sheet, 27, "Player 1's Total:");
    // The total ends 40 pixels after the label does: with L = 180 and a number 36 wide it runs
    // from 519 to 555.
    Text(board, sheet, 27, int(375 + L - MeasureText(sheet, 27, "174")), 375, "174", {108, 47, 66});
    // Copied once the sheet's text is finished but before the cup and marker, so both boards share
    // the same text.
    Rgba roll = board; // a second board: dice rolled, no marker
    Masked(board, cup, cupMask, 30, 274);
    Blit(board, ToRgba(marker), 55, 317);
    for (int i = 0; i < 3; ++i) Disc(board, 70 + 8 * i, 425, 4, {61, 26, 20});
    WritePng(out + "board.png", board);

    Masked(roll, cup, cupMask, 30, 274);
    const int places[5][3] = {{25, 25, 5}, {155, 29, 6}, {95, 76, 3}, {145, 164, 1}, {225, 360, 4}};
    // The pips go on after their die, which would otherwise cover them. Disc doesn't clip, so each
    // place must keep its pips on the board.
    for (auto& p : places) {
      Masked(roll, die, dieMask, p[0], p[1]);
      Pips(roll, p[0], p[1], p[2]);
    }
    Disc(roll, 70, 425, 4, {192, 192, 192});
    for (int i = 1; i < 3; ++i) Disc(roll, 70 + 8 * i, 425, 4, {61, 26, 20});
    WritePng(out + "board_rolled.png", roll);
    Rgba detail(160, 200);
    // The crop ends at row 433, the last one of a board 434 high; At wouldn't catch a larger
    // offset.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 160; ++x) detail.At(x, y) = roll.At(10 + x, 234 + y);
    WritePng(out + "board_cup_detail.png", Scale(detail, 3));

    // Each pointer on light, dark and marble ground, enlarged and at its real size.
    for (const char* name : {"pen", "hand", "roll", "next"}) {
      Icon ic = ReadIconFile(in + name + ".cur");
      Colour bgs[3] = {{240, 240, 240}, {20, 20, 20}, {120, 47, 35}};
      // Room for three 256-pixel panels with gaps of 10, then three real-size pointers 40 apart,
      // starting at x = 808 in a sheet 928 wide.
      Rgba sheetP(3 * (32 * 8 + 10) + 3 * 40 + 10, 32 * 8 + 20, {90, 90, 90});
      for (int b = 0; b < 3; ++b) {
        Blit(sheetP, PointerOn(ic, bgs[b], 8), 10 + b * (32 * 8 + 10), 10);
        Blit(sheetP, PointerOn(ic, bgs[b], 1), 3 * (32 * 8 + 10) + 10 + 40 * b, 10);
      }
      WritePng(out + "pointer_" + name + ".png", sheetP);
    }
    Icon icon = ReadIconFile(in + "dm.ico");
    icon.HotX = -1; // an icon has no hot spot
    Rgba iconP(32 * 8 * 2 + 30 + 64, 32 * 8 + 20, {200, 200, 200});
    Blit(iconP, PointerOn(icon, {128, 128, 128}, 8), 10, 10);
    Blit(iconP, PointerOn(icon, {255, 255, 255}, 8), 20 + 256, 10);
    Blit(iconP, PointerOn(icon, {0, 128, 128}, 1), 30 + 512, 10);
    WritePng(out + "icon.png", iconP);
  } catch (const std::exception& e) {
    // PNG files written before the failure stay in the output folder.
    std::cerr << "dm_art_preview: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
