// Device contexts, stock objects, selection and deletion, device capabilities and palettes.
#include "platform/gdi/gdi_internal.h"
#include "platform/win/window_object.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace plat {
namespace {

// Keeps registries of live contexts and live drawing objects, and builds the shared stock objects
// on first use. Handles are plain pointers, so entry points look them up in these registries
// before following them. A context holds what is selected into it, in its live state and in its
// saved ones, through a count on the object, and deletion is refused while that count is above
// zero. Drawing code reaches a context through Surface for its pixels, ResolveColour for its
// colours and NoteChanged to report what it touched.
int StaticColours = -1;

std::unordered_set<const void*>& LiveObjects() {
  static std::unordered_set<const void*> live;
  return live;
}
std::unordered_set<const void*>& LiveDcs() {
  static std::unordered_set<const void*> live;
  return live;
}

// The handles found live last. A drawing call checks its one or two contexts and a few objects
// several times over, and a hit here spares a lookup in the sets (a division and a walk through
// scattered nodes). A handle leaves when it dies, before its memory can be reused.
template <int N> struct RecentlyLive {
  const void* Slot[N] = {};
  // Empty slots are null, so a null handle would be found here. IsLiveDc and IsLiveObject
  // therefore turn null away before asking.
  bool Has(const void* p) const {
    for (const void* s : Slot)
      if (s == p) return true;
    return false;
  }
  // The newest goes first and the last slot falls out. It is called only after Has has missed, so
  // a handle never fills two slots.
  void Add(const void* p) {
    for (int i = N - 1; i > 0; --i) Slot[i] = Slot[i - 1];
    Slot[0] = p;
  }
  void Forget(const void* p) {
    for (const void*& s : Slot)
      if (s == p) s = nullptr;
  }
};
RecentlyLive<2> RecentDcs;
RecentlyLive<4> RecentObjects;

// The twenty colours a palette display keeps for itself: ten at each end of its 256 entries.
constexpr uint8_t LowStatic[10][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
// In the stock palette these follow directly as entries 10 to 19, while GetSystemPaletteEntries
// shows them at 246 to 255.
constexpr uint8_t HighStatic[10][3] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};

PALETTEENTRY Entry(const uint8_t (&c)[3]) { return PALETTEENTRY{c[0], c[1], c[2], 0}; }

// The objects are members of one static, so they last as long as the program and must never reach
// delete; the Stock flag set below makes DeleteObject leave them alone.
struct Stock {
  BrushObject WhiteBrush, BlackBrush, NullBrush;
  PenObject WhitePen, BlackPen, NullPen;
  PaletteObject Palette;
  BitmapObject MonoBitmap; // what a fresh memory context holds
  Stock() {
    WhiteBrush.Colour = RGB(255, 255, 255);
    BlackBrush.Colour = RGB(0, 0, 0);
    NullBrush.Null = true;
    WhitePen.Colour = RGB(255, 255, 255);
    BlackPen.Colour = RGB(0, 0, 0);
    NullPen.Style = PS_NULL;
    for (const auto& c : LowStatic) Palette.Entries.push_back(Entry(c));
    for (const auto& c : HighStatic) Palette.Entries.push_back(Entry(c));
    MonoBitmap.Mono = true;
    MonoBitmap.Fb.Width = MonoBitmap.Fb.Height = 1;
    MonoBitmap.Fb.Pixels.assign(1, 0);
    for (GdiObject* o :
         std::initializer_list<GdiObject*>{&WhiteBrush, &BlackBrush, &NullBrush, &WhitePen,
                                           &BlackPen, &NullPen, &Palette, &MonoBitmap}) {
      o->Stock = true;
      // Goes straight into the set, because the objects exist before any caller can name them.
      // IsLiveObject calls Stocks() first so that these entries are there when it looks.
      LiveObjects().insert(o);
    }
  }
};

Stock& Stocks() {
  static Stock stock;
  return stock;
}

// The initial -1, like zero, means a display without a palette, where colours are used exactly as
// given.
bool PaletteDisplay() { return StaticColours > 0; }

// The count is of selections, not of contexts: an object that is in a context's live state and in
// two of its saved states counts three.
void Hold(GdiObject* o) {
  if (o) ++o->SelectCount;
}
void Drop(GdiObject* o) {
  if (o && o->SelectCount > 0) --o->SelectCount;
}
void HoldState(DcState& s) {
  Hold(s.Bitmap);
  Hold(s.Pen);
  Hold(s.Brush);
  Hold(s.Font);
  Hold(s.Palette);
}
void DropState(DcState& s) {
  Drop(s.Bitmap);
  Drop(s.Pen);
  Drop(s.Brush);
  Drop(s.Font);
  Drop(s.Palette);
}

// The caller owns the result and gives it back through ReleaseDC or DeleteDC. Only a memory
// context starts with a bitmap; the others leave it null, which Hold and Drop accept.
HDC NewDc(DeviceContext::Kind kind, Window* w) {
  auto* dc = new DeviceContext;
  dc->DcKind = kind;
  dc->Win = w;
  Stock& s = Stocks();
  dc->State.Pen = &s.BlackPen;
  dc->State.Brush = &s.WhiteBrush;
  dc->State.Font = DefaultFont();
  dc->State.Palette = &s.Palette;
  if (kind == DeviceContext::Kind::Memory) {
    dc->State.Bitmap = &s.MonoBitmap;
    s.MonoBitmap.SelectedInto = nullptr; // shared: never owned by one context
  }
  HoldState(dc->State);
  LiveDcs().insert(dc);
  return dc;
}

// The saved states hold objects too, so their holds go first; otherwise an object saved but never
// restored could not be deleted any more. The context leaves both the set and the recent slots
// before its memory is freed, since a later allocation may get the same address.
void FreeDc(HDC dc) {
  for (auto& s : dc->Saved) DropState(s);
  DropState(dc->State);
  BitmapObject* b = dc->State.Bitmap;
  if (b && b->SelectedInto == dc) b->SelectedInto = nullptr;
  LiveDcs().erase(dc);
  RecentDcs.Forget(dc);
  delete dc;
}

// Swaps one kind of object in a context; answers the previous one.
template <class T> T* Swap(T*& slot, T* object) {
  T* old = slot;
  Hold(object);
  Drop(old);
  slot = object;
  return old;
}

} // namespace

