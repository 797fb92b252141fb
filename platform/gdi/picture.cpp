// The picture classes: pictures read from .bmp images (checked before use), their mapping onto a
// palette, screen bitmaps made from them, and palette wrappers.
#include "platform/gdi/picture.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/res/resources.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

using namespace plat;

namespace {

std::string NameOf(TResId id) {
  return id.IsNumber() ? "#" + std::to_string(id.Id) : std::string(id.Name);
}

const ResourceEntry* Lookup(TResId id) {
  return id.IsNumber() ? FindResource(ResourceType::Bitmap, id.Id)
                       : FindResource(ResourceType::Bitmap, id.Name);
}

// The pixels of the last bitmap made from a picture, and what they were made from.
struct LastBitmap {
  const uint8_t* Bits = nullptr; // none kept
  BITMAPINFOHEADER Header{};
  uint32_t Lut[256] = {};
  std::shared_ptr<std::vector<uint32_t>> Pixels; // shared with the bitmaps made of them
};
LastBitmap& Last() {
  static LastBitmap last;
  return last;
}
// A picture that goes takes what was made from its bits with it: the memory may hold another
// picture's next.
void ForgetLast(const void* bits) {
  LastBitmap& last = Last();
  if (!bits || last.Bits != bits) return;
  last.Bits = nullptr;
  last.Pixels.reset();
}

// The picture's pixels as a screen bitmap: its own colours, or, once its table holds palette
// indices, the colours of those palette entries (the loaded colours when no palette is given).
HBITMAP BitmapOf(const TDib& dib, const TPalette* palette, const std::vector<RGBQUAD>& original) {
  DibFormat f;
  if (!DibFormatOf(*dib.GetInfoHeader(), f)) return nullptr;
  uint32_t lut[256] = {};
  if (f.Indexed()) {
    std::vector<PALETTEENTRY> entries;
    if (palette && dib.Usage() == DIB_PAL_COLORS) {
      entries.resize(palette->GetNumEntries());
      if (!entries.empty())
        GetPaletteEntries(palette->GetHandle(), 0, static_cast<UINT>(entries.size()),
                          entries.data());
    }
    for (int k = 0; k < f.Colours; ++k) {
      if (dib.Usage() != DIB_PAL_COLORS) {
        // The colour entries themselves (GetColor would check the header for each).
        RGBQUAD q;
        std::memcpy(&q,
                    reinterpret_cast<const uint8_t*>(dib.GetInfo()) + sizeof(BITMAPINFOHEADER) +
                        static_cast<size_t>(k) * sizeof q,
                    sizeof q);
        lut[k] = uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
      } else if (palette) {
        WORD i = dib.GetIndex(k);
        lut[k] = i < entries.size() ? PixelOf(entries[i]) : 0;
      } else if (static_cast<size_t>(k) < original.size()) {
        const RGBQUAD& q = original[k];
        lut[k] = uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
      }
    }
  }
  // The same picture often makes several bitmaps in a row (a save-under patch for each die
  // and each place on the table): they share the pixels of the first until each is used. A
  // picture's bits stay as they are while it lives, so where they are, the header and the
  // colours say what the pixels are; the picture's end forgets them.
  LastBitmap& last = Last();
  const auto* raw = static_cast<const uint8_t*>(dib.GetBits());
  const BITMAPINFOHEADER& header = *dib.GetInfoHeader();
  if (last.Pixels && last.Bits == raw && std::memcmp(&last.Header, &header, sizeof header) == 0 &&
      std::memcmp(last.Lut, lut, sizeof lut) == 0)
    return NewSharedBitmap(f.Width, f.Height, last.Pixels);
  auto pixels = std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(f.Width) * f.Height);
  const std::vector<uint8_t> indices =
      f.Indexed() ? DibIndices(f, dib.GetBits()) : std::vector<uint8_t>();
  for (int y = 0; y < f.Height; ++y) {
    const int stored = f.BottomUp ? f.Height - 1 - y : y;
    uint32_t* out = pixels->data() + static_cast<size_t>(y) * f.Width;
    for (int x = 0; x < f.Width; ++x)
      out[x] = f.Indexed() ? lut[indices[static_cast<size_t>(stored) * f.Width + x]]
                           : DirectPixel(f, raw, x, stored);
  }
  HBITMAP b = NewSharedBitmap(f.Width, f.Height, pixels);
  if (!b) return nullptr;
  last.Bits = raw;
  last.Header = header;
  std::memcpy(last.Lut, lut, sizeof lut);
  last.Pixels = std::move(pixels);
  return b;
}

} // namespace

