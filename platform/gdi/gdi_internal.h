// The drawing layer's own objects behind the handles, shared by its source files only.
#pragma once

#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace plat {

struct Window;

struct GdiObject {
  enum class Kind { Bitmap, Pen, Brush, Font, Palette };
  explicit GdiObject(Kind kind) : ObjKind(kind) {}
  virtual ~GdiObject() = default;
  Kind ObjKind;
  bool Stock = false;  // never deleted
  int SelectCount = 0; // device contexts (and their saved states) holding it
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(Kind::Bitmap) {}
  Framebuffer Fb;
  // Bitmaps made from one picture share its pixels (Fb.Pixels empty meanwhile) until each is
  // first drawn into or read: Surface() gives it its own then. A save-under bitmap that is
  // never used costs nothing beyond the one copy.
  std::shared_ptr<std::vector<uint32_t>> Shared;
  bool Mono = false; // pixels are only ever 0x000000 or 0xFFFFFF
  DeviceContext* SelectedInto = nullptr;
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(Kind::Pen) {}
  int Style = PS_SOLID;
  int Width = 1;
  COLORREF Colour = 0;
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(Kind::Brush) {}
  bool Null = false;
  COLORREF Colour = 0;
};

struct SizedFace; // text.cpp

struct FontObject : GdiObject {
  FontObject() : GdiObject(Kind::Font) {}
  LOGFONT Logical;
  SizedFace* Face = nullptr; // resolved on first use; owned by the face cache
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(Kind::Palette) {}
  std::vector<PALETTEENTRY> Entries; // set when it is made, never changed after
  // Tells this palette from every other one made in this run, whatever address it is given, so
  // that what was converted for it is found again without comparing its entries.
  const uint64_t Serial = NextSerial();

private:
  static uint64_t NextSerial() {
    static uint64_t last = 0;
    return ++last;
  }
};

struct DcState {
  BitmapObject* Bitmap = nullptr;
  PenObject* Pen = nullptr;
  BrushObject* Brush = nullptr;
  FontObject* Font = nullptr;
  PaletteObject* Palette = nullptr;
  COLORREF TextColour = RGB(0, 0, 0);
  COLORREF BkColour = RGB(255, 255, 255);
  int BkMode = OPAQUE;
};

struct DeviceContext {
  enum class Kind { Screen, Window, Memory };
  Kind DcKind = Kind::Screen;
  Window* Win = nullptr;
  DcState State;
  std::vector<DcState> Saved;
};

// A colour bitmap of the given pixels (width x height of them), shared with whoever else holds
// them until it is first used; nullptr for a size no bitmap can have.
HBITMAP NewSharedBitmap(int width, int height, std::shared_ptr<std::vector<uint32_t>> pixels);

// Handle checks: a handle the layer did not hand out (or already deleted) is refused.
bool IsLiveDc(HDC dc);
bool IsLiveObject(const GdiObject* object);
void RegisterObject(GdiObject* object);

// Where a context's drawing lands: a window's client pixels, the selected bitmap, or nothing.
Framebuffer* Surface(HDC dc);
bool SurfaceIsMono(HDC dc);
// Tells the window (if any) which pixels changed; right and bottom exclusive.
void NoteChanged(HDC dc, int left, int top, int right, int bottom);

// COLORREF to a pixel on this context, through its palette on a palette display.
uint32_t ResolveColour(HDC dc, COLORREF colour);
// A pixel written to a monochrome bitmap becomes black or white.
inline uint32_t ToMono(uint32_t p) {
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFFu : 0u;
}
inline uint32_t PixelOf(const PALETTEENTRY& e) {
  return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}
