// The windowing interface and its class library: modules, applications, windows with response
// tables, menus, message boxes, pointers, icons and the tick count.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win/clock.h"
#include "platform/win/types.h"
#include "platform/win/window_object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- functions of the window manager --------------------------------------------------------
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase); // rect null: the whole client
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);

int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

HMENU GetMenu(HWND window);
HMENU GetSubMenu(HMENU menu, int position);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags); // returns the previous state, or -1
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
BOOL DrawMenuBar(HWND window);

// Pointers. The system's own are named by these pseudo-resource names with no instance.
extern const char* const IDC_ARROW;
extern const char* const IDC_WAIT;
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HCURSOR LoadCursor(HINSTANCE instance, int id);
HCURSOR SetCursor(HCURSOR cursor);
BOOL DestroyCursor(HCURSOR cursor);
HICON LoadIcon(HINSTANCE instance, const char* name);
BOOL DestroyIcon(HICON icon);

// Double clicks: the second press within this time (ms) and within a rectangle of
// SM_CXDOUBLECLK x SM_CYDOUBLECLK pixels around the first, for a class with CS_DBLCLKS.
BOOL SetDoubleClickTime(UINT ms); // 0: the default, 500 ms
UINT GetDoubleClickTime();
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
int GetSystemMetrics(int index);

struct WNDCLASS {
  UINT style = 0;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  const char* lpszClassName = nullptr;
};
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_VREDRAW = 0x0001;

// ---- the class library ----------------------------------------------------------------------
class TWindow;
class TFrameWindow;
class TDialog;

// A resource id: a name or a number.
struct TResId {
  TResId(const char* name) : Name(name) {}
  TResId(int id) : Id(id) {}
  const char* Name = nullptr;
  int Id = 0;
  bool IsNumber() const { return Name == nullptr; }
};

// A program module: where its resources live, and the modal running of its dialogs.
class TModule {
public:
  explicit TModule(const char* name);
  virtual ~TModule();
  HINSTANCE GetInstance() const { return Instance; }
  const std::string& GetName() const { return Name; }
  // Takes the dialog made with new, runs it modally and deletes it; answers the code it ended
  // with (IDOK, IDCANCEL, or -1 when it could not be created).
  int ExecDialog(TDialog* dialog);

private:
  std::string Name;
  HINSTANCE Instance;
};

class TApplication : public TModule {
public:
  explicit TApplication(const char* name);
  ~TApplication() override;
  virtual void InitMainWindow() {}
  // Takes the window made with new: the application deletes it when it goes, or when another
  // main window takes its place.
  void SetMainWindow(TFrameWindow* window);
  TFrameWindow* GetMainWindow() const { return MainWindow.get(); }
  // Creates and shows the main window and runs the message loop until the quit message;
  // answers its exit code.
  int Run();

private:
  std::unique_ptr<TFrameWindow> MainWindow;
};

TApplication* GetApplicationObject();

class TWindow {
public:
  struct TAttr {
    DWORD Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    int X = 0, Y = 0, W = 0, H = 0;
    int MenuId = 0;
  };

  TWindow(TWindow* parent, const char* title, TModule* module = nullptr);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND GetHandle() const { return Handle.get(); }
  operator HWND() const { return Handle.get(); }
  TWindow* GetParentWindow() const { return Parent; }
  TApplication* GetApplication() const;
  TModule* GetModule() const;
  const std::string& GetTitle() const { return Title; }
  void SetBkgndColor(COLORREF colour) {
    BkgndColor = colour;
    BkgndSet = true;
  }

  // Creates the platform window from Attr and the class registration.
  virtual bool Create();
  virtual bool CanClose() { return true; }
  virtual const char* GetClassName() { return "TWindow"; }
  virtual void GetWindowClass(WNDCLASS& wc);
  virtual void Paint(HDC dc, bool erase, RECT& rect) {}
  void Invalidate(bool erase = true);
  void CloseWindow(int retVal = 0); // asks CanClose, then destroys
  void Destroy(int retVal = 0);

  // Message handling: the response table of the most derived class first, then the defaults.
  virtual bool Find(const MSG& msg, LRESULT& result) { return false; }
  LRESULT HandleMessage(const MSG& msg);

  TAttr Attr;

protected:
  virtual LRESULT DefaultProcessing(const MSG& msg);
  void EvPaintDefault();

private:
  TWindow* Parent;
  TModule* Module;
  std::string Title;
  std::unique_ptr<plat::Window> Handle; // the platform's window, made by Create
  COLORREF BkgndColor = RGB(255, 255, 255);
  bool BkgndSet = false;
  friend struct WindowFriend;
};

