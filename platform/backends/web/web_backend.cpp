// The web page's backend. The page's script (host.js) owns the elements; this file hands it
// what the platform decided (pixels, the menu's marks, a box's buttons, a dialog's controls)
// and takes back raw input, which goes into the platform's queue like the desktop's.
#include "platform/backends/web/web_backend.h"

#include "platform/gdi/gdi.h"
#include "platform/win/dialog.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace plat::web {

namespace {

// clang-format off
EM_JS(void, HostShowWindow, (const char* title, int width, int height), {
  Module.host.showWindow(UTF8ToString(title), width, height);
});
EM_JS(void, HostSetTitle, (const char* title), { Module.host.setTitle(UTF8ToString(title)); });
EM_JS(void, HostSetMenu, (const char* json), { Module.host.setMenu(JSON.parse(UTF8ToString(json))); });
EM_JS(void, HostPresent, (const uint32_t* pixels, int width, int left, int top, int right, int bottom), {
  Module.host.present(HEAPU32, pixels >> 2, width, left, top, right, bottom);
});
EM_JS(int, HostNextEvent, (int* out), { return Module.host.nextEvent(out >> 2, HEAP32); });
EM_ASYNC_JS(void, HostWaitForEvent, (), { await Module.host.waitForEvent(); });
EM_JS(void, HostShowBox, (const char* json), { Module.host.showBox(JSON.parse(UTF8ToString(json))); });
EM_JS(int, HostBoxAnswer, (), { return Module.host.boxAnswer(); });
EM_JS(void, HostShowDialog, (const char* json), { Module.host.showDialog(JSON.parse(UTF8ToString(json))); });
EM_JS(int, HostDialogResult, (), { return Module.host.dialogResult(); });
EM_JS(int, HostDialogChecked, (int id), { return Module.host.dialogChecked(id); });
EM_JS(int, HostDialogText, (int id, char* buffer, int size), {
  return Module.host.dialogText(id, HEAPU8, buffer, size);
});
EM_JS(void, HostSetCursor, (const char* key, int kind, const uint8_t* andMask, const uint8_t* xorMask,
                            int width, int height, int hotX, int hotY), {
  Module.host.setCursor(UTF8ToString(key), kind, HEAPU8, andMask, xorMask, width, height, hotX, hotY);
});
EM_JS(double, HostNow, (), { return performance.now(); });
EM_JS(double, HostWallSeconds, (), { return Date.now() / 1000; });
EM_JS(int, HostShowHelp, (const char* path, int command, int data), {
  return Module.host.showHelp(UTF8ToString(path), command, data) ? 1 : 0;
});
// clang-format on

enum EventKind { None, ButtonDown, MouseMove, Char, Command, Close, Wake };

std::string MenuJson(const MenuObject& m) {
  std::string out = "[";
  for (size_t i = 0; i < m.Items.size(); ++i) {
    const MenuItem& it = m.Items[i];
    if (i) out += ",";
    out += "{\"id\":" + std::to_string(it.Id) + ",\"text\":" + JsonString(it.Text) +
           ",\"checked\":" + (it.Checked ? "true" : "false") +
           ",\"grayed\":" + (it.Grayed ? "true" : "false");
    if (it.Popup) out += ",\"items\":" + MenuJson(*it.Popup);
    out += "}";
  }
  return out + "]";
}

const char* KindName(ControlKind k) {
  switch (k) {
  case ControlKind::PushButton: return "button";
  case ControlKind::DefPushButton: return "default";
  case ControlKind::AutoRadioButton: return "radio";
  case ControlKind::Edit: return "edit";
  case ControlKind::Static: return "static";
  }
  return "static";
}

} // namespace

WebBackend::WebBackend(long seed) : Seed(seed), StartMs(HostNow()) {}

void WebBackend::WindowCreated(Window& w) {
  // Hidden windows (the music's notification window) only receive messages.
  if (!w.Visible || Board) return;
  Board = &w;
  HostShowWindow(w.Title.c_str(), w.Client.Width, w.Client.Height);
  MenuChanged(w);
  w.Dirty = RECT{0, 0, w.Client.Width, w.Client.Height};
  Present(w);
}

void WebBackend::WindowDestroyed(Window& w) {
  if (Board == &w) Board = nullptr;
}

void WebBackend::Present(Window& w) {
  RECT d = w.Dirty;
  w.Dirty = RECT{};
  if (&w != Board || d.left >= d.right || d.top >= d.bottom) return;
  const Framebuffer& fb = w.Client;
  d.left = std::max<LONG>(d.left, 0), d.top = std::max<LONG>(d.top, 0);
  d.right = std::min<LONG>(d.right, fb.Width), d.bottom = std::min<LONG>(d.bottom, fb.Height);
  if (d.left >= d.right || d.top >= d.bottom) return;
  HostPresent(fb.Pixels.data(), fb.Width, d.left, d.top, d.right, d.bottom);
}

void WebBackend::PresentAllDirty() {
  if (Board && !Board->Destroyed) Present(*Board);
}

void WebBackend::MenuChanged(Window& w) {
  if (&w != Board) return;
  HostSetMenu(w.Menu ? MenuJson(*w.Menu).c_str() : "[]");
}

void WebBackend::TitleChanged(Window& w) {
  if (&w == Board) HostSetTitle(w.Title.c_str());
}