inline uint32_t PixelOf(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
}
inline COLORREF ColourOf(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

const PaletteObject& DefaultPalette();
const PaletteObject& SelectedPalette(HDC dc);
UINT NearestIndex(const std::vector<PALETTEENTRY>& entries, uint32_t pixel);

// Raster operations on 32-bit pixels.
enum class Rop { Copy, And, Paint, Invert, Black, White, Unknown };
Rop RopOf(DWORD rop);
inline uint32_t ApplyRop(Rop rop, uint32_t dst, uint32_t src) {
  switch (rop) {
  case Rop::Copy: return src;
  case Rop::And: return dst & src;
  case Rop::Paint: return dst | src;
  case Rop::Invert: return (dst ^ src) & 0xFFFFFFu;
  case Rop::Black: return 0;
  case Rop::White: return 0xFFFFFFu;
  default: return dst;
  }
}

// Applies a raster operation with a source to h rows of w pixels; the strides (in pixels) step
// from one row to the next and may be negative (dib.cpp). The source never overlaps the
// destination (a blit within one surface reads its source into a buffer first).
void BlendRect(Rop rop, bool mono, uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
               ptrdiff_t srcStride, int w, int h);
inline void BlendRow(Rop rop, bool mono, uint32_t* dst, const uint32_t* src, int n) {
  BlendRect(rop, mono, dst, 0, src, 0, n, 1);
}
// The same for the operations without a source (black, white); others leave the row alone.
inline void FillRow(Rop rop, uint32_t* dst, int n) {
  if (rop == Rop::Black || rop == Rop::White) std::fill(dst, dst + n, ApplyRop(rop, 0, 0));
}

// A transparent picture is drawn as a pair, its mask and-ed onto a surface and then the picture
// or-ed onto the same place: the mask waits for the picture, so that both go in one pass, and
// comes out on its own as soon as anything else draws, reads or frees pixels. Every context and
// object check finishes it, and so does each call to the host, which is where the pixels are
// presented (dib.cpp).
extern bool MaskPending;
void FinishPendingMask();
inline void FinishDrawing() {
  if (MaskPending) FinishPendingMask();
}
// Both passes at once: dst = (dst & mask) | picture.
void MaskThenPaintRect(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* mask,
                       ptrdiff_t maskStride, const uint32_t* picture, ptrdiff_t pictureStride,
                       int w, int h);

// Device-independent pictures (dib.cpp).
struct DibFormat {
  int Width = 0;
  int Height = 0;       // rows, always positive
  bool BottomUp = true; // the first stored row is the bottom one
  int Bpp = 0;
  DWORD Compression = BI_RGB;
  int Colours = 0;     // entries of the colour table
  size_t Stride = 0;   // bytes of an uncompressed row
  size_t BitsSize = 0; // bytes of pixel data the picture needs (compressed: biSizeImage)
  bool Indexed() const { return Bpp <= 8; }
};
// Checks the header's sizes, depth, compression and colour count; false when unusable.
bool DibFormatOf(const BITMAPINFOHEADER& header, DibFormat& format);
// The colour numbers of an indexed picture, Width bytes per row in stored order (run-length
// data decoded, unreached pixels 0).
std::vector<uint8_t> DibIndices(const DibFormat& format, const void* bits);
// Bits that stay as they are until unpinned (a loaded picture's own): drawing them needs no
// check that they changed. Unpinning forgets what was converted from them.
void PinDibBits(const void* bits);
void UnpinDibBits(const void* bits);
// Decoders that never read past n bytes nor write outside width x height, into width x height
// zeros: the pixels the data does not reach stay 0.
void DecodeRle8(const uint8_t* data, size_t n, int width, int height, uint8_t* out);
void DecodeRle4(const uint8_t* data, size_t n, int width, int height, uint8_t* out);
// The pixel at (x, stored row) of a 24- or 32-bit picture.
inline uint32_t DirectPixel(const DibFormat& f, const uint8_t* bits, int x, int row) {
  const uint8_t* p =
      bits + static_cast<size_t>(row) * f.Stride + static_cast<size_t>(x) * (f.Bpp / 8);
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Text (text.cpp): the face behind a font, resolved and sized on first use.
SizedFace* FaceOf(FontObject* font);
FontObject* DefaultFont();

} // namespace plat