// ---- TDib -------------------------------------------------------------------------------------

TDib::TDib(HINSTANCE instance, TResId resId) {
  const std::string name = NameOf(resId);
  const ResourceEntry* entry = Lookup(resId);
  if (!entry || !entry->Data) throw TXGdi("picture resource not found: " + name);
  Load(static_cast<const uint8_t*>(entry->Data), entry->Size, name.c_str(), true);
}

TDib::TDib(const void* bmpFile, size_t size) {
  Load(static_cast<const uint8_t*>(bmpFile), size, "picture", false);
}

void TDib::Load(const uint8_t* data, size_t size, const char* what, bool borrow) {
  auto fail = [&](const char* why) { throw TXGdi(std::string(what) + ": " + why); };
  if (!data || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
    fail("too short for a picture");
  BITMAPFILEHEADER file;
  std::memcpy(&file, data, sizeof file);
  if (file.bfType != 0x4D42) fail("not a picture file");
  BITMAPINFOHEADER header;
  std::memcpy(&header, data + sizeof file, sizeof header);
  if (header.biSize < sizeof header || header.biSize > size - sizeof file)
    fail("bad information header");
  const size_t tableStart = sizeof file + header.biSize;

  // Run-length data is as long as the file says, but never longer than what is there.
  const size_t offBits = file.bfOffBits;
  if (offBits < tableStart || offBits > size) fail("bad offset of the pixel data");
  const size_t available = size - offBits;
  if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) {
    if (available == 0) fail("no pixel data");
    if (header.biSizeImage == 0 || header.biSizeImage > available)
      header.biSizeImage = static_cast<DWORD>(available);
  }
  DibFormat f;
  if (!DibFormatOf(header, f)) fail("unsupported size, depth, compression or colour count");
  const size_t tableBytes = static_cast<size_t>(f.Colours) * sizeof(RGBQUAD);
  if (tableStart + tableBytes > offBits) fail("colour table overlaps the pixel data");
  if (f.BitsSize > available) fail("pixel data cut short");
  header.biSize = sizeof header; // the table follows the header directly from here on
  if (header.biCompression == BI_RGB) header.biSizeImage = static_cast<DWORD>(f.BitsSize);

  Info.assign(sizeof header + std::max(tableBytes, sizeof(RGBQUAD)), 0);
  std::memcpy(Info.data(), &header, sizeof header);
  std::memcpy(Info.data() + sizeof header, data + tableStart, tableBytes);
  if (borrow) {
    Bits = data + offBits;
  } else {
    OwnBits.assign(data + offBits, data + offBits + f.BitsSize);
    Bits = OwnBits.data();
  }
  // The bits never change from here on: drawing may keep what it converted from them.
  PinDibBits(Bits);
  Mode = DIB_RGB_COLORS;
  Original.clear();
}

TDib::~TDib() {
  ForgetLast(Bits);
  UnpinDibBits(Bits);
}

int TDib::Width() const { return GetInfoHeader()->biWidth; }
int TDib::Height() const {
  const LONG h = GetInfoHeader()->biHeight;
  return h < 0 ? -h : h;
}
int TDib::BitsPixel() const { return GetInfoHeader()->biBitCount; }
int TDib::NumColors() const {
  DibFormat f;
  return DibFormatOf(*GetInfoHeader(), f) ? f.Colours : 0;
}
const BITMAPINFO* TDib::GetInfo() const { return reinterpret_cast<const BITMAPINFO*>(Info.data()); }
const BITMAPINFOHEADER* TDib::GetInfoHeader() const {
  return reinterpret_cast<const BITMAPINFOHEADER*>(Info.data());
}
const void* TDib::GetBits() const { return Bits; }

