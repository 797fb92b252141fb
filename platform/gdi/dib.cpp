// Device-independent pictures: header checks, run-length decoding (bounds-checked) and drawing
// them onto a context with a raster operation. A picture is converted to the framebuffer's pixels
// once for the colours it is drawn with and drawn from that copy, row by row, afterwards.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cstring>
#include <list>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <unordered_map>
#include <unordered_set>

namespace plat {
namespace {

constexpr long long MaxPixels = 64LL * 1024 * 1024;
constexpr int MaxSide = 32767;

uint64_t HashBytes(const uint8_t* p, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    h = (h ^ v) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

// Pictures converted to framebuffer pixels, most recently drawn first. The key is all the
// pixels depend on: the bits' address, the header, the colour table as given and how it is
// read, and the palette where it matters (palette indices, or a palette display that fits true
// colours to it); a new palette, a remapped colour table or another display mode makes a new
// conversion. Bits nobody pinned are also keyed by a hash of their bytes, so a buffer freed and
// reused for another picture never answers with stale pixels.
struct Conversion {
  const void* Bits;
  BITMAPINFOHEADER Header;
  uint64_t Hash; // 0 for pinned bits
  UINT Usage;
  bool Palette; // a palette display
  std::vector<uint8_t> Table;
  std::vector<PALETTEENTRY> Entries; // only where the palette matters
  uint64_t EntriesSerial;            // the palette they were last found equal to; 0 for none
  std::vector<uint32_t> Pixels;      // Width x Height, rows in stored order
  // Tells this conversion from every other one made in this run.
  uint64_t Serial = NextSerial();
  // Drawn as the picture over a mask (the conversion numbered MaskSerial): the columns
  // [BoxLeft, BoxRight) of the stored rows [BoxTop, BoxBottom) hold every pixel where the pair
  // changes what is under it.
  uint64_t MaskSerial = 0;
  int BoxLeft = 0, BoxTop = 0, BoxRight = 0, BoxBottom = 0;

  static uint64_t NextSerial() {
    static uint64_t last = 0;
    return ++last;
  }
};
std::list<Conversion>& Conversions() {
  static std::list<Conversion> conversions;
  return conversions;
}
constexpr size_t MostConversions = 24;

// Large pictures of colour numbers that are drawn directly (see DrawnDirectly) but whose bits
// are not plain 8-bit rows (run-length coded, or 1 or 4 bits a pixel): their colour numbers
// decoded once, a byte a pixel in stored row order, keyed as the conversions are.
struct Decoded {
  const void* Bits;
  BITMAPINFOHEADER Header;
  uint64_t Hash; // 0 for pinned bits
  std::vector<uint8_t> Numbers;
};
std::list<Decoded>& DecodedPictures() {
  static std::list<Decoded> decoded;
  return decoded;
}
constexpr size_t MostDecoded = 4;
constexpr size_t MostConvertedPixels = size_t(8) << 20; // 32 MB

// Pinned bits with how many pictures pinned them: two pictures of one resource read the same
// bits.
std::unordered_map<const void*, int>& Pinned() {
  static std::unordered_map<const void*, int> pinned;
  return pinned;
}

bool SameEntries(const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

void Put(uint8_t* out, int width, int height, int x, int y, uint8_t v) {
  if (x >= 0 && x < width && y >= 0 && y < height) out[static_cast<size_t>(y) * width + x] = v;
}

} // namespace

bool DibFormatOf(const BITMAPINFOHEADER& h, DibFormat& f) {
  if (h.biSize < 40 || h.biWidth <= 0 || h.biWidth > MaxSide || h.biHeight == 0 ||
      h.biHeight < -MaxSide || h.biHeight > MaxSide || h.biPlanes != 1)
    return false;
  f.Width = h.biWidth;
  f.Height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  f.BottomUp = h.biHeight > 0;
  if (static_cast<long long>(f.Width) * f.Height > MaxPixels) return false;
  f.Bpp = h.biBitCount;
  if (f.Bpp != 1 && f.Bpp != 4 && f.Bpp != 8 && f.Bpp != 24 && f.Bpp != 32) return false;
  f.Compression = h.biCompression;
  if (f.Compression == BI_RLE8) {
    if (f.Bpp != 8 || !f.BottomUp) return false;
  } else if (f.Compression == BI_RLE4) {
    if (f.Bpp != 4 || !f.BottomUp) return false;
  } else if (f.Compression != BI_RGB) {
    return false;
  }
  if (f.Indexed()) {
    const DWORD most = 1u << f.Bpp;
    if (h.biClrUsed > most) return false;
    f.Colours = h.biClrUsed ? static_cast<int>(h.biClrUsed) : static_cast<int>(most);
  } else {
    if (h.biClrUsed > 256) return false;
    f.Colours = static_cast<int>(h.biClrUsed);
  }
  f.Stride = ((static_cast<size_t>(f.Width) * f.Bpp + 31) / 32) * 4;
  if (f.Compression == BI_RGB) {
    f.BitsSize = f.Stride * f.Height;
  } else {
    if (h.biSizeImage == 0) return false;
    f.BitsSize = h.biSizeImage;
  }
  return true;
}

namespace {

// Walks run-length data of 8-bit colour numbers: run(at, value, k) sets k pixels from offset
// at (row-major, rows in stored order) to one value, literal(at, values, k) copies k of them,
// and stop(at) says that the pixels written in a row end at offset at and the data moves on
// without writing them (a line's end, a move, the picture's end or the end of the data).
// x and y only ever grow and each step starts on a row of the picture, so a run or a literal
// comes in one piece: its part left of the picture's right edge.
template <class Run, class Literal, class Stop>
void WalkRle8(const uint8_t* d, size_t n, int width, int height, Run run, Literal literal,
              Stop stop) {
  int x = 0, y = 0;
  size_t p = 0;
  while (p + 1 < n && y < height) {
    const uint8_t count = d[p], value = d[p + 1];
    p += 2;
    const size_t row = static_cast<size_t>(y) * width;
    if (count) { // a run of one colour
      if (x < width) {
        const int k = std::min<int>(count, width - x);
        run(row + x, value, static_cast<size_t>(k));
        x += k;
      }
      continue;
    }
    if (value > 2) { // literal colours, padded to a whole word
      const size_t k = value;
      if (p + k > n) break; // cut short: stop rather than read what is not there
      if (x < width) literal(row + x, d + p, std::min(k, static_cast<size_t>(width - x)));
      x += static_cast<int>(k);
      p += (k + 1) & ~size_t(1);
      continue;
    }
    stop(row + static_cast<size_t>(std::min(x, width)));
    if (value == 0) { // end of line
      x = 0;
      ++y;
    } else if (value == 1) { // end of picture
      return;
    } else { // move right and up
      if (p + 1 >= n) return;
      x += d[p];
      y += d[p + 1];
      p += 2;
    }
  }
  if (y < height) stop(static_cast<size_t>(y) * width + static_cast<size_t>(std::min(x, width)));
}

} // namespace

// The board's table is decoded at each start, and most of its runs and literals are a few
// pixels long: a call to set or copy each costs more than the pixels. Those of up to 16 are
// stored as 16 bytes at once where the picture has room; the bytes stored past one's end are
// written again by what follows it, or put back to 0 where the data moves on without them.
void DecodeRle8(const uint8_t* d, size_t n, int width, int height, uint8_t* out) {
  constexpr size_t Wide = 16;
  const size_t size = static_cast<size_t>(width) * height;
  const uint8_t* end = d + n;
  size_t ahead = 0; // stored up to here, past where the pixels are written
  WalkRle8(
      d, n, width, height,
      [&](size_t at, uint8_t value, size_t k) {
        if (k <= Wide && at + Wide <= size) {
          uint8_t v[Wide];
          std::memset(v, value, Wide);
          std::memcpy(out + at, v, Wide);
          ahead = std::max(ahead, at + Wide);
        } else {
          std::memset(out + at, value, k);
        }
      },
      [&](size_t at, const uint8_t* values, size_t k) {
        if (k <= Wide && at + Wide <= size && static_cast<size_t>(end - values) >= Wide) {
          std::memcpy(out + at, values, Wide);
          ahead = std::max(ahead, at + Wide);
        } else {
          std::memcpy(out + at, values, k);
        }
      },
      [&](size_t at) {
        if (ahead > at) std::memset(out + at, 0, ahead - at);
        ahead = 0;
      });
}

void DecodeRle4(const uint8_t* d, size_t n, int width, int height, uint8_t* out) {
  int x = 0, y = 0;
  size_t p = 0;
  while (p + 1 < n && y < height) {
    const uint8_t count = d[p], value = d[p + 1];
    p += 2;
    if (count) {
      for (int i = 0; i < count && x < width; ++i)
        Put(out, width, height, x++, y, i % 2 ? value & 0x0F : value >> 4);
      continue;
    }
    switch (value) {
    case 0:
      x = 0;
      ++y;
      break;
    case 1: return;
    case 2:
      if (p + 1 >= n) return;
      x += d[p];
      y += d[p + 1];
      p += 2;
      break;
    default: {
      const size_t run = value, bytes = (run + 1) / 2;
      if (p + bytes > n) return;
      for (size_t i = 0; i < run; ++i, ++x) {
        const uint8_t b = d[p + i / 2];
        if (x < width) Put(out, width, height, x, y, i % 2 ? b & 0x0F : b >> 4);
      }
      p += (bytes + 1) & ~size_t(1);
      break;
    }
    }
  }
}

std::vector<uint8_t> DibIndices(const DibFormat& f, const void* bits) {
  const auto* b = static_cast<const uint8_t*>(bits);
  std::vector<uint8_t> rows(static_cast<size_t>(f.Width) * f.Height, 0);
  uint8_t* out = rows.data();
  if (f.Compression == BI_RLE8) {
    DecodeRle8(b, f.BitsSize, f.Width, f.Height, out);
  } else if (f.Compression == BI_RLE4) {
    DecodeRle4(b, f.BitsSize, f.Width, f.Height, out);
  } else {
    for (int y = 0; y < f.Height; ++y) {
      const uint8_t* in = b + static_cast<size_t>(y) * f.Stride;
      uint8_t* o = out + static_cast<size_t>(y) * f.Width;
      switch (f.Bpp) {
      case 1:
        for (int x = 0; x < f.Width; ++x) o[x] = (in[x / 8] >> (7 - x % 8)) & 1;
        break;
      case 4:
        for (int x = 0; x < f.Width; ++x) o[x] = x % 2 ? in[x / 2] & 0x0F : in[x / 2] >> 4;
        break;
      default: std::memcpy(o, in, static_cast<size_t>(f.Width)); break;
      }
    }
  }
  return rows;
}

namespace {

// Eight pixels at a time, the last eight of a row overlapping the ones before where the width
// is no multiple of eight: each pixel's result depends on its own pixels only (the destination's
// and one from each of the N sources), so the overlap is written twice with the same values, and
// rows of a die (50) or the cup (100) have no scalar tail. Rows narrower than eight go one pixel
// at a time.
using Pixels8 = uint32_t __attribute__((vector_size(32)));
template <int N, class Op>
inline void IdempotentRows(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* const (&sources)[N],
                           const ptrdiff_t (&strides)[N], int w, int h, Op op) {
  const uint32_t* src[N];
  for (int k = 0; k < N; ++k) src[k] = sources[k];
  auto load = [](Pixels8& v, const uint32_t* p) { std::memcpy(&v, p, sizeof v); };
  for (int j = 0; j < h; ++j, dst += dstStride) {
    if (w < 8) {
      for (int i = 0; i < w; ++i) {
        Pixels8 d{dst[i]}, s[N]{};
        for (int k = 0; k < N; ++k) s[k] = Pixels8{src[k][i]};
        op(d, s);
        dst[i] = d[0];
      }
    } else {
      // The last eight are worked out before anything of the row is stored, so that no load
      // waits on an overlapping store.
      const bool tail = w % 8 != 0;
      Pixels8 last, lastSrc[N];
      if (tail) {
        load(last, dst + w - 8);
        for (int k = 0; k < N; ++k) load(lastSrc[k], src[k] + w - 8);
        op(last, lastSrc);
      }
      for (int i = 0; i + 8 <= w; i += 8) {
        Pixels8 d, s[N]{};
        load(d, dst + i);
        for (int k = 0; k < N; ++k) load(s[k], src[k] + i);
        op(d, s);
        std::memcpy(dst + i, &d, sizeof d);
      }
      if (tail) std::memcpy(dst + w - 8, &last, sizeof last);
    }
    for (int k = 0; k < N; ++k) src[k] += strides[k];
  }
}

} // namespace

// The table is drawn from its colour numbers, a look-up per pixel. The wider vector unit
// looks up eight at once; elsewhere it goes one by one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) &&                  \
    !defined(__SANITIZE_THREAD__)
namespace {
__attribute__((target("avx2"))) void LookUpRowWide(uint32_t* out, const uint8_t* in,
                                                   const uint32_t* lut, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i numbers;
    std::memcpy(&numbers, in + i, 8);
    const __m256i colours =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(lut), _mm256_cvtepu8_epi32(numbers), 4);
    std::memcpy(out + i, &colours, sizeof colours);
  }
  for (; i < n; ++i) out[i] = lut[in[i]];
}
void LookUpRow(uint32_t* out, const uint8_t* in, const uint32_t* lut, int n) {
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return LookUpRowWide(out, in, lut, n);
  for (int i = 0; i < n; ++i) out[i] = lut[in[i]];
}
} // namespace
#else
namespace {
void LookUpRow(uint32_t* out, const uint8_t* in, const uint32_t* lut, int n) {
  for (int i = 0; i < n; ++i) out[i] = lut[in[i]];
}
} // namespace
#endif

// Most of a game's drawing is these loops over the dice and the cup (a mask and-ed, then the
// picture or-ed) and the save-under copies: on x86-64 they also come in a version for the wider
// vector unit, chosen once when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) &&                  \
    !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void BlendRect(Rop rop, bool mono, uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
               ptrdiff_t srcStride, int w, int h) {
  const size_t n = static_cast<size_t>(w);
  auto rows = [&](auto op) {
    for (int j = 0; j < h; ++j, dst += dstStride, src += srcStride) op(dst, src);
  };
  if (mono) {
    rows([&](uint32_t* d, const uint32_t* s) {
      for (size_t i = 0; i < n; ++i) d[i] = ToMono(ApplyRop(rop, d[i], s[i]));
    });
    return;
  }
  switch (rop) {
  case Rop::Copy:
    // The C library's copy, chosen for this processor, beats the loop of eight at these widths
    // (a 50-pixel row of a die: 200 bytes) by a quarter.
    rows([&](uint32_t* d, const uint32_t* s) { std::memcpy(d, s, n * sizeof *d); });
    break;
  case Rop::And:
    IdempotentRows<1>(dst, dstStride, {src}, {srcStride}, w, h,
                      [](Pixels8& d, const Pixels8(&s)[1]) { d &= s[0]; });
    break;
  case Rop::Paint:
    IdempotentRows<1>(dst, dstStride, {src}, {srcStride}, w, h,
                      [](Pixels8& d, const Pixels8(&s)[1]) { d |= s[0]; });
    break;
  case Rop::Invert:
    rows([&](uint32_t* d, const uint32_t* s) {
      for (size_t i = 0; i < n; ++i) d[i] = (d[i] ^ s[i]) & 0xFFFFFFu;
    });
    break;
  default:
    rows([&](uint32_t* d, const uint32_t* s) {
      for (size_t i = 0; i < n; ++i) d[i] = ApplyRop(rop, d[i], s[i]);
    });
    break;
  }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) &&                  \
    !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void MaskThenPaintRect(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* mask,
                       ptrdiff_t maskStride, const uint32_t* picture, ptrdiff_t pictureStride,
                       int w, int h) {
  IdempotentRows<2>(dst, dstStride, {mask, picture}, {maskStride, pictureStride}, w, h,
                    [](Pixels8& d, const Pixels8(&s)[2]) { d = (d & s[0]) | s[1]; });
}

// The mask held back (see FinishPendingMask): where it goes and what it is and-ed with.
namespace {
struct HeldMask {
  bool Deciding = false; // a drawing of a picture is finding out whether it pairs with the mask
  uint32_t* Dst = nullptr;
  ptrdiff_t DstStride = 0;
  const uint32_t* Src = nullptr; // the mask's conversion, which stays until the mask is done
  ptrdiff_t SrcStride = 0;
  int W = 0, H = 0;
  const Conversion* Of = nullptr; // that conversion
};
HeldMask& Held() {
  static HeldMask held;
  return held;
}
// Ands the mask held back into place now, whoever holds it.
void ApplyHeldMask() {
  if (!MaskPending) return;
  MaskPending = false;
  const HeldMask& m = Held();
  BlendRect(Rop::And, false, m.Dst, m.DstStride, m.Src, m.SrcStride, m.W, m.H);
}
} // namespace

bool MaskPending = false;

void FinishPendingMask() {
  if (!Held().Deciding) ApplyHeldMask();
}

void PinDibBits(const void* bits) {
  if (bits) ++Pinned()[bits];
}

void UnpinDibBits(const void* bits) {
  if (!bits) return;
  auto it = Pinned().find(bits);
  if (it == Pinned().end() || --it->second > 0) return;
  Pinned().erase(it);
  ApplyHeldMask(); // it may be and-ing with a conversion about to go
  Conversions().remove_if([bits](const Conversion& c) { return c.Bits == bits; });
  DecodedPictures().remove_if([bits](const Decoded& d) { return d.Bits == bits; });
}

namespace {

// What a true colour becomes on this display.
uint32_t FitColour(bool palette, const std::vector<PALETTEENTRY>& entries, uint32_t p) {
  return palette ? PixelOf(entries[NearestIndex(entries, p)]) : p;
}

// The colour of each colour number of an indexed picture, from its table as RGB entries or as
// palette indices; numbers past the table are black.
void ColourNumbers(const BITMAPINFO* info, const DibFormat& f, UINT usage, bool palette,
                   const std::vector<PALETTEENTRY>& entries, uint32_t (&lut)[256]) {
  const auto* table = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
  std::fill(std::begin(lut), std::end(lut), 0u);
  for (int k = 0; k < f.Colours; ++k) {
    if (usage == DIB_PAL_COLORS) {
      WORD i;
      std::memcpy(&i, table + 2 * k, 2);
      lut[k] = i < entries.size() ? PixelOf(entries[i]) : 0;
    } else {
      const uint8_t* q = table + 4 * k;
      lut[k] = FitColour(palette, entries, uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
    }
  }
}

// A large picture of colour numbers (the table the board is drawn on) is not kept converted
// to pixels: the copy would hold four bytes for each of its pixels for as long as the program
// runs. Its colour numbers are looked up in its colour table as its rows are drawn instead,
// which costs about what finding a converted copy by its key does.
constexpr long long LeastPixelsDrawnDirectly = 256 * 256;
bool DrawnDirectly(const DibFormat& f) {
  return f.Indexed() && static_cast<long long>(f.Width) * f.Height >= LeastPixelsDrawnDirectly;
}

// The part of a cached picture's key that stands for its bits: 0 while they are pinned, else a
// hash of their bytes. An entry keyed 0 is only ever found for bits that are still pinned
// (unpinning forgets it), so a match on it needs neither the pinned set nor the hash; both are
// worked out at the first entry that needs them.
class KeyHash {
public:
  KeyHash(const DibFormat& f, const void* bits) : Format(f), Bits(bits) {}
  uint64_t Hash() {
    if (!Known) {
      Value =
          Pinned().count(Bits) ? 0 : HashBytes(static_cast<const uint8_t*>(Bits), Format.BitsSize);
      Known = true;
    }
    return Value;
  }

private:
  const DibFormat& Format;
  const void* Bits;
  bool Known = false;
  uint64_t Value = 0;
};

// The colour numbers of a picture drawn directly, in stored row order `stride` bytes apart: its
// own bits when they are plain 8-bit rows, else decoded once and kept.
const uint8_t* NumberRows(const DibFormat& f, const BITMAPINFOHEADER& header, const void* bits,
                          size_t& stride) {
  if (f.Bpp == 8 && f.Compression == BI_RGB) {
    stride = f.Stride;
    return static_cast<const uint8_t*>(bits);
  }
  stride = static_cast<size_t>(f.Width);
  KeyHash key(f, bits);
  auto& all = DecodedPictures();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->Bits != bits || (it->Hash != 0 && it->Hash != key.Hash()) ||
        std::memcmp(&it->Header, &header, sizeof header) != 0)
      continue;
    if (it != all.begin()) all.splice(all.begin(), all, it);
    return all.front().Numbers.data();
  }
  all.push_front(Decoded{bits, header, key.Hash(), DibIndices(f, bits)});
  while (all.size() > MostDecoded) all.pop_back();
  return all.front().Numbers.data();
}

// The picture's pixels with its colours on this context: from the last conversion that
// matches, or converted now.
Conversion& ConvertedPixels(const BITMAPINFO* info, const DibFormat& f, const void* bits,
                            UINT usage, bool palette, const PaletteObject& selected) {
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const std::vector<PALETTEENTRY>& entries = selected.Entries;
  KeyHash key(f, bits);
  const auto* table = reinterpret_cast<const uint8_t*>(info) + header.biSize;
  const size_t tableBytes =
      f.Indexed() ? static_cast<size_t>(f.Colours) * (usage == DIB_PAL_COLORS ? 2 : 4) : 0;
  if (!f.Indexed()) usage = DIB_RGB_COLORS; // a deep picture has no colour numbers to read
  const bool byPalette = palette || (f.Indexed() && usage == DIB_PAL_COLORS);
  static const std::vector<PALETTEENTRY> none;
  const std::vector<PALETTEENTRY>& used = byPalette ? entries : none;
  const uint64_t serial = byPalette ? selected.Serial : 0;
  auto& all = Conversions();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->Bits != bits || it->Usage != usage || it->Palette != palette ||
        std::memcmp(&it->Header, &header, sizeof header) != 0 || it->Table.size() != tableBytes ||
        (tableBytes && std::memcmp(it->Table.data(), table, tableBytes) != 0) ||
        (it->Hash != 0 && it->Hash != key.Hash()) ||
        (it->EntriesSerial != serial && !SameEntries(it->Entries, used)))
      continue;
    it->EntriesSerial = serial; // the same entries: the next look needs no comparison
    if (it != all.begin()) all.splice(all.begin(), all, it);
    return all.front();
  }

  ApplyHeldMask(); // making room may let the held mask's conversion go
  Conversion c{bits, header, key.Hash(), usage, palette, {table, table + tableBytes},
               used, serial, {}};
  const size_t count = static_cast<size_t>(f.Width) * f.Height;
  // What a true colour becomes on this display.
  auto fit = [&](uint32_t p) { return FitColour(palette, entries, p); };
  if (f.Indexed()) {
    uint32_t lut[256];
    ColourNumbers(info, f, usage, palette, entries, lut);
    if (f.Compression == BI_RLE8) {
      // Straight into the pixels, the ones the data does not reach in colour 0.
      c.Pixels.assign(count, lut[0]);
      uint32_t* out = c.Pixels.data();
      WalkRle8(
          static_cast<const uint8_t*>(bits), f.BitsSize, f.Width, f.Height,
          [&](size_t at, uint8_t value, size_t k) { std::fill_n(out + at, k, lut[value]); },
          [&](size_t at, const uint8_t* values, size_t k) {
            for (size_t i = 0; i < k; ++i) out[at + i] = lut[values[i]];
          },
          [](size_t) {});
    } else {
      const std::vector<uint8_t> indices = DibIndices(f, bits);
      c.Pixels.resize(count);
      for (size_t i = 0; i < indices.size(); ++i) c.Pixels[i] = lut[indices[i]];
    }
  } else {
    c.Pixels.resize(count);
    const auto* raw = static_cast<const uint8_t*>(bits);
    std::unordered_map<uint32_t, uint32_t> fits;
    for (int y = 0; y < f.Height; ++y) {
      uint32_t* out = &c.Pixels[static_cast<size_t>(y) * f.Width];
      for (int x = 0; x < f.Width; ++x) {
        uint32_t p = DirectPixel(f, raw, x, y);
        if (palette) {
          auto found = fits.find(p);
          p = found != fits.end() ? found->second : (fits[p] = fit(p));
        }
        out[x] = p;
      }
    }
  }
  all.push_front(std::move(c));
  // Older conversions go first; the one just made stays whatever its size.
  size_t pixels = 0;
  for (const Conversion& k : all) pixels += k.Pixels.size();
  while (all.size() > 1 && (all.size() > MostConversions || pixels > MostConvertedPixels)) {
    pixels -= all.back().Pixels.size();
    all.pop_back();
  }
  return all.front();
}

