// Input as the backends deliver it: stamped, turned into double clicks and menu-bar keys as the
// classic desktop does it, and queued. Both backends go through here, so a replay script and a
// player's mouse get the same messages.
#include "platform/backend.h"
#include "platform/win/window.h"

#include <cstdlib>

namespace plat {
void QueueMessage(const MSG& msg); // the queue itself (messages.cpp)

namespace {

constexpr UINT DefaultDoubleClickMs = 500;
// The classic double-click rectangle: 4 x 4 pixels centred on the first press.
constexpr int DoubleClickWidth = 4, DoubleClickHeight = 4;

struct InputState {
  UINT DoubleClickMs = DefaultDoubleClickMs;
  // The last press that may be the first of a double click.
  HWND PressWindow = nullptr;
  DWORD PressTime = 0;
  int PressX = 0, PressY = 0;
  // Alt went down and nothing else has happened since: its release opens the menu bar.
  HWND AltWindow = nullptr;
};
InputState& TheInput() {
  static InputState s;
  return s;
}

int16_t PointX(LPARAM l) { return static_cast<int16_t>(LOWORD(static_cast<DWORD>(l))); }
int16_t PointY(LPARAM l) { return static_cast<int16_t>(HIWORD(static_cast<DWORD>(l))); }

bool IsSecondPress(HWND window, LPARAM lParam, DWORD time) {
  const InputState& s = TheInput();
  if (!(window->ClassStyle & CS_DBLCLKS) || s.PressWindow != window) return false;
  if (time - s.PressTime >= s.DoubleClickMs) return false; // also a time before the first
  return std::abs(PointX(lParam) - s.PressX) <= DoubleClickWidth / 2 &&
         std::abs(PointY(lParam) - s.PressY) <= DoubleClickHeight / 2;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
  QueueMessage(MSG{window, message, wParam, lParam, time});
}

} // namespace

void ForgetPress() {
  TheInput().PressWindow = nullptr;
  TheInput().AltWindow = nullptr;
}

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PostInput(window, message, wParam, lParam, HasBackend() ? TheBackend().TickCount() : 0);
}

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
  InputState& s = TheInput();
  if (!window || window->Destroyed || !window->Enabled) {
    // The press went to a box or a window that takes none: it cannot start a double click.
    if (message == WM_LBUTTONDOWN) ForgetPress();
    return;
  }
  switch (message) {
  case WM_LBUTTONDOWN:
    s.AltWindow = nullptr;
    if (IsSecondPress(window, lParam, time)) {
      message = WM_LBUTTONDBLCLK;
      s.PressWindow = nullptr; // a third press starts again
    } else {
      s.PressWindow = window;
      s.PressTime = time;
      s.PressX = PointX(lParam);
      s.PressY = PointY(lParam);
    }
    break;
  case WM_COMMAND:
  case WM_SYSCOMMAND:
  case WM_CLOSE:
    // Chosen in a menu or the frame: the mouse went elsewhere in between.
    ForgetPress();
    break;
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    // Held down, Alt repeats its key-down: it is still alone.
    s.AltWindow = wParam == VK_MENU ? window : nullptr;
    break;
  case WM_SYSKEYUP:
  case WM_KEYUP: {
    bool menuKey = wParam == VK_F10 || (wParam == VK_MENU && s.AltWindow == window);
    s.AltWindow = nullptr;
    Post(window, message, wParam, lParam, time);
    if (menuKey && window->Menu) Post(window, WM_SYSCOMMAND, SC_KEYMENU, 0, time);
    return;
  }
  default: break;
  }
  Post(window, message, wParam, lParam, time);
}

void MenuBarPressed(HWND window, int index) {
  if (index < 0) return;
  PostInput(window, WM_SYSCOMMAND, SC_MOUSEMENU, static_cast<LPARAM>(index));
}

} // namespace plat

BOOL SetDoubleClickTime(UINT ms) {
  plat::TheInput().DoubleClickMs = ms ? ms : plat::DefaultDoubleClickMs;
  return TRUE;
}
UINT GetDoubleClickTime() { return plat::TheInput().DoubleClickMs; }

int GetSystemMetrics(int index) {
  switch (index) {
  case SM_CXDOUBLECLK: return plat::DoubleClickWidth;
  case SM_CYDOUBLECLK: return plat::DoubleClickHeight;
  default: return 0;
  }
}
