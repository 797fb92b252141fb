// Device-independent pictures: header checks, run-length decoding (bounds-checked, cached) and
// drawing them onto a context with a raster operation.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <unordered_map>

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

// Decoded index rows of recently drawn pictures. The key holds the bits' address, the header
// and a hash of the bits, so a buffer that is freed and reused for another picture never
// answers with stale pixels.
struct CacheEntry {
  const void* Bits;
  BITMAPINFOHEADER Header;
  uint64_t Hash;
  std::shared_ptr<const std::vector<uint8_t>> Indices;
};
std::list<CacheEntry>& Cache() {
  static std::list<CacheEntry> cache;
  return cache;
}
constexpr size_t CacheSize = 24;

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

void DecodeRle8(const uint8_t* d, size_t n, int width, int height, uint8_t* out) {
  int x = 0, y = 0;
  size_t p = 0;
  while (p + 1 < n && y < height) {
    const uint8_t count = d[p], value = d[p + 1];
    p += 2;
    if (count) { // a run of one colour
      for (int i = 0; i < count && x < width; ++i) Put(out, width, height, x++, y, value);
      continue;
    }
    switch (value) {
    case 0: // end of line
      x = 0;
      ++y;
      break;
    case 1: // end of picture
      return;
    case 2: // move right and up
      if (p + 1 >= n) return;
      x += d[p];
      y += d[p + 1];
      p += 2;
      break;
    default: { // literal colours, padded to a whole word
      const size_t run = value;
      if (p + run > n) return; // cut short: stop rather than read what is not there
      for (size_t i = 0; i < run; ++i, ++x)
        if (x < width) Put(out, width, height, x, y, d[p + i]);
      p += (run + 1) & ~size_t(1);
      break;
    }
    }
  }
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

std::shared_ptr<const std::vector<uint8_t>> DibIndices(const BITMAPINFOHEADER& header,
                                                        const DibFormat& f, const void* bits) {
  const auto* b = static_cast<const uint8_t*>(bits);
  const uint64_t hash = HashBytes(b, f.BitsSize);
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->Bits == bits && it->Hash == hash &&
        std::memcmp(&it->Header, &header, sizeof header) == 0) {
      cache.splice(cache.begin(), cache, it);
      return it->Indices;
    }
  }
  auto rows = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(f.Width) * f.Height, 0);
  uint8_t* out = rows->data();
  if (f.Compression == BI_RLE8) {
    DecodeRle8(b, f.BitsSize, f.Width, f.Height, out);
  } else if (f.Compression == BI_RLE4) {
    DecodeRle4(b, f.BitsSize, f.Width, f.Height, out);
  } else {
    for (int y = 0; y < f.Height; ++y) {
      const uint8_t* in = b + static_cast<size_t>(y) * f.Stride;
      uint8_t* o = out + static_cast<size_t>(y) * f.Width;
      for (int x = 0; x < f.Width; ++x) {
        switch (f.Bpp) {
        case 1: o[x] = (in[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: o[x] = x % 2 ? in[x / 2] & 0x0F : in[x / 2] >> 4; break;
        default: o[x] = in[x]; break;
        }
      }
    }
  }
  cache.push_front(CacheEntry{bits, header, hash, rows});
  if (cache.size() > CacheSize) cache.pop_back();
  return rows;
}

namespace {

int DrawDib(HDC dc, int dstX, int dstY, int dstW, int dstH, int srcX, int srcY, int srcW,
            int srcH, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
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
  const auto& entries = SelectedPalette(dc).Entries;
  // What a true colour becomes on this display.
  auto fit = [&](uint32_t p) { return palette ? PixelOf(entries[NearestIndex(entries, p)]) : p; };

  // The colour of each colour number, from the table as RGB entries or palette indices.
  uint32_t lut[256] = {};
  const auto* table = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
  if (f.Indexed()) {
    for (int k = 0; k < f.Colours; ++k) {
      if (usage == DIB_PAL_COLORS) {
        WORD i;
        std::memcpy(&i, table + 2 * k, 2);
        lut[k] = i < entries.size() ? PixelOf(entries[i]) : 0;
      } else {
        const uint8_t* q = table + 4 * k;
        lut[k] = fit(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
      }
    }
  }

  // Destination rectangle clipped to the surface; source pixels outside the picture are skipped.
  const int dx0 = std::max(0, -dstX), dx1 = std::min(dstW, fb->Width - dstX);
  const int dy0 = std::max(0, -dstY), dy1 = std::min(dstH, fb->Height - dstY);
  if (dx0 >= dx1 || dy0 >= dy1) return srcH;
  std::vector<int> column(static_cast<size_t>(dx1 - dx0));
  for (int dx = dx0; dx < dx1; ++dx) {
    long long sx = srcX + static_cast<long long>(dx) * srcW / dstW;
    column[dx - dx0] = sx >= 0 && sx < f.Width ? static_cast<int>(sx) : -1;
  }

  std::shared_ptr<const std::vector<uint8_t>> indices;
  if (needsSource && f.Indexed()) indices = DibIndices(info->bmiHeader, f, bits);
  const auto* raw = static_cast<const uint8_t*>(bits);
  const bool mono = SurfaceIsMono(dc);
  std::unordered_map<uint32_t, uint32_t> fitted; // deep pictures on a palette display

  int left = fb->Width, right = 0, top = fb->Height, bottom = 0;
  for (int dy = dy0; dy < dy1; ++dy) {
    const long long sr = static_cast<long long>(dy) * srcH / dstH;
    const long long stored = f.BottomUp ? srcY + srcH - 1 - sr : srcY + sr;
    if (stored < 0 || stored >= f.Height) continue;
    uint32_t* out = &fb->Pixels[static_cast<size_t>(dstY + dy) * fb->Width + dstX];
    const uint8_t* idx =
        indices ? indices->data() + static_cast<size_t>(stored) * f.Width : nullptr;
    for (int dx = dx0; dx < dx1; ++dx) {
      const int sx = column[dx - dx0];
      if (sx < 0) continue;
      uint32_t s = 0;
      if (idx) {
        s = lut[idx[sx]];
      } else if (needsSource) {
        s = DirectPixel(f, raw, sx, static_cast<int>(stored));
        if (palette) {
          auto it = fitted.find(s);
          s = it != fitted.end() ? it->second : (fitted[s] = fit(s));
        }
      }
      uint32_t v = ApplyRop(r, out[dx], s);
      out[dx] = mono ? ToMono(v) : v;
    }
    left = std::min(left, dstX + dx0);
    right = std::max(right, dstX + dx1);
    top = std::min(top, dstY + dy);
    bottom = std::max(bottom, dstY + dy + 1);
  }
  NoteChanged(dc, left, top, right, bottom);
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
                   SRCCOPY) ? static_cast<int>(scanLines) : 0;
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
