// Windows picture, pointer and icon files, written byte by byte in little-endian order.
#include "art.h"

#include "platform/files/byte_order.h"

#include <cstdio>
#include <stdexcept>

namespace art {

// Builds bitmap, pointer and icon files as byte vectors in memory, and saves a finished vector to
// disk. An indexed picture becomes packed or run-length coded rows, and BmpFile then puts the
// headers and colour table in front of them. Pointers and icons are assembled back to front: the
// image block comes first, because the directory that precedes it in the file records its length.
// Calls share nothing but the constant colour tables.
const std::array<Colour, 16> StandardColours = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {128, 128, 128},
    {192, 192, 192},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// The order differs from StandardColours, so indices can't be exchanged between the two: light
// grey (192) is entry 7 here but entry 8 there.
const std::array<Colour, 20> StaticColours = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

namespace {

struct Bytes {
  std::vector<uint8_t> V;
  void U8(unsigned v) { V.push_back(uint8_t(v)); }
  void U16(unsigned v) { plat::AppendLe16(V, uint16_t(v)); }
  void U32(uint32_t v) { plat::AppendLe32(V, v); }
  void Put(const std::vector<uint8_t>& b) { V.insert(V.end(), b.begin(), b.end()); }
  // Entries are stored blue, green, red and a zero byte, the reverse of the order in Colour.
  void Table(const Colour* c, int n) {
    for (int i = 0; i < n; ++i) {
      U8(c[i].B);
      U8(c[i].G);
      U8(c[i].R);
      U8(0);
    }
  }
};

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1;

// The 40-byte information header.
void InfoHeader(Bytes& b, int w, int h, int bits, uint32_t compression, uint32_t imageSize,
                int colours) {
  b.U32(40);
  b.U32(uint32_t(w));
  b.U32(uint32_t(h));
  b.U16(1);
  b.U16(unsigned(bits));
  b.U32(compression);
  b.U32(imageSize);
  b.U32(0); // no preferred resolution
  b.U32(0);
  b.U32(uint32_t(colours));
  b.U32(0);
}

std::vector<uint8_t> BmpFile(int w, int h, int bits, uint32_t compression, const Colour* table,
                             int colours, const std::vector<uint8_t>& pixels) {
  Bytes b;
  // Pixels start after the 14-byte file header, the information header and four bytes per colour:
  // 1078 for 256 colours, 62 for two.
  uint32_t offset = 14 + 40 + 4 * uint32_t(colours);
  b.U8('B');
  b.U8('M');
  b.U32(offset + uint32_t(pixels.size()));
  b.U16(0);
  b.U16(0);
  b.U32(offset);
  InfoHeader(b, w, h, bits, compression, uint32_t(pixels.size()), colours);
  b.Table(table, colours);
  b.Put(pixels);
  return b.V;
}

// Packs rows bottom-up at `bits` per pixel, each row padded to four bytes.
std::vector<uint8_t> PackRows(const Indexed& img, int bits) {
  // Rounds the row's bits up to whole 32-bit units: 50 pixels at 1 bit give (50 + 31) / 32 = 2
  // units, so 8 bytes.
  size_t stride = ((size_t(img.W) * bits + 31) / 32) * 4;
  std::vector<uint8_t> out(stride * img.H, 0);
  for (int y = 0; y < img.H; ++y) {
    uint8_t* row = &out[stride * (img.H - 1 - y)];
    for (int x = 0; x < img.W; ++x) {
      unsigned v = img.At(x, y);
      size_t bit = size_t(x) * bits;
      // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
      // The value must fit in `bits`, or it spills into the pixel on its left.
      row[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
    }
  }
  return out;
}

} // namespace

// Rows bottom-up; within a row, runs of three or more equal bytes become encoded runs and the
// stretches between them absolute runs (at least three bytes, padded to a word); a stray one or
// two bytes go out as runs of one. Each row ends with end-of-line, the picture with end-of-bitmap.
std::vector<uint8_t> EncodeRle8(const Indexed& img) {
  std::vector<uint8_t> out;
  for (int y = img.H - 1; y >= 0; --y) {
    const uint8_t* row = &img.Px[size_t(y) * img.W];
    int x = 0, w = img.W;
    // Length of the run starting at i, kept within the row and capped at 255 because the count is
    // a single byte.
    auto runAt = [&](int i) {
      int n = 1;
      while (i + n < w && n < 255 && row[i + n] == row[i]) ++n;
      return n;
    };
    while (x < w) {
      int run = runAt(x);
      if (run >= 3) {
        out.push_back(uint8_t(run));
        out.push_back(row[x]);
        x += run;
        continue;
      }
      // Gathers bytes until a run worth encoding begins. For 5 5 7 9 9 9 it stops at the first 9,
      // giving the absolute run 0 3 5 5 7 and a padding 0, then the encoded run 3 9.
      int end = x;
      while (end < w && end - x < 255 && runAt(end) < 3) ++end;
      int n = end - x;
      // After a zero byte, the values 0, 1 and 2 are escape codes, so an absolute run can't be
      // shorter than three.
      if (n >= 3) {
        out.push_back(0);
        out.push_back(uint8_t(n));
        out.insert(out.end(), row + x, row + end);
        if (n % 2) out.push_back(0);
      } else {
        for (int i = x; i < end; ++i) {
          out.push_back(1);
          out.push_back(row[i]);
        }
      }
      x = end;
    }
    out.push_back(0);
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

// Succeeds only on reaching the end-of-bitmap code; truncated data or a pixel outside the picture
// returns false. Pixels that the data skips stay 0.
bool DecodeRle8(const uint8_t* d, size_t size, int w, int h, Indexed& out) {
  out.W = w;
  out.H = h;
  out.Px.assign(size_t(w) * h, 0);
  int x = 0, y = h - 1;
  size_t i = 0;
  auto put = [&](uint8_t v) {
    if (x >= w || y < 0) return false;
    out.Px[size_t(y) * w + x++] = v;
    return true;
  };
  while (i + 1 < size) {
    uint8_t a = d[i++], b = d[i++];
    if (a > 0) {
      for (int k = 0; k < a; ++k)
        if (!put(b)) return false;
    } else if (b == 0) {
      x = 0;
      --y;
    } else if (b == 1) {
      return true;
    } else if (b == 2) {
      // A delta code moves the position right and up without writing; put checks the bounds at the
      // next pixel.
      if (i + 1 >= size) return false;
      x += d[i++];
      y -= d[i++];
    } else {
      if (i + b > size) return false;
      for (int k = 0; k < b; ++k)
        if (!put(d[i + k])) return false;
      // Absolute runs are padded to an even length, so three bytes of data advance the position by
      // four.
      i += b + (b & 1);
    }
  }
  return false; // no end-of-bitmap
}

std::vector<uint8_t> Bmp8(const Indexed& img, const ColourTable& table, bool rle) {
  std::vector<uint8_t> pixels = rle ? EncodeRle8(img) : PackRows(img, 8);
  if (rle) {
    // Decodes the fresh data again and compares it with the source, so an encoding that doesn't
    // reproduce the picture is never returned.
    Indexed back;
    if (!DecodeRle8(pixels.data(), pixels.size(), img.W, img.H, back) || back.Px != img.Px)
      throw std::runtime_error("RLE8 round trip failed");
  }
  return BmpFile(img.W, img.H, 8, rle ? BI_RLE8 : BI_RGB, table.data(), 256, pixels);
}

std::vector<uint8_t> Bmp4(const Indexed& img, const std::array<Colour, 16>& table) {
  return BmpFile(img.W, img.H, 4, BI_RGB, table.data(), 16, PackRows(img, 4));
}

std::vector<uint8_t> Bmp1(const Indexed& img, Colour zero, Colour one) {
  Colour t[2] = {zero, one};
  return BmpFile(img.W, img.H, 1, BI_RGB, t, 2, PackRows(img, 1));
}

namespace {

// The AND mask of a pointer or icon: 1 where the screen shows through.
std::vector<uint8_t> AndMask(const Grid32& px) {
  Indexed m{32, 32, std::vector<uint8_t>(32 * 32)};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) m.Px[y * 32 + x] = px[y][x] == 0;
  return PackRows(m, 1);
}

// The header takes 6 bytes and its single entry 16, so the image block starts at byte 22. Type 1
// is an icon, type 2 a pointer.
std::vector<uint8_t> Directory(int type, int colourCount, int a, int b, uint32_t size) {
  Bytes d;
  d.U16(0);
  d.U16(unsigned(type));
  d.U16(1);
  d.U8(32); // width
  d.U8(32); // height
  d.U8(unsigned(colourCount));
  d.U8(0);
  d.U16(unsigned(a)); // icon: planes; pointer: hot spot x
  d.U16(unsigned(b)); // icon: bits per pixel; pointer: hot spot y
  d.U32(size);
  d.U32(6 + 16);
  return d.V;
}

} // namespace

// Black is XOR 0 with AND 0, white XOR 1 with AND 0; transparent is AND 1 with XOR 0. No pixel
// inverts the screen.
std::vector<uint8_t> Cur(const Grid32& px, int hotX, int hotY) {
  Indexed x{32, 32, std::vector<uint8_t>(32 * 32)};
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) x.Px[r * 32 + c] = px[r][c] == 2;
  Bytes img;
  // The height is 64 because it counts both the colour rows and the AND mask, 32 each.
  InfoHeader(img, 32, 64, 1, BI_RGB, 0, 2);
  Colour t[2] = {{0, 0, 0}, {255, 255, 255}};
  img.Table(t, 2);
  img.Put(PackRows(x, 1));
  img.Put(AndMask(px));
  Bytes f;
  f.Put(Directory(2, 2, hotX, hotY, uint32_t(img.V.size())));
  f.Put(img.V);
  return f.V;
}

std::vector<uint8_t> Ico(const Grid32& px, const std::array<Colour, 16>& table) {
  Indexed x{32, 32, std::vector<uint8_t>(32 * 32)};
  // Grid values are one above the table index, as 0 means transparent. Transparent pixels get
  // index 0, which must be black for the screen to show through unchanged.
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) x.Px[r * 32 + c] = px[r][c] ? px[r][c] - 1 : 0;
  Bytes img;
  InfoHeader(img, 32, 64, 4, BI_RGB, 0, 16);
  img.Table(table.data(), 16);
  img.Put(PackRows(x, 4));
  img.Put(AndMask(px));
  Bytes f;
  f.Put(Directory(1, 16, 1, 4, uint32_t(img.V.size())));
  f.Put(img.V);
  return f.V;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed write.
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    throw std::runtime_error("cannot write " + path);
}

} // namespace art
