// Pointers and icons from the program's resources (.cur and .ico images), and the system's own.
#include "platform/backend.h"
#include "platform/files/byte_order.h"
#include "platform/files/pixel_runs.h"
#include "platform/gdi/gdi.h"
#include "platform/res/resources.h"
#include "platform/win/window.h"

#include <nlohmann/json.hpp>
#include <cstring>
#include <string>

// LoadCursor accepts either these very pointers or any string with the same text.
const char* const IDC_ARROW = "IDC_ARROW";
const char* const IDC_WAIT = "IDC_WAIT";

namespace plat {

namespace {

// Both shapes are shared statics that live as long as the program, so callers get them without
// ownership. Any kind other than Wait yields the arrow.
CursorObject* SystemCursor(CursorObject::Kind kind) {
  static CursorObject arrow{CursorObject::Kind::Arrow, "IDC_ARROW", 32, 32, 0, 0, {}, {}, true};
  static CursorObject wait{CursorObject::Kind::Wait, "IDC_WAIT", 32, 32, 0, 0, {}, {}, true};
  return kind == CursorObject::Kind::Wait ? &wait : &arrow;
}

// Current does not own its object. CurrentSet tells "nothing set yet" from "set to null", so a
// first SetCursor(nullptr) still reaches the backend.
const CursorObject* Current = nullptr;
bool CurrentSet = false;

// One image of an icon or cursor file: the header, the XOR bitmap and the AND mask.
struct ImageView {
  int Width = 0, Height = 0, Bits = 0;
  const uint8_t* Colours = nullptr;
  int NumColours = 0;
  const uint8_t* Xor = nullptr;
  const uint8_t* And = nullptr;
  int XorStride = 0, AndStride = 0;
  int HotX = 0, HotY = 0;
};

// Only the first directory entry is read. The view points into `data`, which must outlive it, and
// may be partly filled when the answer is false.
bool ParseImage(const uint8_t* data, size_t size, int wantType, ImageView& v) {
  if (size < 6 + 16 || Le16(data) != 0 || Le16(data + 2) != wantType || Le16(data + 4) < 1)
    return false;
  const uint8_t* e = data + 6;
  uint32_t bytes = Le32(e + 8), offset = Le32(e + 12);
  // The offset is compared first, so that `size - offset` cannot wrap.
  if (offset > size || bytes > size - offset || bytes < 40) return false;
  // A cursor's directory entry keeps the hot spot in these two words; an icon's uses them for
  // other things, so they are left alone.
  if (wantType == 2) {
    v.HotX = Le16(e + 4);
    v.HotY = Le16(e + 6);
  }
  const uint8_t* h = data + offset;
  if (Le32(h) < 40) return false;
  // The stored height counts the XOR bitmap and the AND mask together: a 32-pixel shape says 64,
  // hence the even check and the halving below.
  int32_t w = static_cast<int32_t>(Le32(h + 4)), hh = static_cast<int32_t>(Le32(h + 8));
  int bits = Le16(h + 14);
  if (w <= 0 || w > 256 || hh <= 0 || hh > 512 || hh % 2) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  v.Width = w;
  v.Height = hh / 2;
  v.Bits = bits;
  // The count of colours used is checked before it becomes a signed number: a huge one would
  // turn negative and move the pixel data in front of the image.
  uint32_t used = Le32(h + 32);
  if (bits <= 8 && used > 256) return false;
  // Zero colours used means a full palette, so 4 bits give 16 entries; 24 and 32 bits have none
  // here.
  v.NumColours = bits <= 8 ? (used ? static_cast<int>(used) : (1 << bits)) : 0;
  // Rows are padded to 4 bytes. A 32x32 image at 4 bits with a 40-byte header has pos 104, strides
  // 16 and 4, and needs 104 + 512 + 128 = 744 bytes.
  size_t pos = Le32(h) + static_cast<size_t>(v.NumColours) * 4;
  v.XorStride = ((w * bits + 31) / 32) * 4;
  v.AndStride = ((w + 31) / 32) * 4;
  size_t need = pos + static_cast<size_t>(v.XorStride) * v.Height +
                static_cast<size_t>(v.AndStride) * v.Height;
  if (need > bytes) return false;
  v.Colours = h + Le32(h);
  v.Xor = h + pos;
  v.And = v.Xor + static_cast<size_t>(v.XorStride) * v.Height;
  return true;
}

// The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right by 5.
bool Bit(const uint8_t* rows, int stride, int height, int x, int y) {
  const uint8_t* row = rows + static_cast<size_t>(height - 1 - y) * stride; // bottom-up
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Answers 0x00RRGGBB from data stored blue first; the fourth byte of a 32-bit pixel is ignored.
uint32_t XorColour(const ImageView& v, int x, int y) {
  const uint8_t* row = v.Xor + static_cast<size_t>(v.Height - 1 - y) * v.XorStride;
  int index = 0;
  switch (v.Bits) {
  case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
  case 4: index = (x % 2) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4); break;
  case 8: index = row[x]; break;
  case 24: return (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
  case 32: return (row[x * 4 + 2] << 16) | (row[x * 4 + 1] << 8) | row[x * 4];
  }
  // A palette may be shorter than the bit depth allows; an index past its end becomes black.
  if (index >= v.NumColours) return 0;
  const uint8_t* c = v.Colours + index * 4;
  return (c[2] << 16) | (c[1] << 8) | c[0];
}

CursorObject* LoadCursorResource(const ResourceEntry* r, const std::string& name) {
  if (!r) return nullptr;
  ImageView v;
  // The masks built below use Width / 8 bytes a row without padding, so the width must be a
  // multiple of 8.
  if (!ParseImage(static_cast<const uint8_t*>(r->Data), r->Size, 2, v) || v.Width % 8)
    return nullptr;
  auto* c = new CursorObject;
  c->Name = name;
  c->Width = v.Width;
  c->Height = v.Height;
  c->HotX = v.HotX;
  c->HotY = v.HotY;
  int stride = v.Width / 8;
  c->AndMask.assign(static_cast<size_t>(stride) * v.Height, 0);
  c->XorMask.assign(static_cast<size_t>(stride) * v.Height, 0);
  for (int y = 0; y < v.Height; ++y)
    for (int x = 0; x < v.Width; ++x) {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      if (Bit(v.And, v.AndStride, v.Height, x, y)) c->AndMask[y * stride + x / 8] |= bit;
      // Any colour but black sets the bit, which reduces a coloured cursor to two colours. Rows
      // come out top-down.
      if (XorColour(v, x, y) != 0) c->XorMask[y * stride + x / 8] |= bit;
    }
  return c;
}

} // namespace
// The data is a 16-bit count, then for each rendition its 16-bit side and its pixel runs. `out` is
// touched only once everything has been read.
bool ParseIconSizes(const uint8_t* data, size_t size, std::vector<IconObject::Rendition>& out) {
  if (size < 2) return false;
  unsigned count = Le16(data);
  std::vector<IconObject::Rendition> sizes;
  size_t at = 2;
  for (unsigned i = 0; i < count; ++i) {
    if (size - at < 2) return false;
    unsigned n = Le16(data + at);
    at += 2;
    // The bound comes before the allocation, which grows with the square of n.
    if (n == 0 || n > 1024) return false;
    IconObject::Rendition r{int(n), std::vector<uint32_t>(size_t(n) * n)};
    if (!ReadPixelRuns(data, size, at, r.Pixels.data(), r.Pixels.size())) return false;
    sizes.push_back(std::move(r));
  }
  for (auto& r : sizes) out.push_back(std::move(r));
  return true;
}

IconObject* LoadProgramIcon(const char* name) {
  const ResourceEntry* r = FindResource(ResourceType::Icon, name);
  const std::string sizes = std::string(name) + ".sizes";
  const ResourceEntry* s = FindResource(ResourceType::Data, sizes.c_str());
  if (!r) {
    // An icon drawn for the desktop only (the help viewer's): its 32-pixel rendition, or its
    // first, stands for the class icon.
    std::vector<IconObject::Rendition> drawn;
    if (!s || !ParseIconSizes(static_cast<const uint8_t*>(s->Data), s->Size, drawn) ||
        drawn.empty())
      return nullptr;
    auto* icon = new IconObject;
    icon->Name = name;
    const IconObject::Rendition* base = &drawn.front();
    // With several 32-pixel renditions the last one wins.
    for (const auto& d : drawn)
      if (d.Size == 32) base = &d;
    icon->Width = icon->Height = base->Size;
    // `base` points into `drawn`, so its pixels are copied before the list is moved away.
    icon->Pixels = base->Pixels;
    icon->Sizes = std::move(drawn);
    return icon;
  }
  ImageView v;
  if (!ParseImage(static_cast<const uint8_t*>(r->Data), r->Size, 1, v)) return nullptr;
  auto* icon = new IconObject;
  icon->Name = name;
  icon->Width = v.Width;
  icon->Height = v.Height;
  icon->Pixels.resize(static_cast<size_t>(v.Width) * v.Height);
  for (int y = 0; y < v.Height; ++y)
    for (int x = 0; x < v.Width; ++x) {
      bool transparent = Bit(v.And, v.AndStride, v.Height, x, y);
      // Opaque pixels get full alpha over their colour; masked ones are zero throughout.
      icon->Pixels[y * v.Width + x] = transparent ? 0u : (0xFF000000u | XorColour(v, x, y));
    }
  // The result is ignored on purpose: a list that fails to parse leaves Sizes empty and the icon
  // still loads.
  if (s) ParseIconSizes(static_cast<const uint8_t*>(s->Data), s->Size, icon->Sizes);
  return icon;
}

} // namespace plat

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
  if (!instance) {
    if (name == IDC_WAIT || (name && std::strcmp(name, IDC_WAIT) == 0))
      return plat::SystemCursor(plat::CursorObject::Kind::Wait);
    if (name == IDC_ARROW || (name && std::strcmp(name, IDC_ARROW) == 0))
      return plat::SystemCursor(plat::CursorObject::Kind::Arrow);
    return nullptr;
  }
  if (!name) return nullptr;
  return plat::LoadCursorResource(plat::FindResource(plat::ResourceType::Cursor, name), name);
}

