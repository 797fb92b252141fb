// The drawing interface: device contexts over 32-bit framebuffers, pictures, palettes, pens,
// brushes, shapes and text, with the call names and argument orders the game is written against.
#pragma once

#include "platform/win/types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The exception the picture classes raise when a picture or bitmap cannot be made.
class TXGdi {
public:
  explicit TXGdi(std::string what) : What(std::move(what)) {}
  const std::string& why() const { return What; }

private:
  std::string What;
};

// ---- colours ------------------------------------------------------------------------------
// COLORREF is 0x00bbggrr; the high byte says how a palette device interprets it:
// 0 exact colour, 1 palette index (PALETTEINDEX), 2 nearest colour of the selected palette.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr COLORREF PALETTERGB(int r, int g, int b) { return 0x02000000u | RGB(r, g, b); }
constexpr COLORREF PALETTEINDEX(int i) { return 0x01000000u | static_cast<COLORREF>(i & 0xFFFF); }
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

// ---- raster operations and modes ------------------------------------------------------------
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;  // dst | src
constexpr DWORD SRCAND = 0x008800C6;    // dst & src
constexpr DWORD SRCINVERT = 0x00660046; // dst ^ src
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// GetDeviceCaps indices.
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int RC_PALETTE = 0x0100;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;

// ---- palettes -------------------------------------------------------------------------------
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};

// A logical palette of up to 256 entries (the variable-length structure, sized for the most
// any program here needs).
struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[256] = {};
};

// ---- device-independent bitmaps -----------------------------------------------------------
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
  WORD bfType = 0x4D42;
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  DWORD bfOffBits = 0;
};
struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0; // positive: bottom-up rows
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = BI_RGB;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};
// Header followed by the colour table: RGBQUADs with DIB_RGB_COLORS, or 16-bit palette indices
// with DIB_PAL_COLORS (the same bytes read as WORDs).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// ---- fonts ----------------------------------------------------------------------------------
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;

struct LOGFONT {
  int lfHeight = 0; // > 0: cell height (ascent + descent); < 0: character height; in pixels
  int lfWidth = 0;
  int lfEscapement = 0;
  int lfOrientation = 0;
  int lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

// ---- device contexts --------------------------------------------------------------------------
// GetDC(nullptr) is the screen: it answers GetDeviceCaps and GetSystemPaletteEntries and draws
// nowhere. GetDC(window) draws into the window's client framebuffer. A memory context draws into
// the bitmap selected into it (a 1 x 1 monochrome bitmap until one is).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
int GetObject(HGDIOBJ object, int size, void* out); // palette: writes a WORD entry count
// The handle types are incomplete outside the drawing layer, so they do not convert to HGDIOBJ
// by themselves: these forward to the calls above.
BOOL DeleteObject(HBITMAP object);
BOOL DeleteObject(HPEN object);
BOOL DeleteObject(HBRUSH object);
BOOL DeleteObject(HFONT object);
BOOL DeleteObject(HPALETTE object);
int GetObject(HPALETTE object, int size, void* out);
int GetObject(HBITMAP object, int size, void* out); // writes a BITMAP
int GetObject(HFONT object, int size, void* out);   // writes a LOGFONT

// ---- palettes -------------------------------------------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE* logical);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);

// ---- bitmaps and copies -----------------------------------------------------------------------
struct BITMAP {
  int bmType = 0;
  int bmWidth = 0;
  int bmHeight = 0;
  int bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0; // 1 for a monochrome bitmap, 32 for a screen-compatible one
  void* bmBits = nullptr;
};

// A picture resource of the module as a screen-compatible bitmap; null when missing or
// unreadable. Released with DeleteObject.
HBITMAP LoadBitmap(HINSTANCE instance, const char* name);
HBITMAP LoadBitmap(HINSTANCE instance, int id);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// Source coordinates are those of the picture as stored: for a bottom-up picture srcY counts
// from its bottom row, so the rectangle whose top is row t of h rows starts at
// srcY = height - t - h.
int StretchDIBits(HDC dc, int dstX, int dstY, int dstWidth, int dstHeight, int srcX, int srcY,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
int SetDIBitsToDevice(HDC dc, int dstX, int dstY, int width, int height, int srcX, int srcY,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// ---- pens, brushes and shapes -----------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
// Bounding boxes exclude their right and bottom edges, as the drawing model has it.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// ---- text -------------------------------------------------------------------------------------
HFONT CreateFontIndirect(const LOGFONT* logical);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
BOOL TextOut(HDC dc, int x, int y, const char* text, int length);
BOOL GetTextExtentPoint(HDC dc, const char* text, int length, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

namespace plat {
// What the screen reports as its static colours: 20 for a 256-colour display with a hardware
// palette, -1 for a true-colour display (the default). Chosen by the backend or a test.
void SetDisplayStaticColours(int count);
int DisplayStaticColours();

// The family name of the face a font resolved to ("Liberation Serif"); empty when none.
std::string ResolvedFontFamily(HFONT font);
// The cell height GetTextMetrics reports for the context's font, -1 when it has none; without
// the widest letter GetTextMetrics also reports, which needs every letter of the face.
int TextCellHeight(HDC dc);
// Reads the font configuration ahead of the first text, so that the first paint does not wait
// for it; safe to run on another thread while the program starts.
void WarmUpText();

// The font files the programs' lettering is drawn with (metric twins of the faces they name).
// They travel with the programs, beside them on the medium and in an installed game's folder,
// and are loaded by file, so the lettering is the same pixels on every machine; a missing one
// is reported on the error output and its lettering is not drawn, never drawn in another face.
const std::vector<std::string>& BundledFontFiles();
// They are looked for where the game's other files are (platform/files/game_files.h).

// The 32-bit pixels (0x00RRGGBB) a window's context draws into; owned by the window.
struct Framebuffer {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};
} // namespace plat
