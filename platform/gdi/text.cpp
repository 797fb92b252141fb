// Text on the framebuffer: the glyphs of the face a font resolves to (glyphs.h) blended into
// the pixels in their greyscale, measured by their advances.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/glyphs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace plat {

namespace {

// Draws and measures single-byte text on a context's pixels. The context's font, or the default
// one, leads to a sized face that FaceOf opens at first use and keeps in the font object. TextOut
// fills the measured box first when the background is opaque, then lays each glyph's coverage over
// the pixels and reports the rectangle that changed. Drawing and measuring share the same sum of
// advances, so the box callers measure is the box the text is clipped to.
SizedFace* DcFace(HDC dc) {
  if (!IsLiveDc(dc)) return nullptr;
  return FaceOf(dc->State.Font ? dc->State.Font : DefaultFont());
}

// A negative length means zero-terminated text; any other length is taken as given, without
// looking for a terminator. Null text counts as empty.
int TextLength(const char* text, int length) {
  if (!text) return 0;
  return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

int Extent(SizedFace& f, const char* text, int n) {
  int w = 0;
  for (int i = 0; i < n; ++i) w += GlyphOf(f, static_cast<uint8_t>(text[i])).Advance;
  return w;
}

// Each channel (over * a + under * (255 - a) + 127) / 255, red and blue side by side in one
// word: every sum stays below 65535, where (x + 1 + (x >> 8)) >> 8 is exactly x / 255.
uint32_t Blend(uint32_t over, uint32_t under, int a) {
  const uint32_t na = 255 - static_cast<uint32_t>(a), ua = static_cast<uint32_t>(a);
  uint32_t rb = (over & 0xFF00FFu) * ua + (under & 0xFF00FFu) * na + 0x007F007Fu;
  uint32_t g = ((over >> 8) & 0xFFu) * ua + ((under >> 8) & 0xFFu) * na + 0x7Fu;
  // Adding 1 to each half and shifting divides both by 255 at once; the last mask drops what the
  // upper half shifts into the lower one. For over 255, under 0 and a 128, x is 32767 and (32767 +
  // 1 + 127) >> 8 gives 128.
  rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
  return rb | g << 8;
}

} // namespace

SizedFace* FaceOf(FontObject* font) {
  if (!font) return nullptr;
  // A face that fails to open leaves the field null, so the next call tries again.
  if (!font->Face) font->Face = OpenFace(font->Logical);
  return font->Face;
}

FontObject* DefaultFont() {
  static FontObject* font = [] {
    auto* f = new FontObject;
    f->Logical.lfHeight = 16;
    f->Logical.lfWeight = FW_BOLD;
    std::strcpy(f->Logical.lfFaceName, "Liberation Sans");
    f->Stock = true;
    RegisterObject(f);
    return f;
  }();
  return font;
}

} // namespace plat

using namespace plat;

HFONT CreateFontIndirect(const LOGFONT* logical) {
  if (!logical) return nullptr;
  auto* f = new FontObject;
  // The description is copied, so the caller's may go away; the face itself is opened when text
  // first needs it.
  f->Logical = *logical;
  RegisterObject(f);
  return f;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  // A colour made of three 8-bit parts has a zero top byte, so this value cannot be mistaken for a
  // previous colour.
  if (!IsLiveDc(dc)) return 0xFFFFFFFFu;
  return std::exchange(dc->State.TextColour, colour);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  if (!IsLiveDc(dc)) return 0xFFFFFFFFu;
  return std::exchange(dc->State.BkColour, colour);
}