void SetDisplayStaticColours(int count) { StaticColours = count; }
int DisplayStaticColours() { return StaticColours; }

// Compares the pointer without following it, so a handle that has already been freed can be asked
// about. FinishDrawing comes before the early returns and so runs on every call, even for null or
// a recent handle.
bool IsLiveDc(HDC dc) {
  FinishDrawing();
  if (!dc) return false;
  if (RecentDcs.Has(dc)) return true;
  if (LiveDcs().count(dc) == 0) return false;
  RecentDcs.Add(dc);
  return true;
}
bool IsLiveObject(const GdiObject* object) {
  FinishDrawing();
  Stocks();
  if (!object) return false;
  if (RecentObjects.Has(object)) return true;
  if (LiveObjects().count(object) == 0) return false;
  RecentObjects.Add(object);
  return true;
}
void RegisterObject(GdiObject* object) { LiveObjects().insert(object); }

const PaletteObject& DefaultPalette() { return Stocks().Palette; }
// The answer has at least one entry: a dead context or an empty palette gives the stock one.
// ResolveColour relies on this when it falls back to entry 0.
const PaletteObject& SelectedPalette(HDC dc) {
  if (IsLiveDc(dc) && dc->State.Palette && !dc->State.Palette->Entries.empty())
    return *dc->State.Palette;
  return DefaultPalette();
}

