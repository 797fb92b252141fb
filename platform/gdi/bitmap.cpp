// Screen-compatible and monochrome bitmaps, copies between contexts and single pixels.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace plat {
namespace {

// Pictures larger than this are refused rather than allocated.
constexpr long long MaxPixels = 64LL * 1024 * 1024;

HBITMAP NewBitmap(int width, int height, bool mono) {
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > MaxPixels)
    return nullptr;
  auto* b = new BitmapObject;
  b->Mono = mono;
  b->Fb.Width = width;
  b->Fb.Height = height;
  b->Fb.Pixels.assign(static_cast<size_t>(width) * height, 0);
  RegisterObject(b);
  return b;
}

} // namespace

HBITMAP NewSharedBitmap(int width, int height, std::shared_ptr<std::vector<uint32_t>> pixels) {
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > MaxPixels || !pixels ||
      pixels->size() != static_cast<size_t>(width) * height)
    return nullptr;
  auto* b = new BitmapObject;
  b->Fb.Width = width;
  b->Fb.Height = height;
  b->Shared = std::move(pixels);
  RegisterObject(b);
  return b;
}

} // namespace plat

using namespace plat;

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (dc && !IsLiveDc(dc)) return nullptr;
  // Compatible with what the context holds: a memory context that still has its first
  // (monochrome) bitmap makes monochrome bitmaps, as the display system always did.
  return NewBitmap(width, height, SurfaceIsMono(dc));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  const bool mono = planes * bitsPerPixel == 1;
  HBITMAP b = NewBitmap(width, height, mono);
  if (!b || !bits) return b;
  const auto* p = static_cast<const uint8_t*>(bits);
  auto& px = b->Fb.Pixels;
  if (mono) {
    const size_t stride = ((static_cast<size_t>(width) + 15) / 16) * 2; // rows of whole words
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        px[static_cast<size_t>(y) * width + x] =
            (p[y * stride + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFu : 0u;
  } else if (bitsPerPixel == 32) {
    for (size_t i = 0; i < px.size(); ++i)
      px[i] = (uint32_t(p[i * 4 + 2]) << 16 | uint32_t(p[i * 4 + 1]) << 8 | p[i * 4]);
  } else if (bitsPerPixel == 24) {
    const size_t stride = ((static_cast<size_t>(width) * 3 + 1) / 2) * 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* q = p + y * stride + x * 3;
        px[static_cast<size_t>(y) * width + x] = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
      }
  }
  return b;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  if (!IsLiveDc(dst)) return FALSE;
  const Rop r = RopOf(rop);
  if (r == Rop::Unknown) return FALSE;
  const bool needsSource = r != Rop::Black && r != Rop::White;
  if (needsSource && !IsLiveDc(src)) return FALSE;
  Framebuffer* d = Surface(dst);
  Framebuffer* s = needsSource ? Surface(src) : nullptr;
  if (!d || (needsSource && !s)) return TRUE; // the screen context draws nowhere
  if (width <= 0 || height <= 0) return TRUE;

  // Clip to the destination and, when there is one, to the source.
  int x0 = std::max(0, -x), y0 = std::max(0, -y);
  int x1 = std::min(width, d->Width - x), y1 = std::min(height, d->Height - y);
  if (s) {
    x0 = std::max(x0, -srcX);
    y0 = std::max(y0, -srcY);
    x1 = std::min(x1, s->Width - srcX);
    y1 = std::min(y1, s->Height - srcY);
  }
  if (x0 >= x1 || y0 >= y1) return TRUE;
  const int w = x1 - x0, h = y1 - y0;

  const bool dstMono = SurfaceIsMono(dst);
  uint32_t* out = d->Pixels.data() + static_cast<size_t>(y + y0) * d->Width + x + x0;
  if (!s) {
    for (int j = 0; j < h; ++j) FillRow(r, out + static_cast<size_t>(j) * d->Width, w);
    NoteChanged(dst, x + x0, y + y0, x + x1, y + y1);
    return TRUE;
  }
  const uint32_t* in = s->Pixels.data() + static_cast<size_t>(srcY + y0) * s->Width + srcX + x0;
  size_t inStride = static_cast<size_t>(s->Width);
  const bool srcMono = SurfaceIsMono(src);
  // Rows go straight from the source, unless they change colour on the way or source and
  // destination are the same pixels: then the source rectangle is read first.
  std::unique_ptr<uint32_t[]> source;
  if (srcMono != dstMono || s == d) {
    const size_t n = static_cast<size_t>(w) * h;
    source.reset(new uint32_t[n]); // every element is written before it is read
    for (int j = 0; j < h; ++j)
      std::memcpy(&source[static_cast<size_t>(j) * w], in + static_cast<size_t>(j) * inStride,
                  sizeof(uint32_t) * w);
    if (srcMono && !dstMono) {
      // Monochrome to colour: black takes the text colour, white the background colour.
      const uint32_t fg = ResolveColour(dst, dst->State.TextColour);
      const uint32_t bg = ResolveColour(dst, dst->State.BkColour);
      for (size_t i = 0; i < n; ++i) source[i] = source[i] ? bg : fg;
    } else if (!srcMono && dstMono) {
      // Colour to monochrome: the source's background colour becomes white, all else black.
      const uint32_t bg = ResolveColour(src, src->State.BkColour);
      for (size_t i = 0; i < n; ++i) source[i] = source[i] == bg ? 0xFFFFFFu : 0u;
    }
    in = source.get();
    inStride = static_cast<size_t>(w);
  }
  BlendRect(r, dstMono, out, d->Width, in, static_cast<ptrdiff_t>(inStride), w, h);
  NoteChanged(dst, x + x0, y + y0, x + x1, y + y1);
  return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Framebuffer* f = Surface(dc);
  if (!f || x < 0 || y < 0 || x >= f->Width || y >= f->Height) return 0xFFFFFFFFu;
  return ColourOf(f->At(x, y));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  Framebuffer* f = Surface(dc);
  if (!f || x < 0 || y < 0 || x >= f->Width || y >= f->Height) return 0xFFFFFFFFu;
  uint32_t p = ResolveColour(dc, colour);
  if (SurfaceIsMono(dc)) p = ToMono(p);
  f->Pixels[static_cast<size_t>(y) * f->Width + x] = p;
  NoteChanged(dc, x, y, x + 1, y + 1);
  return ColourOf(p);
}
