// The class library's module, application and window classes over the platform's windows.
#include "platform/win/window.h"

#include "platform/backend.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/res/resources.h"
#include "platform/win/dialog.h"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <memory>

namespace plat {
// Carries a program from start to exit code and joins its window objects to the platform's
// windows. Run creates the main window and dispatches messages until the loop ends; each reaches
// HandleMessage, which tries Find first and falls back to DefaultProcessing. Create builds and
// registers the platform window, Destroy only marks it destroyed, and the destructor unregisters
// and frees it. The application is found through one global pointer.
void RegisterWindow(Window* w);
void UnregisterWindow(Window* w);
std::unique_ptr<MenuObject> BuildMenu(const MenuTemplate& t);
} // namespace plat

namespace plat {
struct Module {};
} // namespace plat

namespace {
TApplication* TheApplication = nullptr;
plat::Module TheModule{};
} // namespace

TModule::TModule(const char* name) : Name(name ? name : ""), Instance(&TheModule) {}
TModule::~TModule() = default;

// Takes ownership: the dialog is deleted when Execute returns or throws. A null dialog answers -1.
int TModule::ExecDialog(TDialog* dialog) {
  std::unique_ptr<TDialog> owned(dialog);
  return owned ? owned->Execute() : -1;
}

TApplication::TApplication(const char* name) : TModule(name) { TheApplication = this; }
TApplication::~TApplication() {
  // The window goes while it can still find its application.
  MainWindow.reset();
  // An application constructed later has replaced the pointer, and then it must stay.
  if (TheApplication == this) TheApplication = nullptr;
}

void TApplication::SetMainWindow(TFrameWindow* window) {
  // Takes ownership and deletes the previous window. Resetting to the pointer already held would
  // delete the window still in use, hence the test.
  if (window != MainWindow.get()) MainWindow.reset(window);
}

TApplication* GetApplicationObject() { return TheApplication; }

int TApplication::Run() {
  InitMainWindow();
  if (!MainWindow) return 1;
  if (!MainWindow->Create()) return 1;
  MSG msg;
  while (plat::GetMessage(msg)) plat::DispatchMessage(msg);
  return plat::QuitCode();
}

// ---- TWindow ------------------------------------------------------------------------------

TWindow::TWindow(TWindow* parent, const char* title, TModule* module)
    : Parent(parent), Module(module), Title(title ? title : "") {}

TWindow::~TWindow() {
  if (!Handle) return;
  plat::FinishDrawing(); // before its pixels go
  // Already without a handle while the platform lets go of it; the menu and icon go with it.
  std::unique_ptr<plat::Window> h = std::move(Handle);
  // This also drops the messages still queued for the window, so none is left holding its pointer.
  plat::UnregisterWindow(h.get());
  // After Destroy the backend has already been told, so it is not told twice.
  if (!h->Destroyed && plat::HasBackend()) plat::TheBackend().WindowDestroyed(*h);
  h->Owner = nullptr;
}

TApplication* TWindow::GetApplication() const { return TheApplication; }
TModule* TWindow::GetModule() const { return Module ? Module : TheApplication; }

void TWindow::GetWindowClass(WNDCLASS& wc) {
  wc.style = CS_DBLCLKS;
  wc.hIcon = nullptr;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = GetClassName();
}

// Outer frame sizes of the classic window: a 4-pixel sizing border, a 20-pixel caption (its
// bottom line included) and an 18-pixel one-line menu bar. 640 x 480 leaves 632 x 434.
static void ClientSizeFor(DWORD style, bool hasMenu, int outerW, int outerH, int& w, int& h) {
  int frame = (style & WS_THICKFRAME) ? 4 : ((style & WS_BORDER) ? 1 : 0);
  // WS_CAPTION contains the WS_BORDER bit, so the whole mask is compared: a window with WS_BORDER
  // alone gets a 1-pixel frame and no caption.
  int caption = ((style & WS_CAPTION) == WS_CAPTION) ? 20 : 0;
  int menu = hasMenu ? 18 : 0;
  w = std::max(0, outerW - 2 * frame);
  h = std::max(0, outerH - 2 * frame - caption - menu);
}