// Compares squared distances in red, green and blue; on a tie the lowest index wins, and an empty
// list gives 0. With the stock palette, pure red 250 is 25 away from entry 13 (255, 0, 0), which
// is the nearest.
UINT NearestIndex(const std::vector<PALETTEENTRY>& entries, uint32_t pixel) {
  int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  UINT best = 0;
  // Negative means that nothing has been compared yet, so the first entry is taken whatever its
  // distance.
  long bestDistance = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<UINT>(i);
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t ResolveColour(HDC dc, COLORREF colour) {
  const unsigned how = colour >> 24;
  // A top byte of 1 marks a palette index in the low 16 bits: 0x01000005 is entry 5 of the
  // context's palette. An index past the end takes entry 0.
  if (how == 1) {
    const auto& e = SelectedPalette(dc).Entries;
    size_t i = colour & 0xFFFF;
    return PixelOf(i < e.size() ? e[i] : e[0]);
  }
  uint32_t exact = PixelOf(colour);
  // On a palette display the colour becomes the nearest one in the context's own palette, so the
  // same colour can give different pixels in two contexts.
  if (!PaletteDisplay()) return exact;
  const auto& e = SelectedPalette(dc).Entries;
  return PixelOf(e[NearestIndex(e, exact)]);
}

// Null means there is nothing to draw on: a dead context, the screen, or a context without a
// window or bitmap. Callers must test for it.
Framebuffer* Surface(HDC dc) {
  if (!IsLiveDc(dc)) return nullptr;
  switch (dc->DcKind) {
  case DeviceContext::Kind::Window: return dc->Win ? &dc->Win->Client : nullptr;
  case DeviceContext::Kind::Memory: {
    BitmapObject* b = dc->State.Bitmap;
    if (!b) return nullptr;
    // This happens on any request for the surface, reading included, because the caller gets a
    // pointer it may write through. Without the separation a drawing into one bitmap would show in
    // the others that share its pixels.
    if (b->Shared) {
      // Its own pixels from here on; the last bitmap to let go of shared ones takes them over.
      if (b->Shared.use_count() == 1)
        b->Fb.Pixels = std::move(*b->Shared);
      else
        b->Fb.Pixels = *b->Shared;
      b->Shared.reset();
    }
    return &b->Fb;
  }
  default: return nullptr;
  }
}

bool SurfaceIsMono(HDC dc) {
  return IsLiveDc(dc) && dc->DcKind == DeviceContext::Kind::Memory && dc->State.Bitmap &&
         dc->State.Bitmap->Mono;
}

// The right and bottom edges lie outside the rectangle, so a single pixel is x to x + 1. Memory
// contexts and empty rectangles report nothing.
void NoteChanged(HDC dc, int left, int top, int right, int bottom) {
  if (IsLiveDc(dc) && dc->DcKind == DeviceContext::Kind::Window && left < right && top < bottom)
    NoteDrawn(dc->Win, left, top, right, bottom);
}

Rop RopOf(DWORD rop) {
  switch (rop) {
  case SRCCOPY: return Rop::Copy;
  case SRCAND: return Rop::And;
  case SRCPAINT: return Rop::Paint;
  case SRCINVERT: return Rop::Invert;
  case BLACKNESS: return Rop::Black;
  case WHITENESS: return Rop::White;
  default: return Rop::Unknown;
  }
}

} // namespace plat

using namespace plat;

HDC GetDC(HWND window) {
  return NewDc(window ? DeviceContext::Kind::Window : DeviceContext::Kind::Screen, window);
}

// Memory contexts are refused here and go through DeleteDC, which takes a context of any kind.
int ReleaseDC(HWND window, HDC dc) {
  if (!IsLiveDc(dc) || dc->DcKind == DeviceContext::Kind::Memory) return 0;
  FreeDc(dc);
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  if (dc && !IsLiveDc(dc)) return nullptr;
  return NewDc(DeviceContext::Kind::Memory, nullptr);
}

BOOL DeleteDC(HDC dc) {
  if (!IsLiveDc(dc)) return FALSE;
  FreeDc(dc);
  return TRUE;
}

