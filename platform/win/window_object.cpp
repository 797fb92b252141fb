// The platform's window record.
#include "platform/win/window_object.h"

#include <algorithm>

namespace plat {

void Window::MarkDirty(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, Client.Width);
  bottom = std::min(bottom, Client.Height);
  if (left >= right || top >= bottom) return;
  if (Dirty.left >= Dirty.right || Dirty.top >= Dirty.bottom) {
    Dirty = RECT{left, top, right, bottom};
    return;
  }
  Dirty.left = std::min(Dirty.left, left);
  Dirty.top = std::min(Dirty.top, top);
  Dirty.right = std::max(Dirty.right, right);
  Dirty.bottom = std::max(Dirty.bottom, bottom);
}

} // namespace plat
