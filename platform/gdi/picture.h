// The class library's picture classes: device-independent bitmaps, screen bitmaps and palettes.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win/window.h"

#include <cstdint>
#include <vector>

class TPalette;

// A device-independent bitmap loaded from a resource: its information header, its colour table
// (RGB entries, or 16-bit palette indices once mapped) and its pixel bits, kept as stored
// (RLE8 pictures stay compressed). A resource's bits are read where the program holds them,
// never copied: they stay as they are for the program's life.
class TDib {
public:
  // Raises TXGdi when the resource is missing or not a picture this class can read.
  TDib(HINSTANCE instance, TResId resId);
  // From a .bmp file image in memory (the generators' output, tests).
  TDib(const void* bmpFile, size_t size);
  ~TDib();
  TDib(const TDib&) = delete;
  TDib& operator=(const TDib&) = delete;

  int Width() const;
  int Height() const;
  int BitsPixel() const;
  int NumColors() const;
  const BITMAPINFO* GetInfo() const;
  const BITMAPINFOHEADER* GetInfoHeader() const;
  const void* GetBits() const;
  RGBQUAD GetColor(int entry) const;  // before mapping
  WORD GetIndex(int entry) const;     // after mapping
  UINT Usage() const { return Mode; } // DIB_RGB_COLORS or DIB_PAL_COLORS

  // Turns the colour table into the numbers of the first palette entries with the same colour
  // (the entry's own number where none matches). Answers false, changing nothing, when the
  // table already holds palette indices.
  bool ChangeModeToPal(const TPalette& palette);

private:
  // `borrow`: the bits stay where they are, unchanged, for as long as the picture lives.
  void Load(const uint8_t* data, size_t size, const char* what, bool borrow);
  std::vector<uint8_t> Info;    // header and colour table
  std::vector<uint8_t> OwnBits; // a copy of the bits, when they were not borrowed
  const uint8_t* Bits = nullptr;
  UINT Mode = DIB_RGB_COLORS;
  std::vector<RGBQUAD> Original; // the colour table as loaded, kept once it is mapped
  friend class TBitmap;
};

// A screen-compatible bitmap holding a picture's pixels in the picture's own colours.
class TBitmap {
public:
  TBitmap(const TDib& dib, const TPalette* palette = nullptr); // raises TXGdi on failure
  TBitmap(HDC dc, int width, int height);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  HBITMAP GetHandle() const { return Handle; }
  operator HBITMAP() const { return Handle; }
  int Width() const;
  int Height() const;

private:
  HBITMAP Handle = nullptr;
};

enum TAutoDelete { NoAutoDelete, AutoDelete };

// Wraps a palette handle; deletes it at the end only when it owns it.
class TPalette {
public:
  TPalette(HPALETTE handle, TAutoDelete autoDelete = NoAutoDelete);
  ~TPalette();
  TPalette(const TPalette&) = delete;
  TPalette& operator=(const TPalette&) = delete;
  HPALETTE GetHandle() const { return Handle; }
  operator HPALETTE() const { return Handle; }
  UINT GetNumEntries() const;
  bool GetPaletteEntry(UINT index, PALETTEENTRY& entry) const;

private:
  HPALETTE Handle;
  bool Owns;
};