// The answer is the level to hand to RestoreDC, counted from 1, so 0 can stand for failure. The
// copy takes holds of its own, which keep its objects from being deleted while others are
// selected.
int SaveDC(HDC dc) {
  if (!IsLiveDc(dc)) return 0;
  dc->Saved.push_back(dc->State);
  HoldState(dc->Saved.back());
  return static_cast<int>(dc->Saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  if (!IsLiveDc(dc)) return FALSE;
  int depth = static_cast<int>(dc->Saved.size());
  // A negative number counts back from the newest: with three saved states, -1 gives level 3 and
  // -3 gives level 1. Zero is level 0 and is refused below.
  int level = saved < 0 ? depth + 1 + saved : saved;
  if (level < 1 || level > depth) return FALSE;
  // States newer than the wanted one are thrown away with their holds, which leaves the wanted one
  // on top.
  while (static_cast<int>(dc->Saved.size()) > level) {
    DropState(dc->Saved.back());
    dc->Saved.pop_back();
  }
  DcState restored = dc->Saved.back();
  dc->Saved.pop_back();
  // The saved state's holds pass to the live state.
  BitmapObject* oldBitmap = dc->State.Bitmap;
  // Only the outgoing state is dropped. Holding the restored one again would leave its counts one
  // too high, and DeleteObject would go on refusing those objects.
  DropState(dc->State);
  dc->State = restored;
  // A bitmap selected since the save is released here, so that another memory context can take it.
  if (oldBitmap && oldBitmap != dc->State.Bitmap && oldBitmap->SelectedInto == dc)
    oldBitmap->SelectedInto = nullptr;
  if (dc->State.Bitmap && !dc->State.Bitmap->Stock) dc->State.Bitmap->SelectedInto = dc;
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  const bool palette = DisplayStaticColours() > 0;
  switch (index) {
  case BITSPIXEL: return palette ? 8 : 24;
  case PLANES: return 1;
  // Without a palette this is zero or negative, -1 unless SetDisplayStaticColours has set another
  // value.
  case NUMCOLORS: return DisplayStaticColours();
  case RASTERCAPS: {
    // Blits, device-independent pictures and stretching all work on every context here.
    int caps = 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000;
    return palette ? caps | RC_PALETTE : caps;
  }
  case SIZEPALETTE: return palette ? 256 : 0;
  case NUMRESERVED: return palette ? DisplayStaticColours() : 0;
  case LOGPIXELSX:
  case LOGPIXELSY: return 96;
  default: return 0;
  }
}

// The object's liveness is checked before its kind is read, as reading it follows the pointer. The
// cast then chooses the typed overload, which does the work.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!IsLiveDc(dc) || !IsLiveObject(object)) return nullptr;
  switch (object->ObjKind) {
  case GdiObject::Kind::Bitmap: return SelectObject(dc, static_cast<HBITMAP>(object));
  case GdiObject::Kind::Pen: return SelectObject(dc, static_cast<HPEN>(object));
  case GdiObject::Kind::Brush: return SelectObject(dc, static_cast<HBRUSH>(object));
  case GdiObject::Kind::Font: return SelectObject(dc, static_cast<HFONT>(object));
  case GdiObject::Kind::Palette: return nullptr; // palettes go through SelectPalette
  }
  return nullptr;
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
  if (!IsLiveDc(dc) || !IsLiveObject(bitmap)) return nullptr;
  if (dc->DcKind != DeviceContext::Kind::Memory) return nullptr;
  // A bitmap lives in one memory context at a time.
  if (bitmap->SelectedInto && bitmap->SelectedInto != dc) return nullptr;
  HBITMAP old = Swap(dc->State.Bitmap, bitmap);
  // Selecting the same bitmap again must not clear its owner, hence the comparison with the new
  // one.
  if (old && old != bitmap && old->SelectedInto == dc) old->SelectedInto = nullptr;
  // Stock bitmaps get no owner, so the one-pixel monochrome bitmap can be in many memory contexts
  // at once.
  if (!bitmap->Stock) bitmap->SelectedInto = dc;
  return old;
}

HPEN SelectObject(HDC dc, HPEN pen) {
  if (!IsLiveDc(dc) || !IsLiveObject(pen)) return nullptr;
  return Swap(dc->State.Pen, pen);
}

HBRUSH SelectObject(HDC dc, HBRUSH brush) {
  if (!IsLiveDc(dc) || !IsLiveObject(brush)) return nullptr;
  return Swap(dc->State.Brush, brush);
}

HFONT SelectObject(HDC dc, HFONT font) {
  if (!IsLiveDc(dc) || !IsLiveObject(font)) return nullptr;
  return Swap(dc->State.Font, font);
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!IsLiveObject(object)) return FALSE;
  // Answers success without deleting, so callers need not tell stock objects from their own.
  if (object->Stock) return TRUE;
  // Still selected into a context (or one of its saved states): refused, the object stays.
  if (object->SelectCount > 0) return FALSE;
  // Forgotten in both places before the memory goes; a recent slot left behind would make the dead
  // handle pass as live.
  LiveObjects().erase(object);
  RecentObjects.Forget(object);
  delete object;
  return TRUE;
}

HGDIOBJ GetStockObject(int which) {
  Stock& s = Stocks();
  switch (which) {
  case WHITE_BRUSH: return &s.WhiteBrush;
  case BLACK_BRUSH: return &s.BlackBrush;
  case NULL_BRUSH: return &s.NullBrush;
  case WHITE_PEN: return &s.WhitePen;
  case BLACK_PEN: return &s.BlackPen;
  case NULL_PEN: return &s.NullPen;
  case SYSTEM_FONT: return DefaultFont();
  case DEFAULT_PALETTE: return &s.Palette;
  default: return nullptr;
  }
}