// Works out the box of the picture where it changes anything drawn over the mask: everywhere
// else the mask is white and the picture black, which leaves the pixels under them as they are.
// Once for each pair; both are width pixels wide and as high.
void FindChangingBox(Conversion& picture, const Conversion& mask, int width) {
  if (picture.MaskSerial == mask.Serial) return;
  const int rows = static_cast<int>(picture.Pixels.size() / static_cast<size_t>(width));
  int left = width, top = rows, right = 0, bottom = 0;
  for (int y = 0; y < rows; ++y) {
    const uint32_t* m = mask.Pixels.data() + static_cast<size_t>(y) * width;
    const uint32_t* p = picture.Pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (m[x] == 0xFFFFFFu && p[x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = y + 1;
    }
  }
  if (left >= right) left = top = right = bottom = 0;
  picture.BoxLeft = left, picture.BoxTop = top, picture.BoxRight = right;
  picture.BoxBottom = bottom;
  picture.MaskSerial = mask.Serial;
}

} // namespace

namespace {

int DrawDib(HDC dc, int dstX, int dstY, int dstW, int dstH, int srcX, int srcY, int srcW, int srcH,
            const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  // A mask held back stays so until this drawing knows whether it is the picture that pairs
  // with it; it draws nothing before the mask is done.
  struct Hold {
    Hold() { Held().Deciding = true; }
    ~Hold() { Held().Deciding = false; }
  } hold;
  if (!IsLiveDc(dc) || !info) return 0;
  DibFormat f;
  if (!DibFormatOf(info->bmiHeader, f)) return 0;
  const Rop r = RopOf(rop);
  if (r == Rop::Unknown) return 0;
  const bool needsSource = r != Rop::Black && r != Rop::White;
  if (needsSource && !bits) return 0;
  if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return 0;
  Framebuffer* fb = Surface(dc);
  if (!fb) return srcH; // the screen context draws nowhere

  const bool palette = DisplayStaticColours() > 0;
  const PaletteObject& selected = SelectedPalette(dc);
  const auto& entries = selected.Entries;

  // Destination rectangle clipped to the surface; source pixels outside the picture are skipped.
  const int dx0 = std::max(0, -dstX), dx1 = std::min(dstW, fb->Width - dstX);
  const int dy0 = std::max(0, -dstY), dy1 = std::min(dstH, fb->Height - dstY);
  if (dx0 >= dx1 || dy0 >= dy1) return srcH;

  // The source: a converted copy of the whole picture, or for a picture drawn directly the
  // columns [c0, c1) of one stored row at a time, looked up into `row`.
  const bool direct = needsSource && DrawnDirectly(f);
  Conversion* converted =
      needsSource && !direct ? &ConvertedPixels(info, f, bits, usage, palette, selected) : nullptr;
  const std::vector<uint32_t>* pixels = converted ? &converted->Pixels : nullptr;
  uint32_t lut[256];
  std::vector<uint32_t> row;
  const uint8_t* numbers = nullptr;
  size_t numberStride = 0;
  if (direct) {
    ColourNumbers(info, f, usage, palette, entries, lut);
    numbers = NumberRows(f, info->bmiHeader, bits, numberStride);
    row.resize(static_cast<size_t>(f.Width));
  }
  auto source = [&](long long stored, long long c0, long long c1) -> const uint32_t* {
    if (pixels) return pixels->data() + static_cast<size_t>(stored) * f.Width;
    if (!direct) return nullptr;
    const uint8_t* in = numbers + static_cast<size_t>(stored) * numberStride;
    LookUpRow(row.data() + c0, in + c0, lut, static_cast<int>(c1 - c0));
    return row.data();
  };

  // Unstretched, the columns with a source pixel are one run; stretched, each picks its own.
  const bool unstretched = srcW == dstW;
  const long long run0 =
      unstretched ? std::max<long long>(dx0, -static_cast<long long>(srcX)) : dx0;
  const long long run1 =
      unstretched ? std::min<long long>(dx1, static_cast<long long>(f.Width) - srcX) : dx1;
  std::vector<int> column;
  if (!unstretched) {
    column.resize(static_cast<size_t>(dx1 - dx0));
    for (int dx = dx0; dx < dx1; ++dx) {
      long long sx = srcX + static_cast<long long>(dx) * srcW / dstW;
      column[dx - dx0] = sx >= 0 && sx < f.Width ? static_cast<int>(sx) : -1;
    }
  }
  const bool mono = SurfaceIsMono(dc);

  // Source rows follow the destination's in order, so the rows drawn are one run too.
  int first = -1, last = -1;
  if (unstretched && srcH == dstH) {
    // Row dy shows stored row srcY + srcH - 1 - dy (bottom-up) or srcY + dy: keep those inside.
    const long long base = f.BottomUp ? static_cast<long long>(srcY) + srcH - 1 : srcY;
    const int step = f.BottomUp ? -1 : 1;
    long long lo = dy0, hi = dy1; // dy in [lo, hi) with 0 <= base + step * dy < Height
    if (step > 0) {
      lo = std::max<long long>(lo, -base);
      hi = std::min<long long>(hi, f.Height - base);
    } else {
      lo = std::max<long long>(lo, base - f.Height + 1);
      hi = std::min<long long>(hi, base + 1);
    }
    const int n = static_cast<int>(run1 - run0);
    if (lo < hi && n > 0) {
      uint32_t* out = fb->Pixels.data() + static_cast<size_t>(dstY + lo) * fb->Width + dstX + run0;
      const int rows = static_cast<int>(hi - lo);
      HeldMask& held = Held();
      if (pixels) {
        const uint32_t* in =
            pixels->data() + static_cast<size_t>(base + step * lo) * f.Width + srcX + run0;
        const ptrdiff_t inStride = step * static_cast<ptrdiff_t>(f.Width);
        if (MaskPending && r == Rop::Paint && !mono && held.Dst == out &&
            held.DstStride == fb->Width && held.W == n && held.H == rows) {
          MaskPending = false;
          // A mask of the picture's own size, read from the same place: only the box where
          // the pair changes anything is drawn.
          const Conversion* mask = held.Of;
          int i0 = 0, i1 = n, j0 = 0, j1 = rows;
          if (mask && inStride == held.SrcStride && mask->Pixels.size() == pixels->size() &&
              mask->Header.biWidth == converted->Header.biWidth &&
              held.Src - mask->Pixels.data() == in - pixels->data()) {
            FindChangingBox(*converted, *mask, f.Width);
            const long long c0 = srcX + run0, s0 = base + step * lo; // the first column and row
            i0 = static_cast<int>(std::clamp<long long>(converted->BoxLeft - c0, 0, n));
            i1 = static_cast<int>(std::clamp<long long>(converted->BoxRight - c0, i0, n));
            const long long first =
                step > 0 ? converted->BoxTop - s0 : s0 - converted->BoxBottom + 1;
            const long long end = step > 0 ? converted->BoxBottom - s0 : s0 - converted->BoxTop + 1;
            j0 = static_cast<int>(std::clamp<long long>(first, 0, rows));
            j1 = static_cast<int>(std::clamp<long long>(end, j0, rows));
          }
          if (i0 < i1 && j0 < j1) {
            const ptrdiff_t skip = j0 * inStride + i0;
            MaskThenPaintRect(out + static_cast<ptrdiff_t>(j0) * fb->Width + i0, fb->Width,
                              held.Src + skip, held.SrcStride, in + skip, inStride, i1 - i0,
                              j1 - j0);
          }
        } else {
          ApplyHeldMask();
          if (r == Rop::And && !mono) {
            held =
                HeldMask{true, out, fb->Width, in, inStride, n, rows, converted}; // still deciding
            MaskPending = true;
          } else {
            BlendRect(r, mono, out, fb->Width, in, inStride, n, rows);
          }
        }
      } else {
        ApplyHeldMask();
        if (direct && r == Rop::Copy && !mono) {
          // The common case, the table copied onto the board: looked up straight into place.
          for (long long dy = lo; dy < hi; ++dy, out += fb->Width) {
            const uint8_t* in =
                numbers + static_cast<size_t>(base + step * dy) * numberStride + srcX + run0;
            LookUpRow(out, in, lut, n);
          }
        } else if (direct) {
          for (long long dy = lo; dy < hi; ++dy, out += fb->Width)
            BlendRow(r, mono, out, source(base + step * dy, srcX + run0, srcX + run1) + srcX + run0,
                     n);
        } else {
          for (long long dy = lo; dy < hi; ++dy, out += fb->Width) FillRow(r, out, n);
        }
      }
    }
    if (lo < hi)
      NoteChanged(dc, dstX + dx0, dstY + static_cast<int>(lo), dstX + dx1,
                  dstY + static_cast<int>(hi));
    return srcH;
  }
  ApplyHeldMask();
  for (int dy = dy0; dy < dy1; ++dy) {
    const long long sr = srcH == dstH ? dy : static_cast<long long>(dy) * srcH / dstH;
    const long long stored = f.BottomUp ? srcY + srcH - 1 - sr : srcY + sr;
    if (stored < 0 || stored >= f.Height) continue;
    if (first < 0) first = dy;
    last = dy;
    uint32_t* out = fb->Pixels.data() + static_cast<size_t>(dstY + dy) * fb->Width;
    const uint32_t* in =
        unstretched ? source(stored, srcX + run0, srcX + run1) : source(stored, 0, f.Width);
    if (unstretched) {
      const int n = static_cast<int>(run1 - run0);
      if (n > 0 && in)
        BlendRow(r, mono, out + dstX + run0, in + srcX + run0, n);
      else if (n > 0)
        FillRow(r, out + dstX + run0, n);
    } else {
      for (int dx = dx0; dx < dx1; ++dx) {
        const int sx = column[dx - dx0];
        if (sx < 0) continue;
        const uint32_t v = ApplyRop(r, out[dstX + dx], in ? in[sx] : 0);
        out[dstX + dx] = mono ? ToMono(v) : v;
      }
    }
  }
  if (first >= 0) NoteChanged(dc, dstX + dx0, dstY + first, dstX + dx1, dstY + last + 1);
  return srcH;
}

} // namespace
} // namespace plat