bool WebBackend::PumpEvents(bool wait) {
  PresentAllDirty();
  int ev[4];
  int kind = HostNextEvent(ev);
  if (kind == None && wait) {
    HostWaitForEvent();
    kind = HostNextEvent(ev);
  }
  for (; kind != None; kind = HostNextEvent(ev)) {
    if (!Board) continue;
    switch (kind) {
    case ButtonDown: PostInput(Board, WM_LBUTTONDOWN, 0x0001, MAKELPARAM(ev[1], ev[2])); break;
    case MouseMove: PostInput(Board, WM_MOUSEMOVE, ev[3], MAKELPARAM(ev[1], ev[2])); break;
    case Char: PostInput(Board, WM_CHAR, static_cast<WPARAM>(ev[1]), MAKELPARAM(1, 0)); break;
    case Command: PostInput(Board, WM_COMMAND, static_cast<WPARAM>(ev[1]), 0); break;
    case Close: PostInput(Board, WM_CLOSE, 0, 0); break;
    default: break; // a box or dialog was answered: its loop looks
    }
  }
  return true;
}

int WebBackend::MessageBox(Window*, const std::string& text, const std::string& caption, UINT type) {
  PresentAllDirty();
  const std::string json = "{\"text\":" + JsonString(text) + ",\"caption\":" + JsonString(caption) +
                           ",\"type\":" + std::to_string(type) + "}";
  HostShowBox(json.c_str());
  RunModalLoop([] { return HostBoxAnswer() != 0; });
  return HostBoxAnswer();
}

void WebBackend::RunDialog(Window*, DialogRun& run) {
  PresentAllDirty();
  const DialogTemplate& t = *run.Template;
  std::string json = "{\"caption\":" + JsonString(t.Caption ? t.Caption : "") +
                     ",\"x\":" + std::to_string(t.X) + ",\"y\":" + std::to_string(t.Y) +
                     ",\"w\":" + std::to_string(t.W) + ",\"h\":" + std::to_string(t.H) +
                     ",\"style\":" + std::to_string(t.Style) +
                     ",\"font\":" + JsonString(t.FontFace ? t.FontFace : "") +
                     ",\"points\":" + std::to_string(t.FontPoints) + ",\"items\":[";
  for (size_t i = 0; i < t.Items.size(); ++i) {
    const DialogItemTemplate& item = t.Items[i];
    const ControlState& state = run.Controls[item.Id];
    if (i) json += ",";
    json += "{\"id\":" + std::to_string(item.Id) + ",\"kind\":\"" + KindName(item.Kind) +
            "\",\"text\":" + JsonString(item.Text ? item.Text : "") +
            ",\"x\":" + std::to_string(item.X) + ",\"y\":" + std::to_string(item.Y) +
            ",\"w\":" + std::to_string(item.W) + ",\"h\":" + std::to_string(item.H) +
            ",\"style\":" + std::to_string(item.Style) +
            ",\"checked\":" + (state.Checked ? "true" : "false") +
            ",\"value\":" + JsonString(state.Text) + ",\"limit\":" + std::to_string(state.TextLimit) + "}";
  }
  json += "]}";
  HostShowDialog(json.c_str());
  RunModalLoop([] { return HostDialogResult() >= 0; });
  run.Result = HostDialogResult();
  if (run.Result < 0) run.Result = IDCANCEL;
  for (const DialogItemTemplate& item : t.Items) {
    ControlState& state = run.Controls[item.Id];
    if (item.Kind == ControlKind::AutoRadioButton) state.Checked = HostDialogChecked(item.Id) != 0;
    if (item.Kind == ControlKind::Edit) {
      char buffer[512];
      int n = HostDialogText(item.Id, buffer, sizeof buffer);
      state.Text.assign(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer))));
    }
  }
}

void WebBackend::SetCursor(const CursorObject* c) {
  if (!c) {
    HostSetCursor("none", 0, nullptr, nullptr, 0, 0, 0, 0);
    return;
  }
  if (c->Shape == CursorObject::Kind::Arrow) return HostSetCursor("default", 0, nullptr, nullptr, 0, 0, 0, 0);
  if (c->Shape == CursorObject::Kind::Wait) return HostSetCursor("wait", 0, nullptr, nullptr, 0, 0, 0, 0);
  const size_t need = static_cast<size_t>((c->Width + 7) / 8) * c->Height;
  if (c->Width <= 0 || c->Height <= 0 || c->AndMask.size() < need || c->XorMask.size() < need)
    return HostSetCursor("default", 0, nullptr, nullptr, 0, 0, 0, 0);
  // The page caches the picture under the pointer's name and hot spot.
  const std::string key = c->Name + "@" + std::to_string(c->HotX) + "," + std::to_string(c->HotY);
  HostSetCursor(key.c_str(), 1, c->AndMask.data(), c->XorMask.data(), c->Width, c->Height, c->HotX, c->HotY);
}

DWORD WebBackend::TickCount() { return static_cast<DWORD>(HostNow() - StartMs); }

void WebBackend::WaitUntil(DWORD tick) {
  PresentAllDirty();
  // The page goes back to the browser for the pause: its timers and drawing go on, and input
  // that arrives waits in the page's queue, as the desktop's waits in the window system's.
  const int32_t left = static_cast<int32_t>(tick - TickCount());
  if (left > 0) emscripten_sleep(static_cast<unsigned>(left));
}

int64_t WebBackend::TimeSeconds() {
  if (Seed >= 0) return Seed + TickCount() / 1000;
  return static_cast<int64_t>(HostWallSeconds());
}

bool WebBackend::WinHelp(Window*, const std::string& hostPath, const std::string&, UINT command, DWORD data) {
  return HostShowHelp(hostPath.c_str(), static_cast<int>(command), static_cast<int>(data)) != 0;
}

} // namespace plat::web
