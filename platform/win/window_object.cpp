// The platform's window record.
#include "platform/win/window_object.h"

namespace plat {

// Clips the drawn rectangle to the client area and grows Dirty to cover it; one wholly outside
// changes nothing.
void Window::MarkDirty(int left, int top, int right, int bottom) {
  const RECT drawn{left, top, right, bottom}, client{0, 0, Client.Width, Client.Height};
  RECT r;
  if (IntersectRect(&r, &drawn, &client)) UnionRect(&Dirty, &Dirty, &r);
}

} // namespace plat