using namespace plat;

int StretchDIBits(HDC dc, int dstX, int dstY, int dstWidth, int dstHeight, int srcX, int srcY,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  return DrawDib(dc, dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight, bits, info,
                 usage, rop);
}

int SetDIBitsToDevice(HDC dc, int dstX, int dstY, int width, int height, int srcX, int srcY,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  if (!info) return 0;
  DibFormat f;
  if (!DibFormatOf(info->bmiHeader, f)) return 0;
  if (f.Compression != BI_RGB || (startScan == 0 && scanLines >= static_cast<UINT>(f.Height)))
    return DrawDib(dc, dstX, dstY, width, height, srcX, srcY, width, height, bits, info, usage,
                   SRCCOPY)
               ? static_cast<int>(scanLines)
               : 0;
  // The bits hold only the scan lines from startScan on: draw them as a picture of their own.
  if (startScan >= static_cast<UINT>(f.Height) || scanLines == 0) return 0;
  const UINT lines = std::min<UINT>(scanLines, static_cast<UINT>(f.Height) - startScan);
  const size_t tableBytes = static_cast<size_t>(f.Colours) * (usage == DIB_PAL_COLORS ? 2 : 4);
  std::vector<uint8_t> part(info->bmiHeader.biSize + tableBytes);
  std::memcpy(part.data(), info, part.size());
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(part.data());
  header->biHeight = f.BottomUp ? static_cast<LONG>(lines) : -static_cast<LONG>(lines);
  header->biSizeImage = 0;
  // Source rows count from the first stored row, which the partial picture starts at.
  const int y = srcY - static_cast<int>(startScan);
  return DrawDib(dc, dstX, dstY, width, height, srcX, y, width, height, bits,
                 reinterpret_cast<const BITMAPINFO*>(part.data()), usage, SRCCOPY)
             ? static_cast<int>(lines)
             : 0;
}
