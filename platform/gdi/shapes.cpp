// Pens, brushes, rectangles and aliased ellipses on a context's pixels.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

// A row of one colour: the window's background is two of them for each of its rows, the
// pips and dots a few short ones. On x86-64 there is also a version for the wider vector unit.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) &&                  \
    !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void FillPixels(uint32_t* p, size_t n, uint32_t colour) {
  for (size_t i = 0; i < n; ++i) p[i] = colour;
}

struct Painter {
  HDC Dc;
  Framebuffer* Fb;
  bool Mono;
  int Left, Top, Right, Bottom; // what changed
  explicit Painter(HDC dc)
      : Dc(dc), Fb(Surface(dc)), Mono(SurfaceIsMono(dc)), Left(1 << 30), Top(1 << 30),
        Right(-(1 << 30)), Bottom(-(1 << 30)) {}
  // Fills x in [x0, x1) of row y.
  void Span(int y, int x0, int x1, uint32_t p) {
    if (!Fb || y < 0 || y >= Fb->Height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, Fb->Width);
    if (x0 >= x1) return;
    if (Mono) p = ToMono(p);
    FillPixels(Fb->Pixels.data() + static_cast<size_t>(y) * Fb->Width + x0,
               static_cast<size_t>(x1 - x0), p);
    Left = std::min(Left, x0);
    Right = std::max(Right, x1);
    Top = std::min(Top, y);
    Bottom = std::max(Bottom, y + 1);
  }
  void Note(int l, int t, int r, int b) {
    Left = std::min(Left, l), Top = std::min(Top, t);
    Right = std::max(Right, r), Bottom = std::max(Bottom, b);
  }
  void Box(int l, int t, int r, int b, uint32_t p) {
    for (int y = t; y < b; ++y) Span(y, l, r, p);
  }
  ~Painter() { NoteChanged(Dc, Left, Top, Right, Bottom); }
};

bool PenDraws(const PenObject* pen) { return pen && pen->Style != PS_NULL; }
int PenWidth(const PenObject* pen) { return std::max(1, pen->Width); }

// The columns [start, end) of each row of the ellipse inscribed in a w x h box: the pixels whose
// centres lie inside it. Symmetric in both directions by construction.
void EllipseSpans(int w, int h, std::vector<int>& start, std::vector<int>& end) {
  start.assign(h, 0);
  end.assign(h, 0);
  const double a = w / 2.0, b = h / 2.0;
  for (int y = 0; y < (h + 1) / 2; ++y) {
    const double dy = (y + 0.5 - b) / b;
    const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    // Pixel x is inside when |x + 0.5 - a| <= half; a small slack keeps exact edges in.
    int first = static_cast<int>(std::ceil(a - half - 0.5 - 1e-9));
    // The middle row and column always reach the box's sides, so that flat or narrow ellipses
    // touch all four edges like wider ones do.
    if (y == (h - 1) / 2) first = 0;
    first = std::clamp(first, 0, (w - 1) / 2);
    const int last = w - first; // mirror
    start[y] = start[h - 1 - y] = first;
    end[y] = end[h - 1 - y] = std::max(first, last);
  }
}

} // namespace
} // namespace plat

