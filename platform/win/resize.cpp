// A client area that the host resized: the framebuffer follows between handlers.
#include "platform/win/window.h"

#include "platform/gdi/gdi_internal.h"

#include <algorithm>

namespace plat {

bool ResizeClient(Window& w, int width, int height) {
  FinishDrawing(); // nothing held back may still point into the old pixels
  const int nw = std::max(1, width), nh = std::max(1, height);
  Framebuffer& fb = w.Client;
  const int ow = fb.Width, oh = fb.Height;
  if (nw == ow && nh == oh) return false;
  // Uncovered pixels start white, the colour the window shows before its first paint.
  std::vector<uint32_t> pixels(static_cast<size_t>(nw) * nh, 0x00FFFFFFu);
  for (int y = 0; y < std::min(oh, nh); ++y)
    std::copy_n(fb.Pixels.begin() + static_cast<ptrdiff_t>(y) * ow, std::min(ow, nw),
                pixels.begin() + static_cast<ptrdiff_t>(y) * nw);
  fb.Pixels = std::move(pixels);
  fb.Width = nw;
  fb.Height = nh;
  if (nw > ow) {
    RECT r{ow, 0, nw, nh};
    InvalidateRect(&w, &r, TRUE);
  }
  if (nh > oh) {
    RECT r{0, oh, std::min(ow, nw), nh};
    InvalidateRect(&w, &r, TRUE);
  }
  return true;
}

} // namespace plat