int SetBkMode(HDC dc, int mode) {
  if (!IsLiveDc(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->State.BkMode, mode);
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int length) {
  SizedFace* f = DcFace(dc);
  if (!f) return FALSE;
  const int n = TextLength(text, length);
  Framebuffer* fb = Surface(dc);
  if (!fb) return TRUE;
  const bool mono = SurfaceIsMono(dc);
  const RECT surface{0, 0, fb->Width, fb->Height};
  RECT drawn{};
  auto note = [&](int l, int t, int r, int b) {
    RECT part{l, t, r, b};
    // Clipping to the surface first keeps text outside it from widening the changed rectangle.
    if (IntersectRect(&part, &part, &surface)) UnionRect(&drawn, &drawn, &part);
  };
  // The background has to be down before the glyphs, because Blend mixes the ink with the pixels
  // it finds.
  if (dc->State.BkMode == OPAQUE) {
    uint32_t bg = ResolveColour(dc, dc->State.BkColour);
    if (mono) bg = ToMono(bg);
    const int w = Extent(*f, text, n);
    const int l = std::max(x, 0), r = std::min(x + w, fb->Width);
    for (int row = std::max(y, 0); row < std::min(y + f->Height, fb->Height); ++row)
      for (int col = l; col < r; ++col) fb->Pixels[static_cast<size_t>(row) * fb->Width + col] = bg;
    note(x, y, x + w, y + f->Height);
  }
  uint32_t ink = ResolveColour(dc, dc->State.TextColour);
  if (mono) ink = ToMono(ink);
  const int baseline = y + f->Ascent;
  // Letters stay inside their measured cell (a slanted letter's tail is cut there), so wiping
  // the measured box always removes a text completely.
  const int clipLeft = std::max(x, 0), clipTop = std::max(y, 0);
  const int clipRight = std::min(x + Extent(*f, text, n), fb->Width);
  const int clipBottom = std::min(y + f->Height, fb->Height);
  int pen = x;
  for (int i = 0; i < n; ++i) {
    // The cast makes bytes from 0x80 up count as 128 to 255 even where char is signed.
    const auto& g = GlyphOf(*f, static_cast<uint8_t>(text[i]));
    const int gx = pen + g.Left, gy = baseline - g.Top;
    // The glyph's rows and columns inside the clip, worked out once per glyph.
    const int row0 = std::max(0, clipTop - gy), row1 = std::min(g.Rows, clipBottom - gy);
    const int col0 = std::max(0, clipLeft - gx), col1 = std::min(g.Width, clipRight - gx);
    for (int row = row0; row < row1; ++row) {
      const int py = gy + row;
      uint32_t* out = &fb->Pixels[static_cast<size_t>(py) * fb->Width];
      const uint8_t* cover = &g.Grey[static_cast<size_t>(row) * g.Width];
      for (int col = col0; col < col1; ++col) {
        const int px = gx + col, a = cover[col];
        if (a == 0) continue;
        if (mono) {
          // A monochrome surface has no shades: coverage of 128 or more becomes ink, 127 or less
          // leaves the pixel alone.
          if (a >= 128) out[px] = ink;
        } else if (a == 255) {
          out[px] = ink;
        } else {
          out[px] = Blend(ink, out[px], a);
        }
      }
    }
    note(std::max(gx, clipLeft), std::max(gy, clipTop), std::min(gx + g.Width, clipRight),
         std::min(gy + g.Rows, clipBottom));
    // The pen moves on even when the glyph was clipped away, so later letters keep their places.
    pen += g.Advance;
  }
  NoteChanged(dc, drawn.left, drawn.top, drawn.right, drawn.bottom);
  return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, const char* text, int length, SIZE* size) {
  SizedFace* f = DcFace(dc);
  if (!f || !size) return FALSE;
  size->cx = Extent(*f, text, TextLength(text, length));
  size->cy = f->Height;
  return TRUE;
}

std::string plat::ResolvedFontFamily(HFONT font) {
  if (!IsLiveObject(font)) return {};
  SizedFace* f = FaceOf(font);
  return f ? f->Family : "";
}

int plat::TextCellHeight(HDC dc) {
  SizedFace* f = DcFace(dc);
  // -1 tells a missing face from a real height.
  return f ? f->Height : -1;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  SizedFace* f = DcFace(dc);
  if (!f || !metrics) return FALSE;
  metrics->tmHeight = f->Height;
  metrics->tmAscent = f->Ascent;
  metrics->tmDescent = f->Descent;
  metrics->tmAveCharWidth = GlyphOf(*f, 'x').Advance;
  int widest = 0;
  for (int c = 0x20; c < 0x100; ++c)
    widest = std::max(widest, GlyphOf(*f, static_cast<uint8_t>(c)).Advance);
  metrics->tmMaxCharWidth = widest;
  return TRUE;
}
