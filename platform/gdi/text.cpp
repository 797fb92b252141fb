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
  for (int i = 0; i < n; ++i) w += AdvanceOf(f, static_cast<uint8_t>(text[i]));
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

// A glyph's rows [0, rows) blended onto the pixels from out on (a row apart), each row over its
// inked columns within [col0, col1), widened to eight where there is room. Blend leaves a pixel
// of no coverage as it is and makes one of full coverage the ink, so all go through it, eight
// at a time; where a row's width is no multiple of eight its last eight are worked out before
// anything of it is stored, so that the pixels written twice get the same value.
using Pixels8 = uint32_t __attribute__((vector_size(32)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) &&                  \
    !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void InkRows(uint32_t* out, ptrdiff_t outStride, const uint8_t* cover, ptrdiff_t coverStride,
             const uint32_t* inked, int col0, int col1, int rows, uint32_t ink) {
  const Pixels8 over = Pixels8{} + ink;
  auto blend8 = [&](Pixels8& v, const uint32_t* under, const uint8_t* a) {
    Pixels8 u, ua;
    Bytes8 bytes;
    std::memcpy(&u, under, sizeof u);
    std::memcpy(&bytes, a, sizeof bytes);
    ua = __builtin_convertvector(bytes, Pixels8);
    const Pixels8 na = 255 - ua;
    Pixels8 rb = (over & 0xFF00FFu) * ua + (u & 0xFF00FFu) * na + 0x007F007Fu;
    Pixels8 g = ((over >> 8) & 0xFFu) * ua + ((u >> 8) & 0xFFu) * na + 0x7Fu;
    rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
    v = rb | g << 8;
  };
  for (int row = 0; row < rows; ++row, out += outStride, cover += coverStride) {
    int a = std::max(col0, static_cast<int>(inked[row] & 0xFFFF));
    int b = std::min(col1, static_cast<int>(inked[row] >> 16));
    if (a >= b) continue;
    if (b - a < 8 && col1 - col0 >= 8) { // eight at once, the ones of no coverage left alone
      a = std::max(col0, std::min(a, col1 - 8));
      b = a + 8;
    }
    if (b - a < 8) {
      for (int col = a; col < b; ++col) out[col] = Blend(ink, out[col], cover[col]);
      continue;
    }
    Pixels8 last, v;
    blend8(last, out + b - 8, cover + b - 8);
    for (int col = a; col + 8 <= b; col += 8) {
      blend8(v, out + col, cover + col);
      std::memcpy(out + col, &v, sizeof v);
    }
    std::memcpy(out + b - 8, &last, sizeof last);
  }
}

// The columns each of the glyph's rows has ink in: most of a slanted letter's box is empty.
const std::vector<uint32_t>& InkedColumns(SizedFace& f, uint8_t c, const SizedFace::Glyph& g) {
  std::vector<uint32_t>& rows = f.Inked[c];
  if (f.InkedKnown[c]) return rows;
  f.InkedKnown[c] = true;
  rows.resize(static_cast<size_t>(g.Rows));
  for (int row = 0; row < g.Rows; ++row) {
    const uint8_t* cover = &g.Grey[static_cast<size_t>(row) * g.Width];
    int first = 0, last = g.Width;
    while (first < last && cover[first] == 0) ++first;
    while (last > first && cover[last - 1] == 0) --last;
    rows[static_cast<size_t>(row)] = static_cast<uint32_t>(first) | static_cast<uint32_t>(last)
                                                                        << 16;
  }
  return rows;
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
    if (IntersectRect(&part, &part, &surface)) UnionRect(&drawn, &drawn, &part);
  };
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
    const uint8_t c = static_cast<uint8_t>(text[i]);
    const auto& g = GlyphOf(*f, c);
    const int gx = pen + g.Left, gy = baseline - g.Top;
    // The glyph's rows and columns inside the clip, worked out once per glyph.
    const int row0 = std::max(0, clipTop - gy), row1 = std::min(g.Rows, clipBottom - gy);
    const int col0 = std::max(0, clipLeft - gx), col1 = std::min(g.Width, clipRight - gx);
    const std::vector<uint32_t>& inked = InkedColumns(*f, c, g);
    if (!mono && row0 < row1) {
      InkRows(&fb->Pixels[static_cast<size_t>(gy + row0) * fb->Width + gx], fb->Width,
              &g.Grey[static_cast<size_t>(row0) * g.Width], g.Width, inked.data() + row0, col0,
              col1, row1 - row0, ink);
    }
    for (int row = row0; mono && row < row1; ++row) {
      uint32_t* out = &fb->Pixels[static_cast<size_t>(gy + row) * fb->Width + gx];
      const uint8_t* cover = &g.Grey[static_cast<size_t>(row) * g.Width];
      for (int col = col0; col < col1; ++col)
        if (cover[col] >= 128) out[col] = ink;
    }
    note(std::max(gx, clipLeft), std::max(gy, clipTop), std::min(gx + g.Width, clipRight),
         std::min(gy + g.Rows, clipBottom));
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
  metrics->tmAveCharWidth = AdvanceOf(*f, 'x');
  int widest = 0;
  for (int c = 0x20; c < 0x100; ++c)
    widest = std::max(widest, AdvanceOf(*f, static_cast<uint8_t>(c)));
  metrics->tmMaxCharWidth = widest;
  return TRUE;
}