// With a null buffer it answers the size needed; a buffer smaller than that gets nothing and the
// answer is 0. Pens and brushes answer 0 as well.
int GetObject(HGDIOBJ object, int size, void* out) {
  if (!IsLiveObject(object)) return 0;
  switch (object->ObjKind) {
  case GdiObject::Kind::Palette: {
    if (!out) return static_cast<int>(sizeof(WORD));
    if (size < static_cast<int>(sizeof(WORD))) return 0;
    WORD n = static_cast<WORD>(static_cast<PaletteObject*>(object)->Entries.size());
    std::memcpy(out, &n, sizeof n);
    return sizeof n;
  }
  case GdiObject::Kind::Bitmap: {
    if (!out) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    auto* b = static_cast<BitmapObject*>(object);
    BITMAP info;
    info.bmWidth = b->Fb.Width;
    info.bmHeight = b->Fb.Height;
    info.bmBitsPixel = b->Mono ? 1 : 32;
    // Monochrome rows are rounded up to whole 16-bit words: a width of 17 gives 4 bytes, against
    // 68 for the same width in colour.
    info.bmWidthBytes = b->Mono ? ((b->Fb.Width + 15) / 16) * 2 : b->Fb.Width * 4;
    std::memcpy(out, &info, sizeof info);
    return sizeof info;
  }
  case GdiObject::Kind::Font: {
    if (!out) return static_cast<int>(sizeof(LOGFONT));
    if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
    std::memcpy(out, &static_cast<FontObject*>(object)->Logical, sizeof(LOGFONT));
    return sizeof(LOGFONT);
  }
  default: return 0;
  }
}

// ---- palettes -------------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* logical) {
  // Palettes made here have 1 to 256 entries. The caller's array must really hold palNumEntries of
  // them, as that many are copied.
  if (!logical || logical->palNumEntries == 0 || logical->palNumEntries > 256) return nullptr;
  auto* p = new PaletteObject;
  p->Entries.assign(logical->palPalEntry, logical->palPalEntry + logical->palNumEntries);
  RegisterObject(p);
  return p;
}

// Answers the previous palette, so the caller can put it back before deleting its own.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  if (!IsLiveDc(dc) || !IsLiveObject(palette)) return nullptr;
  return Swap(dc->State.Palette, palette);
}

UINT RealizePalette(HDC dc) {
  if (!IsLiveDc(dc)) return 0;
  // Every entry of the logical palette finds a place in the display's colours.
  return static_cast<UINT>(SelectedPalette(dc).Entries.size());
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
  if (!IsLiveObject(palette)) return 0;
  const auto& e = palette->Entries;
  if (!out) return static_cast<UINT>(e.size());
  if (start >= e.size()) return 0;
  // Limits the count by what is left after start rather than by adding the two, which could
  // overflow. With 20 entries, start 15 and count 10 copy 5.
  UINT n = std::min<UINT>(count, static_cast<UINT>(e.size()) - start);
  std::copy(e.begin() + start, e.begin() + start + n, out);
  return n;
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out) {
  if (!out || start >= 256) return 0;
  UINT n = std::min<UINT>(count, 256 - start);
  // Entries 10 to 245 come out as zeros. Start 5 with count 10 therefore gives five fixed colours
  // and then five zero entries.
  for (UINT i = 0; i < n; ++i) {
    UINT k = start + i;
    PALETTEENTRY e{};
    if (k < 10)
      e = Entry(LowStatic[k]);
    else if (k >= 246)
      e = Entry(HighStatic[k - 246]);
    out[i] = e;
  }
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  if (!IsLiveObject(palette) || palette->Entries.empty()) return 0xFFFFFFFFu;
  // Follows the same rule as ResolveColour: an index is taken as it is, and one out of range
  // becomes 0.
  if ((colour >> 24) == 1) {
    UINT i = colour & 0xFFFF;
    return i < palette->Entries.size() ? i : 0;
  }
  return NearestIndex(palette->Entries, PixelOf(colour));
}

// The cast in these forwarders matters: without it each would choose itself again and call itself
// without end.
BOOL DeleteObject(HBITMAP object) { return DeleteObject(static_cast<HGDIOBJ>(object)); }
BOOL DeleteObject(HPEN object) { return DeleteObject(static_cast<HGDIOBJ>(object)); }
BOOL DeleteObject(HBRUSH object) { return DeleteObject(static_cast<HGDIOBJ>(object)); }
BOOL DeleteObject(HFONT object) { return DeleteObject(static_cast<HGDIOBJ>(object)); }
BOOL DeleteObject(HPALETTE object) { return DeleteObject(static_cast<HGDIOBJ>(object)); }
int GetObject(HPALETTE object, int size, void* out) {
  return GetObject(static_cast<HGDIOBJ>(object), size, out);
}
int GetObject(HBITMAP object, int size, void* out) {
  return GetObject(static_cast<HGDIOBJ>(object), size, out);
}
int GetObject(HFONT object, int size, void* out) {
  return GetObject(static_cast<HGDIOBJ>(object), size, out);
}