using namespace plat;

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style != PS_SOLID && style != PS_NULL) style = PS_SOLID; // dashes are drawn solid
  auto* p = new PenObject;
  p->Style = style;
  p->Width = std::max(1, width);
  p->Colour = colour;
  RegisterObject(p);
  return p;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* b = new BrushObject;
  b->Colour = colour;
  RegisterObject(b);
  return b;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!IsLiveDc(dc)) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Painter paint(dc);
  const PenObject* pen = dc->State.Pen;
  const BrushObject* brush = dc->State.Brush;
  if (!PenDraws(pen)) {
    // Without a pen the filled area is one pixel smaller on the right and at the bottom.
    if (brush && !brush->Null)
      paint.Box(left, top, right - 1, bottom - 1, ResolveColour(dc, brush->Colour));
    return TRUE;
  }
  const int w = std::min({PenWidth(pen), (right - left + 1) / 2, (bottom - top + 1) / 2});
  if (brush && !brush->Null)
    paint.Box(left + w, top + w, right - w, bottom - w, ResolveColour(dc, brush->Colour));
  if (right - left <= 0 || bottom - top <= 0) return TRUE;
  const uint32_t p = ResolveColour(dc, pen->Colour);
  paint.Box(left, top, right, top + w, p);
  paint.Box(left, bottom - w, right, bottom, p);
  paint.Box(left, top + w, left + w, bottom - w, p);
  paint.Box(right - w, top + w, right, bottom - w, p);
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (!IsLiveDc(dc)) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const PenObject* pen = dc->State.Pen;
  const BrushObject* brush = dc->State.Brush;
  const bool outline = PenDraws(pen);
  if (!outline) { // as with rectangles, the pen's pixels are simply left out
    --right;
    --bottom;
  }
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0 || w > 65536 || h > 65536) return TRUE;
  Painter paint(dc);
  const int pw = outline ? PenWidth(pen) : 0;
  // The same few shapes come again and again (the pips of the dice): their rows are kept.
  static thread_local int lastW = 0, lastH = 0, lastPw = -1;
  static thread_local std::vector<int> s, e, lo, hi;
  if (w != lastW || h != lastH || pw != lastPw) {
    EllipseSpans(w, h, s, e);
    // The outline: the ellipse's pixels within the pen's width of its edge (a pixel is on the
    // edge when a neighbour above, below, left or right lies outside). The pixels of a row
    // that are not on the edge are those with pw inside neighbours to the left and right, and
    // inside the pw rows above and below. Every one of those conditions keeps an interval of
    // columns, so a row is its edge's pixels either side of one interval [lo, hi) of inside
    // pixels (empty where the whole row is edge).
    lo.assign(h, 0);
    hi.assign(h, 0);
    for (int y = 0; y < h; ++y) {
      int l = s[y] + pw, r = e[y] - pw;
      for (int d = 1; d <= pw && l < r; ++d) {
        if (y - d < 0 || y + d >= h) {
          r = l;
          break;
        }
        l = std::max({l, s[y - d], s[y + d]});
        r = std::min({r, e[y - d], e[y + d]});
      }
      if (!outline) l = s[y], r = e[y];
      if (l >= r) l = r = s[y];
      lo[y] = l, hi[y] = r;
    }
    lastW = w, lastH = h, lastPw = pw;
  }
  const bool fill = brush && !brush->Null;
  if (!fill && !outline) return TRUE;
  uint32_t inside = fill ? ResolveColour(dc, brush->Colour) : 0;
  uint32_t edge = outline ? ResolveColour(dc, pen->Colour) : 0;
  Framebuffer* fb = paint.Fb;
  if (!fb) return TRUE;
  if (paint.Mono) inside = ToMono(inside), edge = ToMono(edge);
  // Each pixel is written once, in the colour it ends with: the pen's over the brush's.
  const int y0 = static_cast<int>(std::max<long long>(0, -static_cast<long long>(top)));
  const int y1 = static_cast<int>(std::min<long long>(h, static_cast<long long>(fb->Height) - top));
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = fb->Pixels.data() + static_cast<size_t>(top + y) * fb->Width;
    int first = fb->Width, last = 0;
    auto run = [&](int a, int b, uint32_t p) {
      a = std::max(left + a, 0), b = std::min(left + b, fb->Width);
      if (a >= b) return;
      for (int x = a; x < b; ++x) row[x] = p;
      first = std::min(first, a), last = std::max(last, b);
    };
    if (fill && outline) { // one pass over the row: a pip is a few pixels wide
      const int a = std::max(left + s[y], 0), b = std::min(left + e[y], fb->Width);
      const int l = left + lo[y], r = left + hi[y];
      if (inside == edge) // a pip: pen and brush of one colour
        std::fill(row + a, row + std::max(a, b), edge);
      else
        for (int x = a; x < b; ++x) row[x] = x >= l && x < r ? inside : edge;
      if (a < b) first = a, last = b;
    } else if (outline) {
      run(s[y], lo[y], edge);
      run(hi[y], e[y], edge);
    } else {
      run(lo[y], hi[y], inside);
    }
    if (first < last) paint.Note(first, top + y, last, top + y + 1);
  }
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!IsLiveDc(dc) || !rect || !IsLiveObject(brush)) return 0;
  if (brush->Null) return 1;
  Painter paint(dc);
  paint.Box(rect->left, rect->top, rect->right, rect->bottom, ResolveColour(dc, brush->Colour));
  return 1;
}
