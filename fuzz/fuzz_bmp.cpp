// Pictures from memory: the file and information headers, colour tables, plain and RLE8 pixel
// data, drawn whole and in part into a memory context, in RGB and in palette mode.
#include "fuzz_common.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/picture.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  static HDC screen = GetDC(nullptr);
  static HPALETTE palette = [] {
    LOGPALETTE lp;
    // A small palette: the mapping stays quick, and most of a picture's colours then map to
    // indices the palette does not have.
    lp.palNumEntries = 8;
    for (int i = 0; i < 8; ++i)
      lp.palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i * 36), static_cast<BYTE>(255 - i * 36),
                                       static_cast<BYTE>(i * 7), 0};
    return CreatePalette(&lp);
  }();
  try {
    TDib dib(data, size);
    int w = dib.Width(), h = dib.Height();
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 48, 48);
    HBITMAP old = SelectObject(mem, target);
    StretchDIBits(mem, 0, 0, std::min(w, 48), std::min(h, 48), 0, 0, std::min(w, 48),
                  std::min(h, 48), dib.GetBits(), dib.GetInfo(), dib.Usage(), SRCCOPY);
    // A part from inside, scaled, partly off the target, with the other raster operations.
    StretchDIBits(mem, -5, 7, 30, 20, w / 3, h / 4, std::max(1, w / 2), std::max(1, h / 2),
                  dib.GetBits(), dib.GetInfo(), dib.Usage(), SRCAND);
    StretchDIBits(mem, 40, 40, 16, 16, w - 1, h - 1, 4, 4, dib.GetBits(), dib.GetInfo(),
                  dib.Usage(), SRCPAINT);
    TPalette pal(palette);
    if (dib.BitsPixel() <= 8 && dib.ChangeModeToPal(pal)) {
      HPALETTE before = SelectPalette(mem, palette, FALSE);
      RealizePalette(mem);
      StretchDIBits(mem, 0, 0, std::min(w, 48), std::min(h, 48), 0, 0, std::min(w, 48),
                    std::min(h, 48), dib.GetBits(), dib.GetInfo(), dib.Usage(), SRCCOPY);
      SelectPalette(mem, before, FALSE);
    }
    SelectObject(mem, old);
    DeleteObject(target);
    DeleteDC(mem);
    if (static_cast<int64_t>(w) * h <= 256 * 256) TBitmap bitmap(dib);
  } catch (const TXGdi&) {}
  return 0;
}
