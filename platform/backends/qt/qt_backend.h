// The desktop backend: a Qt window per platform window that shows its framebuffer, a native
// menu bar, message boxes and dialogs built from the templates, pointers and the real clock.
#pragma once

#include "platform/backend.h"
#include "platform/win/window.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <map>
#include <vector>

class QAbstractEventDispatcher;
class QAction;

namespace plat::qt {

// The client area: shows the framebuffer and turns mouse and keyboard input into posted
// messages. It is painted only while the framebuffer holds what was last presented: the host's
// events are handled between handlers and in pauses, each time after everything drawn has been
// presented, and a presentation repaints what it brings at once.
class ClientWidget : public QWidget {
public:
  ClientWidget(Window& w, QWidget* parent);
  ~ClientWidget() override;
  Window& Win;
  // A size the window manager gave us that the framebuffer has not followed yet: applied
  // between handlers only, so that no drawing sees its surface change under it.
  bool ResizePending = false;

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // Null while the area is shown straight from the framebuffer (below): Qt does not paint it.
  QPaintEngine* paintEngine() const override;

private:
  // Sends the framebuffer's pixels under the area (client coordinates) to the X server.
  void ShowDirect(const QRect& area);

  // On X11 the area is a window of its own that the framebuffer's pixels are sent to as they
  // are: Qt's window image (its backing store) then holds only the menu bar, instead of a
  // second copy of the whole board.
  bool Direct = false;
  uint32_t Gc = 0; // the X graphics context the pixels are sent with
  std::vector<uint32_t> Rows;
  // Elsewhere, a few rows of the framebuffer at a time in the form Qt draws (opaque 32-bit),
  // instead of a copy of all of it: the board is drawn from framebuffer rows through this strip.
  QImage Strip;
};

// The top-level window: menu bar, client area, and the close box turned into WM_CLOSE.
class FrameWidget : public QMainWindow {
public:
  explicit FrameWidget(Window& w);
  Window& Win;
  ClientWidget* Client = nullptr;
  std::vector<std::pair<QAction*, MenuItem*>> Actions; // the menu's command items
  void BuildMenu();
  void RefreshMenu();

protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

class QtBackend : public Backend {
public:
  QtBackend();
  ~QtBackend() override;

  void WindowCreated(Window& w) override;
  void WindowDestroyed(Window& w) override;
  void Present(Window& w) override;
  void MenuChanged(Window& w) override;
  void TitleChanged(Window& w) override;
  void OpenMenuBar(Window& w) override;
  void OpenMenuPopup(Window& w, int index) override;
  bool PumpEvents(bool wait) override;
  void Wake() override;
  int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                 UINT type) override;
  void RunDialog(Window* owner, DialogModel& dialog) override;
  void SetCursor(const CursorObject* cursor) override;
  DWORD TickCount() override;
  void WaitUntil(DWORD tick) override;
  int64_t TimeSeconds() override;
  bool WinHelp(Window* owner, const std::string& hostPath, const std::string& dosName, UINT command,
               DWORD data) override;

  // The cursor the client areas show (set by the program, kept across mouse moves).
  const QCursor& ClientCursor() const { return Current; }
  static FrameWidget* FrameOf(const Window* w);

private:
  void ApplyPendingResizes();
  QCursor CursorFor(const CursorObject* cursor);

  QElapsedTimer Clock;
  std::atomic<QAbstractEventDispatcher*> Dispatcher{nullptr};
  struct CachedCursor {
    QCursor Cursor;
    std::vector<uint8_t> AndMask, XorMask; // what it was made from: the object may be reused
    int HotX, HotY;
  };
  std::map<const CursorObject*, CachedCursor> Cursors;
  QCursor Current{Qt::ArrowCursor};
  bool Quitting = false;
};

// The Qt widget of a platform window (its frame), or null for a hidden one.
QWidget* WidgetOf(const Window* w);
// A window icon with every rendition the icon has, so the window system can pick a sharp one.
QIcon WindowIconOf(const IconObject& icon);
// An icon of the program's resources for windows of the platform's own: the program's
// ("ICON_1"), the help viewer's ("HELP_ICON"); empty when the program has none.
QIcon ProgramIcon(const char* name = "ICON_1");

} // namespace plat::qt