HCURSOR LoadCursor(HINSTANCE instance, int id) {
  if (!instance) return nullptr;
  return plat::LoadCursorResource(plat::FindResource(plat::ResourceType::Cursor, id),
                                  "#" + std::to_string(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
  const plat::CursorObject* previous = plat::Current;
  // Setting the same cursor again is neither recorded nor sent to the backend.
  if (!plat::CurrentSet || cursor != plat::Current) {
    plat::Record(
        plat::Json{{"cursor", cursor ? plat::JsonText(cursor->Name) : plat::Json(nullptr)}});
    plat::TheBackend().SetCursor(cursor);
  }
  plat::Current = cursor;
  plat::CurrentSet = true;
  return const_cast<HCURSOR>(previous);
}

BOOL DestroyCursor(HCURSOR cursor) {
  if (!cursor || cursor->System) return FALSE;
  if (plat::Current == cursor) {
    // The pointer on screen goes back to the arrow rather than showing a freed shape.
    plat::Current = nullptr;
    // The backend now shows the arrow while Current is null, so the next SetCursor must go through
    // whatever it is given, null included.
    plat::CurrentSet = false;
    // TheBackend throws when none is installed, so a cursor destroyed without one skips the call.
    if (plat::HasBackend())
      plat::TheBackend().SetCursor(plat::SystemCursor(plat::CursorObject::Kind::Arrow));
  }
  delete cursor;
  return TRUE;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
  if (!instance || !name) return nullptr;
  return plat::LoadProgramIcon(name);
}

BOOL DestroyIcon(HICON icon) {
  delete icon;
  return TRUE;
}