RGBQUAD TDib::GetColor(int entry) const {
  if (entry < 0 || entry >= NumColors()) return RGBQUAD{};
  if (Mode == DIB_PAL_COLORS)
    return static_cast<size_t>(entry) < Original.size() ? Original[entry] : RGBQUAD{};
  RGBQUAD q;
  std::memcpy(&q, Info.data() + sizeof(BITMAPINFOHEADER) + entry * sizeof(RGBQUAD), sizeof q);
  return q;
}

WORD TDib::GetIndex(int entry) const {
  if (entry < 0 || entry >= NumColors()) return 0;
  if (Mode != DIB_PAL_COLORS) return static_cast<WORD>(entry);
  WORD i;
  std::memcpy(&i, Info.data() + sizeof(BITMAPINFOHEADER) + entry * sizeof(WORD), sizeof i);
  return i;
}

bool TDib::ChangeModeToPal(const TPalette& palette) {
  if (Mode == DIB_PAL_COLORS) return false;
  const int n = NumColors();
  // The palette's entries are read once: asked for one at a time they cost a game more than
  // any of its pictures' drawing.
  std::vector<PALETTEENTRY> entries(palette.GetNumEntries());
  if (!entries.empty())
    entries.resize(GetPaletteEntries(palette.GetHandle(), 0, static_cast<UINT>(entries.size()),
                                     entries.data()));
  Original.resize(n);
  for (int k = 0; k < n; ++k) Original[k] = GetColor(k);
  // Each colour takes the first entry of the palette that holds it exactly, else keeps its own
  // number: the first entry of each colour found once, instead of a search for every colour.
  std::unordered_map<uint32_t, WORD> first;
  first.reserve(entries.size());
  for (UINT i = entries.size(); i-- > 0;) first[PixelOf(entries[i])] = static_cast<WORD>(i);
  for (int k = 0; k < n; ++k) {
    const RGBQUAD& c = Original[k];
    const auto found = first.find(uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue);
    const WORD index = found != first.end() ? found->second : static_cast<WORD>(k);
    // The numbers take the place of the colour entries: the same bytes, read as 16-bit words.
    std::memcpy(Info.data() + sizeof(BITMAPINFOHEADER) + k * sizeof(WORD), &index, sizeof index);
  }
  Mode = DIB_PAL_COLORS;
  return true;
}

// ---- TBitmap ----------------------------------------------------------------------------------

TBitmap::TBitmap(const TDib& dib, const TPalette* palette) {
  Handle = BitmapOf(dib, palette, dib.Original);
  if (!Handle) throw TXGdi("cannot make a bitmap from the picture");
}

TBitmap::TBitmap(HDC dc, int width, int height) {
  Handle = CreateCompatibleBitmap(dc, width, height);
  if (!Handle) throw TXGdi("cannot create a bitmap");
}

TBitmap::~TBitmap() {
  if (Handle) DeleteObject(Handle);
}

int TBitmap::Width() const { return IsLiveObject(Handle) ? Handle->Fb.Width : 0; }
int TBitmap::Height() const { return IsLiveObject(Handle) ? Handle->Fb.Height : 0; }

// ---- TPalette ---------------------------------------------------------------------------------

TPalette::TPalette(HPALETTE handle, TAutoDelete autoDelete)
    : Handle(handle), Owns(autoDelete == AutoDelete) {}

TPalette::~TPalette() {
  if (Owns && Handle) DeleteObject(Handle);
}

UINT TPalette::GetNumEntries() const {
  WORD n = 0;
  return GetObject(Handle, sizeof n, &n) == sizeof n ? n : 0;
}

bool TPalette::GetPaletteEntry(UINT index, PALETTEENTRY& entry) const {
  return GetPaletteEntries(Handle, index, 1, &entry) == 1;
}

// ---- loading bitmaps --------------------------------------------------------------------------

namespace {
HBITMAP LoadBitmapOf(TResId id) {
  const ResourceEntry* entry = Lookup(id);
  if (!entry || !entry->Data) return nullptr;
  try {
    TDib dib(entry->Data, entry->Size);
    return BitmapOf(dib, nullptr, {});
  } catch (const TXGdi&) { return nullptr; }
}
} // namespace

HBITMAP LoadBitmap(HINSTANCE instance, const char* name) {
  return name ? LoadBitmapOf(TResId(name)) : nullptr;
}
HBITMAP LoadBitmap(HINSTANCE instance, int id) { return LoadBitmapOf(TResId(id)); }
