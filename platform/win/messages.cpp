// The message queue, its dispatch, invalidation and the modal loop: one thread, one handler at a
// time; paints are made when nothing else waits; input to a disabled window is dropped.
#include "platform/backend.h"
#include "platform/win/trace.h"
#include "platform/win/window.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace plat {
void QueueMessage(const MSG& msg);
namespace {

struct Queue {
  std::mutex Lock; // PostMessage may come from the audio thread
  std::deque<MSG> Messages;
  std::vector<Window*> Windows;
  bool Quit = false;
  int QuitCode = 0;
};
// Never destroyed: a backend torn down at exit may still ask for the windows.
Queue& TheQueue() {
  static Queue* q = new Queue;
  return *q;
}

bool IsInput(UINT message) {
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_MOUSEMOVE:
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_CHAR:
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
  case WM_SYSCHAR:
  case WM_SYSCOMMAND:
  case WM_COMMAND:
  case WM_CLOSE: return true;
  default: return false;
  }
}

// Takes the first waiting message that passes the filter, or a paint when none does.
bool Take(MSG& msg, bool allowInput) {
  {
    std::lock_guard<std::mutex> lock(TheQueue().Lock);
    auto& m = TheQueue().Messages;
    for (auto it = m.begin(); it != m.end(); ++it) {
      if (!allowInput && IsInput(it->message)) continue;
      msg = *it;
      m.erase(it);
      return true;
    }
  }
  for (Window* w : TheQueue().Windows) {
    if (!w->Destroyed && !IsRectEmpty(&w->Invalid)) {
      msg = MSG{w, WM_PAINT, 0, 0};
      return true;
    }
  }
  return false;
}

} // namespace

void PresentDirtyWindows() {
  if (!HasBackend()) return;
  for (Window* w : TheQueue().Windows)
    if (!w->Destroyed && !IsRectEmpty(&w->Dirty)) TheBackend().Present(*w);
}

void RegisterWindow(Window* w) { TheQueue().Windows.push_back(w); }
void UnregisterWindow(Window* w) {
  auto& v = TheQueue().Windows;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  std::lock_guard<std::mutex> lock(TheQueue().Lock);
  auto& m = TheQueue().Messages;
  m.erase(std::remove_if(m.begin(), m.end(), [w](const MSG& x) { return x.hwnd == w; }), m.end());
}

const std::vector<Window*>& AllWindows() { return TheQueue().Windows; }
int QuitCode() { return TheQueue().QuitCode; }
bool QuitRequested() { return TheQueue().Quit; }

void ResetMessageQueue() {
  ForgetPress();
  std::lock_guard<std::mutex> lock(TheQueue().Lock);
  TheQueue().Messages.clear();
  TheQueue().Windows.clear();
  TheQueue().Quit = false;
  TheQueue().QuitCode = 0;
}

bool GetMessage(MSG& msg) {
  for (;;) {
    if (TheQueue().Quit) return false;
    if (Take(msg, true)) return true;
    PresentDirtyWindows();
    if (!TheBackend().PumpEvents(true)) {
      // The host has nothing more to give: whatever is still queued is handled, then the end.
      if (Take(msg, true)) return true;
      return false;
    }
  }
}

bool PeekMessage(MSG& msg) { return Take(msg, true); }

namespace {
std::function<void(const MSG&)>& AfterDispatch() {
  static std::function<void(const MSG&)> hook;
  return hook;
}
// Handlers under way: a modal box or dialog dispatches inside the handler that opened it.
int& DispatchLevel() {
  static int level = 0;
  return level;
}
// Modal loops under way: each runs inside the handler that opened its box or dialog.
int& ModalLevel() {
  static int level = 0;
  return level;
}
} // namespace

void SetAfterDispatchHook(std::function<void(const MSG&)> hook) {
  AfterDispatch() = std::move(hook);
}

void DispatchMessage(const MSG& msg) {
  Window* w = msg.hwnd;
  // A message may outlive its window: look the window up before touching it.
  auto& v = TheQueue().Windows;
  if (!w || std::find(v.begin(), v.end(), w) == v.end()) return;
  if (w->Destroyed || !w->Owner) return;
  {
    struct Level {
      Level() { ++DispatchLevel(); }
      ~Level() { --DispatchLevel(); } // also when a picture's exception leaves the handler
    } level;
    TraceMark("begin", static_cast<long>(msg.message), static_cast<long>(msg.wParam));
    w->Owner->HandleMessage(msg);
    TraceMark("end", static_cast<long>(msg.message));
  }
  if (AfterDispatch()) AfterDispatch()(msg);
}

int DispatchDepth() { return DispatchLevel(); }

// Waiting in the message loop, or in a box's loop, is being ready; a handler that pauses, or a
// paint that the box's loop dispatched, is not.
bool ProgramBusy() { return DispatchLevel() > ModalLevel(); }

void RunModalLoop(const std::function<bool()>& done) {
  struct Level {
    Level() { ++ModalLevel(); }
    ~Level() { --ModalLevel(); }
  } level;
  // The box or dialog took the user's clicks: the next press on the owner starts afresh.
  ForgetPress();
  for (;;) {
    MSG msg;
    while (Take(msg, false)) DispatchMessage(msg);
    if (done()) return;
    PresentDirtyWindows();
    if (!TheBackend().PumpEvents(true)) return;
  }
}

void PostQuit(int code) {
  TheQueue().Quit = true;
  TheQueue().QuitCode = code;
}

} // namespace plat

void plat::QueueMessage(const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(TheQueue().Lock);
    TheQueue().Messages.push_back(msg);
  }
  // Only queued and the loop woken: the audio thread posts too, and whatever drawing is held
  // back is finished by the program's thread when its loop shows the pixels.
  WakeBackend();
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The audio thread posts too: it reads no clock of the backend's.
  plat::QueueMessage(MSG{window, message, wParam, lParam});
  return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window) || !window->Owner) return 0;
  return window->Owner->HandleMessage(MSG{window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode) { plat::PostQuit(exitCode); }

BOOL InvalidateRect(HWND w, const RECT* rect, BOOL erase) {
  if (!w || w->Destroyed) return FALSE;
  const RECT client{0, 0, w->Client.Width, w->Client.Height};
  RECT r;
  if (!IntersectRect(&r, rect ? rect : &client, &client)) return TRUE;
  UnionRect(&w->Invalid, &w->Invalid, &r);
  if (erase) w->InvalidErase = true;
  if (plat::HasBackend()) plat::TheBackend().Wake();
  return TRUE;
}

BOOL UpdateWindow(HWND w) {
  if (!w || w->Destroyed || IsRectEmpty(&w->Invalid)) return TRUE;
  plat::DispatchMessage(MSG{w, WM_PAINT, 0, 0});
  return TRUE;
}

BOOL IsWindow(HWND w) {
  auto& v = plat::TheQueue().Windows;
  return w && !w->Destroyed && std::find(v.begin(), v.end(), w) != v.end();
}

BOOL GetClientRect(HWND w, RECT* rect) {
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->Client.Width, w->Client.Height};
  return TRUE;
}