bool TWindow::Create() {
  if (Handle) return true;
  WNDCLASS wc;
  GetWindowClass(wc);
  auto owned = std::make_unique<plat::Window>();
  plat::Window* w = owned.get();
  w->Owner = this;
  w->Title = Title;
  w->ClassName = GetClassName();
  w->ClassStyle = wc.style;
  w->Style = Attr.Style;
  w->X = Attr.X;
  w->Y = Attr.Y;
  w->OuterWidth = Attr.W;
  w->OuterHeight = Attr.H;
  w->Icon.reset(wc.hIcon);
  // The menu comes before the client size, which depends on it. An id without a resource leaves
  // Menu null, and no bar height is taken off.
  if (Attr.MenuId) {
    if (const auto* r = plat::FindResource(plat::ResourceType::Menu, Attr.MenuId))
      w->Menu = plat::BuildMenu(*static_cast<const plat::MenuTemplate*>(r->Data));
  }
  int cw = 0, ch = 0;
  // A window created invisible keeps a 0 x 0 client area with no pixels.
  if (Attr.Style & WS_VISIBLE)
    ClientSizeFor(Attr.Style, w->Menu != nullptr, Attr.W, Attr.H, cw, ch);
  w->Client.Width = cw;
  w->Client.Height = ch;
  COLORREF bk = BkgndSet ? BkgndColor : RGB(255, 255, 255);
  // A COLORREF has red in its low byte, the framebuffer has blue there: RGB(255, 128, 0) is
  // 0x000080FF and becomes 0x00FF8000.
  uint32_t px = (static_cast<uint32_t>(GetRValue(bk)) << 16) |
                (static_cast<uint32_t>(GetGValue(bk)) << 8) | GetBValue(bk);
  w->Client.Pixels.assign(static_cast<size_t>(cw) * ch, px);
  w->Visible = (Attr.Style & WS_VISIBLE) != 0;
  Handle = std::move(owned);
  // DispatchMessage and SendMessage ignore a window that is not registered, so this precedes
  // anything that could send it a message.
  plat::RegisterWindow(w);
  if (plat::HasBackend()) plat::TheBackend().WindowCreated(*w);
  if (w->Visible) InvalidateRect(w, nullptr, TRUE);
  return true;
}

void TWindow::Invalidate(bool erase) {
  if (Handle) InvalidateRect(Handle.get(), nullptr, erase ? TRUE : FALSE);
}

// CanClose is asked only on this path; a direct call to Destroy does not ask it.
void TWindow::CloseWindow(int retVal) {
  if (CanClose()) Destroy(retVal);
}

void TWindow::Destroy(int retVal) {
  if (!Handle || Handle->Destroyed) return;
  // Sent before the mark is set, because SendMessage skips a destroyed window. The platform window
  // itself stays allocated until the destructor, so handles held by callers up the stack still
  // point to it.
  SendMessage(Handle.get(), WM_DESTROY, 0, 0);
  Handle->Destroyed = true;
  if (plat::HasBackend()) plat::TheBackend().WindowDestroyed(*Handle);
  auto* app = GetApplication();
  // Only the main window ends the program; retVal comes back from Run through QuitCode.
  if (app && app->GetMainWindow() == this) {
    plat::Record(plat::Json{{"quit", true}});
    PostQuitMessage(retVal);
  }
}

LRESULT TWindow::HandleMessage(const MSG& msg) {
  LRESULT result = 0;
  if (Find(msg, result)) return result;
  return DefaultProcessing(msg);
}

void TWindow::EvPaintDefault() {
  HWND w = Handle.get();
  // The area and erase flag are copied and cleared before painting. Left set, they would bring
  // WM_PAINT again and again; cleared afterwards, they would lose whatever Paint itself
  // invalidates.
  RECT r = w->Invalid;
  bool erase = w->InvalidErase;
  w->Invalid = RECT{};
  w->InvalidErase = false;
  HDC dc = GetDC(w);
  if (erase) {
    HBRUSH brush = CreateSolidBrush(BkgndSet ? BkgndColor : RGB(255, 255, 255));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  Paint(dc, erase, r);
  ReleaseDC(w, dc);
}

LRESULT TWindow::DefaultProcessing(const MSG& msg) {
  switch (msg.message) {
  case WM_PAINT:
    if (Handle && !Handle->Destroyed) EvPaintDefault();
    return 0;
  case WM_CLOSE: CloseWindow(0); return 0;
  case WM_SYSCOMMAND: {
    if (!Handle || Handle->Destroyed || !Handle->Menu || !plat::HasBackend()) return 0;
    // F10 or Alt alone (decided as the keys arrived): the menu bar takes the keyboard.
    if ((msg.wParam & 0xFFF0) == SC_KEYMENU) plat::TheBackend().OpenMenuBar(*Handle);
    // The bar pressed while the program was busy: now that it is ready, the press opens the
    // title's popup, or chooses the title's own command.
    const auto& bar = Handle->Menu->Items;
    const auto index = static_cast<size_t>(msg.lParam);
    // The mask ignores the low four bits, so 0xF095 still counts as SC_MOUSEMENU. The index was
    // queued earlier and is checked against the bar as it is now.
    if ((msg.wParam & 0xFFF0) == SC_MOUSEMENU && msg.lParam >= 0 && index < bar.size()) {
      // A title without a popup acts as a command, handled at once instead of queued, and keeps
      // the time of the original press.
      if (bar[index].Popup)
        plat::TheBackend().OpenMenuPopup(*Handle, static_cast<int>(index));
      else if (!bar[index].Grayed)
        return HandleMessage(MSG{Handle.get(), WM_COMMAND, bar[index].Id, 0, msg.time});
    }
    return 0;
  }
  default: return 0;
  }
}

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* client, bool shrinkToClient,
                           TModule* module)
    : TWindow(parent, title, module) {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
}

// A menu named by text instead of number gives id 0, and Create then builds no menu.
void TFrameWindow::AssignMenu(TResId menuId) { Attr.MenuId = menuId.IsNumber() ? menuId.Id : 0; }

// Skips CanClose and passes exit code 0. A second call answers FALSE, since Destroy has set the
// mark.
BOOL DestroyWindow(HWND w) {
  if (!w || w->Destroyed || !w->Owner) return FALSE;
  w->Owner->Destroy(0);
  return TRUE;
}