class TFrameWindow : public TWindow {
public:
  TFrameWindow(TWindow* parent, const char* title, TWindow* client = nullptr,
               bool shrinkToClient = false, TModule* module = nullptr);
  void AssignMenu(TResId menuId);
};

// Response tables: an array of entries per class, searched in order. Each entry calls a
// (virtual) member function with the message's arguments cracked.
template <class T> struct TResponseEntry {
  UINT Msg;
  UINT Id; // the command number for WM_COMMAND, else 0
  void (*Call)(T&, const MSG&);
};

namespace plat::rt {
template <class T, void (T::*F)()> void Command(T& w, const MSG&) { (w.*F)(); }
template <class T, void (T::*F)(UINT, POINT&)> void Mouse(T& w, const MSG& m) {
  POINT p{static_cast<int16_t>(LOWORD(static_cast<DWORD>(m.lParam))),
          static_cast<int16_t>(HIWORD(static_cast<DWORD>(m.lParam)))};
  (w.*F)(m.wParam, p);
}
template <class T, void (T::*F)(UINT, UINT, UINT)> void Char(T& w, const MSG& m) {
  (w.*F)(m.wParam, LOWORD(static_cast<DWORD>(m.lParam)), HIWORD(static_cast<DWORD>(m.lParam)));
}
template <class T, size_t N> bool Search(T& w, const TResponseEntry<T> (&table)[N], const MSG& m) {
  for (const auto& e : table) {
    if (e.Msg != m.message) continue;
    if (m.message == WM_COMMAND && e.Id != LOWORD(m.wParam)) continue;
    e.Call(w, m);
    return true;
  }
  return false;
}
} // namespace plat::rt

#define DM_EV_COMMAND(T, id, fn)                                                                   \
  TResponseEntry<T> { WM_COMMAND, id, &plat::rt::Command<T, &T::fn> }
#define DM_EV_LBUTTONDOWN(T, fn)                                                                   \
  TResponseEntry<T> { WM_LBUTTONDOWN, 0, &plat::rt::Mouse<T, &T::fn> }
#define DM_EV_MOUSEMOVE(T, fn)                                                                     \
  TResponseEntry<T> { WM_MOUSEMOVE, 0, &plat::rt::Mouse<T, &T::fn> }
#define DM_EV_CHAR(T, fn)                                                                          \
  TResponseEntry<T> { WM_CHAR, 0, &plat::rt::Char<T, &T::fn> }

namespace plat {
// The message loop's pieces, shared by TApplication::Run and the modal loops.
bool GetMessage(MSG& msg);  // false on WM_QUIT
bool PeekMessage(MSG& msg); // false when nothing is waiting
void DispatchMessage(const MSG& msg);
// Called after every dispatched message has been handled (test builds check invariants here).
void SetAfterDispatchHook(std::function<void(const MSG&)> hook);
// How many handlers are running: 0 in the hook after a message of the outermost loop, more for
// a message that a modal box or dialog dispatched in the middle of its owner's handler.
int DispatchDepth();
// The program is running a handler of its own (a pause, an animation, the computer's turn), not
// waiting for input in its message loop or a box's: the classic desktop could not open a busy
// window's menu then. A backend asks this when the menu bar is pressed and, while it answers
// true, posts the press (MenuBarPressed) instead of opening the menu.
bool ProgramBusy();
// A press on the menu bar's title at place `index`, queued like any input: when the program
// takes it, the title's popup opens (Backend::OpenMenuPopup) or its command is chosen.
void MenuBarPressed(HWND window, int index);
// Delivers input from a backend as it arrives: queued with the time it happened (default: now),
// and dropped while the window is disabled. A left press may become a double click, the menu
// keys (F10, Alt pressed and released alone) add a WM_SYSCOMMAND SC_KEYMENU.
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time);
// A box or dialog took the user's press: the next press on a window is a first one.
void ForgetPress();
// Runs the queue without input until done() answers true (modal boxes and dialogs).
void RunModalLoop(const std::function<bool()>& done);
// Gives the backend every window's pixels drawn and not yet shown. The platform does it before
// the program waits (for input, a pause, a box or a dialog), so that what the user sees then is
// decided here, the same on every host.
void PresentDirtyWindows();
// Every top-level window that exists, in creation order.
const std::vector<Window*>& AllWindows();
int QuitCode();
bool QuitRequested();
void ResetMessageQueue(); // tests: forget every window and message
} // namespace plat
