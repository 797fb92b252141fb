// The web page's backend. The page's modules (page/*.js) own the elements; this file hands them
// what the platform decided (pixels, the menu's marks, a box's buttons, a dialog's controls)
// and takes back raw input, which goes into the platform's queue like the desktop's.
#include "platform/backends/web/web_backend.h"

#include "platform/backends/web/page_events.h"
#include "platform/files/atomic_write.h"
#include "platform/gdi/gdi.h"
#include "platform/win/codepage.h"
#include "platform/sound/mmsystem.h"
#include "platform/win/dialog_model.h"
#include "platform/win/record.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace plat::web {

namespace {

// clang-format off
EM_JS(void, HostShowWindow, (const char* title, int width, int height), {
  Module.host.showWindow(UTF8ToString(title), width, height);
});
EM_JS(void, HostOpenMenuBar, (), { Module.host.openMenuBar(); });
EM_ASYNC_JS(void, HostLockDrive, (), { await Module.host.lockDrive(); });
EM_JS(void, HostUnlockDrive, (), { Module.host.unlockDrive(); });
EM_JS(void, HostOpenMenuPopup, (int index), { Module.host.openMenuPopup(index); });
EM_JS(void, HostSetBusy, (int busy), { Module.host.setBusy(busy !== 0); });
EM_JS(void, HostSetTitle, (const char* title), { Module.host.setTitle(UTF8ToString(title)); });
EM_JS(void, HostSetMenu, (const char* json), { Module.host.setMenu(JSON.parse(UTF8ToString(json))); });
EM_JS(void, HostPresent, (const uint32_t* pixels, int width, int left, int top, int right, int bottom), {
  Module.host.present(HEAPU32, pixels >> 2, width, left, top, right, bottom);
});
EM_JS(void, HostShowSide, (const char* title, int width, int height), {
  Module.host.showSide(UTF8ToString(title), width, height);
});
EM_JS(void, HostPresentSide, (const uint32_t* pixels, int width, int left, int top, int right, int bottom), {
  Module.host.presentSide(HEAPU32, pixels >> 2, width, left, top, right, bottom);
});
EM_JS(void, HostHideSide, (), { Module.host.hideSide(); });
EM_JS(int, HostNextEvent, (int* out, double* time), { return Module.host.nextEvent(out >> 2, HEAP32, time >> 3, HEAPF64); });
EM_ASYNC_JS(void, HostWaitForEvent, (), { await Module.host.waitForEvent(); });
EM_JS(void, HostShowBox, (const char* json), { Module.host.showBox(JSON.parse(UTF8ToString(json))); });
EM_JS(int, HostBoxAnswer, (), { return Module.host.boxAnswer(); });
EM_JS(void, HostShowDialog, (const char* json), { Module.host.showDialog(JSON.parse(UTF8ToString(json))); });
EM_JS(void, HostUpdateDialog, (const char* json), { Module.host.updateDialog(JSON.parse(UTF8ToString(json))); });
EM_JS(void, HostCloseDialog, (), { Module.host.closeDialog(); });
EM_JS(void, HostFocusControl, (int id), { Module.host.focusControl(id); });
EM_JS(int, HostEditText, (int id, char* buffer, int size), {
  return Module.host.editText(id, HEAPU8, buffer, size);
});
EM_JS(void, HostSetCursor, (const char* key, int kind, const uint8_t* andMask, const uint8_t* xorMask,
                            int width, int height, int hotX, int hotY), {
  Module.host.setCursor(UTF8ToString(key), kind, HEAPU8, andMask, xorMask, width, height, hotX, hotY);
});
EM_JS(double, HostNow, (), { return Module.host.now(); });
EM_JS(int, HostPause, (int ms), { return Module.host.pause(ms); });
EM_JS(void, HostPlayPiece, (const char* name, int fromStart), { Module.host.playPiece(UTF8ToString(name), fromStart != 0); });
EM_JS(void, HostStopPiece, (), { Module.host.stopPiece(); });
EM_JS(double, HostWallSeconds, (), { return Date.now() / 1000; });
// clang-format on

// The programs' 8-bit text as the page's: the same code page the desktop shows (the euro sign
// and the typographic marks at 0x80 to 0x9F), not Latin-1's invisible controls there.
Json PageText(const std::string& text) { return Json(AnsiToUtf8(text)); }

Json MenuJson(const MenuObject& m) {
  Json items = Json::array();
  for (const MenuItem& it : m.Items) {
    Json item = {
        {"id", it.Id}, {"text", PageText(it.Text)}, {"checked", it.Checked}, {"grayed", it.Grayed}};
    if (it.Popup) item["items"] = MenuJson(*it.Popup);
    items.push_back(std::move(item));
  }
  return items;
}

const char* KindName(ControlKind k) {
  switch (k) {
  case ControlKind::PushButton: return "button";
  case ControlKind::DefPushButton: return "button";
  case ControlKind::AutoRadioButton: return "radio";
  case ControlKind::Edit: return "edit";
  case ControlKind::Static: return "static";
  }
  return "static";
}

// A rectangle as the page places it: [left, top, width, height].
Json RectJson(const RECT& r) {
  return Json::array({r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// The font as the page asks for it: its face, its height in pixels (negative: the letters'
// size, positive: the whole cell), its weight.
Json FontJson(const LOGFONT& lf) {
  char face[sizeof lf.lfFaceName + 1] = {};
  std::memcpy(face, lf.lfFaceName, sizeof lf.lfFaceName);
  return {{"face", PageText(face)}, {"height", lf.lfHeight}, {"weight", lf.lfWeight}};
}

Json ControlsJson(const DialogModel& model) {
  Json controls = Json::array();
  for (const DialogControl& c : model.Controls())
    controls.push_back({{"id", c.Id},
                        {"kind", KindName(c.Kind)},
                        {"text", PageText(c.Text)},
                        {"rect", RectJson(c.Rect)},
                        {"enabled", c.Enabled},
                        {"checked", c.Checked},
                        {"tabStop", c.TabStop},
                        {"default", c.Default},
                        {"border", c.Border},
                        {"align", c.Align}});
  return controls;
}

// The events that the open dialog's model answers; the others are not the dialog's.
bool IsDialogEvent(PageEvent kind) {
  switch (kind) {
  case PageEvent::DialogClick:
  case PageEvent::DialogEdit:
  case PageEvent::DialogEnter:
  case PageEvent::DialogEscape:
  case PageEvent::DialogCloseBox:
  case PageEvent::DialogArrow: return true;
  default: return false;
  }
}

} // namespace

WebBackend::WebBackend(long seed) : Seed(seed), StartMs(HostNow()) {
  // Other tabs of the page share drive C:'s storage: a save of the top ten (under the folder's
  // lock) takes the list as the storage has it then, and is kept before another tab's.
  SetSharedFolderHooks(
      [] {
        HostSetBusy(ProgramBusy() ? 1 : 0);
        HostLockDrive();
      },
      [] { HostUnlockDrive(); });
}

void WebBackend::WindowCreated(Window& w) {
  // Hidden windows (the music's notification window) only receive messages.
  if (!w.Visible) return;
  if (Board) {
    // A window beside the board shows its pixels only: it takes no input.
    if (Side) return;
    Side = &w;
    HostShowSide(w.Title.c_str(), w.Client.Width, w.Client.Height);
    w.Dirty = RECT{0, 0, w.Client.Width, w.Client.Height};
    Present(w);
    return;
  }
  Board = &w;
  HostShowWindow(AnsiToUtf8(w.Title).c_str(), w.Client.Width, w.Client.Height);
  MenuChanged(w);
  w.Dirty = RECT{0, 0, w.Client.Width, w.Client.Height};
  Present(w);
}

void WebBackend::WindowDestroyed(Window& w) {
  if (Board == &w) Board = nullptr;
  if (Side == &w) {
    Side = nullptr;
    HostHideSide();
  }
}

void WebBackend::Present(Window& w) {
  RECT d = w.Dirty;
  w.Dirty = RECT{};
  const Framebuffer& fb = w.Client;
  const RECT all{0, 0, fb.Width, fb.Height};
  if ((&w != Board && &w != Side) || !IntersectRect(&d, &d, &all)) return;
  if (&w == Side)
    HostPresentSide(fb.Pixels.data(), fb.Width, d.left, d.top, d.right, d.bottom);
  else
    HostPresent(fb.Pixels.data(), fb.Width, d.left, d.top, d.right, d.bottom);
}

void WebBackend::MenuChanged(Window& w) {
  if (&w != Board) return;
  HostSetMenu(w.Menu ? DumpJson(MenuJson(*w.Menu)).c_str() : "[]");
}

void WebBackend::TitleChanged(Window& w) {
  if (&w == Board) HostSetTitle(AnsiToUtf8(w.Title).c_str());
}

bool WebBackend::PumpEvents(bool wait) {
  if (!DrainEvents() && wait) {
    // The page keeps the bar shut while the program is busy; waiting here, it is ready (a
    // box's loop too, but then the box keeps the bar from the player).
    HostSetBusy(ProgramBusy() ? 1 : 0);
    HostWaitForEvent();
    DrainEvents();
  }
  return true;
}

// Everything the page has queued, into the platform's queue with the time it happened.
bool WebBackend::DrainEvents() {
  int ev[4];
  double at = 0;
  bool any = false;
  for (int next = HostNextEvent(ev, &at); next != static_cast<int>(PageEvent::None);
       next = HostNextEvent(ev, &at)) {
    any = true;
    const auto kind = static_cast<PageEvent>(next);
    if (kind == PageEvent::HelpSearch) {
      SearchHelp();
      continue;
    }
    if (kind == PageEvent::PieceEnded) {
      MciDeliverEndOfPiece();
      continue;
    }
    if (IsDialogEvent(kind)) {
      DialogEvent(kind, ev[1], ev[2]);
      continue;
    }
    if (!Board) continue;
    const DWORD time = static_cast<DWORD>(at - StartMs);
    switch (kind) {
    case PageEvent::ButtonDown:
      PostInput(Board, WM_LBUTTONDOWN, 0x0001, MAKELPARAM(ev[1], ev[2]), time);
      break;
    case PageEvent::MouseMove:
      PostInput(Board, WM_MOUSEMOVE, static_cast<WPARAM>(ev[3]), MAKELPARAM(ev[1], ev[2]), time);
      break;
    case PageEvent::Char:
      PostInput(Board, ev[2] ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ev[1]), MAKELPARAM(1, 0),
                time);
      break;
    case PageEvent::KeyDown:
      PostInput(Board, ev[2] ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(ev[1]),
                MAKELPARAM(1, 0), time);
      break;
    case PageEvent::KeyUp:
      PostInput(Board, ev[2] ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(ev[1]), MAKELPARAM(1, 0),
                time);
      break;
    case PageEvent::Command:
      PostInput(Board, WM_COMMAND, static_cast<WPARAM>(ev[1]), 0, time);
      break;
    case PageEvent::Close: PostInput(Board, WM_CLOSE, 0, 0, time); break;
    case PageEvent::MenuPress:
      // Queued like the click it was; the popup opens when the program takes it.
      PostInput(Board, WM_SYSCOMMAND, SC_MOUSEMENU, static_cast<LPARAM>(ev[1]), time);
      break;
    default: break; // Wake: a box was answered, its loop looks; an unknown number is dropped
    }
  }
  return any;
}

// The piece was rendered by the desktop's synthesiser at build time into music/<name>.ogg
// beside the page, named after the file's DOS name without its folder and extension.
void WebBackend::PlayPiece(const std::string& dosPath, bool fromStart) {
  std::string name = dosPath.substr(dosPath.find_last_of("\\:/") + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  HostPlayPiece(name.c_str(), fromStart ? 1 : 0);
}

void WebBackend::StopPiece() { HostStopPiece(); }

void WebBackend::OpenMenuBar(Window& w) {
  if (&w == Board) HostOpenMenuBar();
}

void WebBackend::OpenMenuPopup(Window& w, int index) {
  if (&w == Board) HostOpenMenuPopup(index);
}

int WebBackend::MessageBox(Window*, const std::string& text, const std::string& caption,
                           UINT type) {
  // The platform lays the box out with its own metrics; the page puts the parts there.
  const MessageBoxLayout layout = LayoutMessageBox(text, caption, type);
  Json buttons = Json::array();
  for (const auto& b : layout.Buttons)
    buttons.push_back({{"id", b.Id},
                       {"label", PageText(b.Label)},
                       {"rect", RectJson(b.Rect)},
                       {"default", b.Default}});
  // The keys that answer the box, as the platform's rule has them: the page only looks them up.
  Json keys = Json::object();
  for (int c = '0'; c <= 'z'; ++c)
    if (std::islower(c) || std::isdigit(c))
      if (const int id = layout.KeyAnswer(c)) keys[std::string(1, static_cast<char>(c))] = id;
  const Json box = {{"text", PageText(text)},
                    {"caption", PageText(caption)},
                    {"font", FontJson(SystemFont())},
                    {"width", layout.Width},
                    {"height", layout.Height},
                    {"textRect", RectJson(layout.Text)},
                    {"iconRect", RectJson(layout.Icon)},
                    {"icon", layout.IconKind},
                    {"escape", layout.EscapeId},
                    {"closeBox", layout.CloseBox},
                    {"keys", std::move(keys)},
                    {"buttons", std::move(buttons)}};
  HostShowBox(DumpJson(box).c_str());
  RunModalLoop([] { return HostBoxAnswer() != 0; });
  const int answer = HostBoxAnswer();
  return answer ? answer : layout.EscapeId ? layout.EscapeId : layout.Buttons.back().Id;
}

void WebBackend::RunDialog(Window*, DialogModel& model) {
  const DialogFrameInfo& f = model.Frame();
  const Json dialog = {{"caption", PageText(f.Caption)},
                       {"x", f.X},
                       {"y", f.Y},
                       {"width", f.Width},
                       {"height", f.Height},
                       {"closeBox", f.CloseBox},
                       {"font", FontJson(model.Font())},
                       {"focus", model.FirstFocus()},
                       {"controls", ControlsJson(model)}};
  Dialog = &model;
  HostShowDialog(DumpJson(dialog).c_str());
  RunModalLoop([&model] { return model.Ended(); });
  if (!model.Ended()) model.Abandon();
  HostCloseDialog();
  Dialog = nullptr;
}

void WebBackend::DialogEvent(PageEvent kind, int id, int arg) {
  if (!Dialog || Dialog->Ended()) return;
  switch (kind) {
  case PageEvent::DialogClick: Dialog->Click(id); break;
  case PageEvent::DialogEnter: Dialog->Key(DialogKey::Enter, id); break;
  case PageEvent::DialogEscape: Dialog->Key(DialogKey::Escape, id); break;
  case PageEvent::DialogCloseBox: Dialog->Close(); break;
  case PageEvent::DialogArrow: {
    constexpr DialogKey arrows[] = {DialogKey::Up, DialogKey::Down, DialogKey::Left,
                                    DialogKey::Right};
    if (arg < 0 || arg > 3) return;
    const int to = Dialog->Key(arrows[arg], id);
    if (to != id) HostFocusControl(to);
    break;
  }
  case PageEvent::DialogEdit: {
    char buffer[1024];
    const int n =
        std::clamp(HostEditText(id, buffer, sizeof buffer), 0, static_cast<int>(sizeof buffer));
    Dialog->Edit(id, std::string(buffer, static_cast<size_t>(n)));
    // Refused or not, the page shows the text the model holds.
    break;
  }
  default: return;
  }
  if (!Dialog->Ended()) HostUpdateDialog(DumpJson(ControlsJson(*Dialog)).c_str());
}

void WebBackend::SetCursor(const CursorObject* c) {
  if (!c) {
    HostSetCursor("none", 0, nullptr, nullptr, 0, 0, 0, 0);
    return;
  }
  if (c->Shape == CursorObject::Kind::Arrow)
    return HostSetCursor("default", 0, nullptr, nullptr, 0, 0, 0, 0);
  if (c->Shape == CursorObject::Kind::Wait)
    return HostSetCursor("wait", 0, nullptr, nullptr, 0, 0, 0, 0);
  const size_t need = static_cast<size_t>((c->Width + 7) / 8) * c->Height;
  if (c->Width <= 0 || c->Height <= 0 || c->AndMask.size() < need || c->XorMask.size() < need)
    return HostSetCursor("default", 0, nullptr, nullptr, 0, 0, 0, 0);
  // The page caches the picture under the pointer's name and hot spot.
  const std::string key = c->Name + "@" + std::to_string(c->HotX) + "," + std::to_string(c->HotY);
  HostSetCursor(key.c_str(), 1, c->AndMask.data(), c->XorMask.data(), c->Width, c->Height, c->HotX,
                c->HotY);
}

DWORD WebBackend::TickCount() { return static_cast<DWORD>(HostNow() - StartMs); }

void WebBackend::WaitUntil(DWORD tick) {
  // The page goes back to the browser for the pause: its timers and drawing go on, and no
  // message is handled.
  const int32_t left = static_cast<int32_t>(tick - TickCount());
  // (The page's clock may be a test's, which moves on by the pause at once: then the page only
  // lets the browser run before the game goes on.)
  if (left > 0) {
    HostSetBusy(ProgramBusy() ? 1 : 0);
    emscripten_sleep(static_cast<unsigned>(HostPause(left)));
  }
  // What arrived meanwhile waits in the platform's queue with its own time.
  DrainEvents();
}

int64_t WebBackend::TimeSeconds() {
  if (Seed >= 0) return Seed + TickCount() / 1000;
  return static_cast<int64_t>(HostWallSeconds());
}

} // namespace plat::web
