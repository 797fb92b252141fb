// Small pictures and surfaces for the drawing layer's tests: .bmp images built in memory and
// windows with a framebuffer of their own.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win/window_object.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace gditest {

// A .bmp file image: file header, 40-byte information header, colour table, pixel bits.
inline std::vector<uint8_t> MakeBmp(int width, int height, int bpp,
                                    const std::vector<RGBQUAD>& table,
                                    const std::vector<uint8_t>& bits, DWORD compression = BI_RGB,
                                    DWORD clrUsed = 0) {
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  info.biWidth = width;
  info.biHeight = height;
  info.biBitCount = static_cast<WORD>(bpp);
  info.biCompression = compression;
  info.biSizeImage = static_cast<DWORD>(bits.size());
  info.biClrUsed = clrUsed;
  const size_t tableBytes = table.size() * sizeof(RGBQUAD);
  file.bfOffBits = static_cast<DWORD>(sizeof file + sizeof info + tableBytes);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + bits.size());
  std::vector<uint8_t> out(file.bfSize);
  std::memcpy(out.data(), &file, sizeof file);
  std::memcpy(out.data() + sizeof file, &info, sizeof info);
  if (tableBytes) std::memcpy(out.data() + sizeof file + sizeof info, table.data(), tableBytes);
  if (!bits.empty()) std::memcpy(out.data() + file.bfOffBits, bits.data(), bits.size());
  return out;
}

// Uncompressed bits from rows of colour numbers given top row first, stored bottom-up.
inline std::vector<uint8_t> PackRows(const std::vector<std::vector<uint8_t>>& rowsTopFirst, int bpp,
                                     bool bottomUp = true) {
  const int width = static_cast<int>(rowsTopFirst[0].size());
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  const int height = static_cast<int>(rowsTopFirst.size());
  std::vector<uint8_t> bits(stride * height, 0);
  for (int r = 0; r < height; ++r) {
    const auto& row = rowsTopFirst[bottomUp ? height - 1 - r : r];
    uint8_t* out = &bits[r * stride];
    for (int x = 0; x < width; ++x) {
      if (bpp == 8)
        out[x] = row[x];
      else if (bpp == 4)
        out[x / 2] |= x % 2 ? row[x] : row[x] << 4;
      else if (bpp == 1 && row[x])
        out[x / 8] |= 0x80 >> (x % 8);
    }
  }
  return bits;
}

inline RGBQUAD Quad(int r, int g, int b) {
  return RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
}
inline uint32_t Pix(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// A table of n clearly different colours.
inline std::vector<RGBQUAD> Distinct(int n) {
  std::vector<RGBQUAD> t;
  for (int i = 0; i < n; ++i) t.push_back(Quad((i * 37) & 0xFF, (i * 91 + 11) & 0xFF, 255 - i));
  return t;
}

struct TestWindow {
  plat::Window W;
  TestWindow(int width, int height, uint32_t fill = 0x123456) {
    W.Client.Width = width;
    W.Client.Height = height;
    W.Client.Pixels.assign(static_cast<size_t>(width) * height, fill);
  }
  HWND Handle() { return &W; }
  uint32_t At(int x, int y) const { return W.Client.At(x, y); }
};

// Restores the display mode a test changed.
struct DisplayMode {
  int Saved;
  explicit DisplayMode(int staticColours) : Saved(plat::DisplayStaticColours()) {
    plat::SetDisplayStaticColours(staticColours);
  }
  ~DisplayMode() { plat::SetDisplayStaticColours(Saved); }
};

} // namespace gditest
