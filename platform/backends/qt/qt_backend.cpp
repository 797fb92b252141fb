// The desktop backend's windows, menus, input, pointers and clock.
#include "platform/backends/qt/qt_backend.h"
#include "platform/win/codepage.h"

#include "platform/backends/qt/help_viewer.h"
#include "platform/win/trace.h"

#include <QAbstractEventDispatcher>
#include <memory>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace plat::qt {

namespace {

// The programs' 8-bit text as the host's.
QString HostText(const std::string& s) {
  const std::string utf8 = AnsiToUtf8(s);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

LPARAM PointParam(const QPointF& p) {
  return MAKELPARAM(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

QtBackend* Self = nullptr;

// Qt's bar leaves a command item on the bar itself ("Quit") out of reach of the keyboard: once
// the arrows walk onto it, the keys go back to the client area. The classic bar carries it out
// with Enter, leaves it with Escape and walks on with the arrows.
bool BarItemKey(QMainWindow* frame, QKeyEvent* e) {
  QMenuBar* bar = frame->menuWidget() ? frame->menuBar() : nullptr;
  QAction* a = bar ? bar->activeAction() : nullptr;
  if (!a || a->menu()) return false;
  const QList<QAction*> all = bar->actions();
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space:
  case Qt::Key_Down:
    bar->setActiveAction(nullptr);
    if (a->isEnabled()) a->trigger();
    return true;
  case Qt::Key_Escape: bar->setActiveAction(nullptr); return true;
  case Qt::Key_Left:
  case Qt::Key_Right: {
    qsizetype i = all.indexOf(a), n = all.size();
    if (i < 0 || n == 0) return false;
    bar->setActiveAction(all[(i + (e->key() == Qt::Key_Right ? 1 : n - 1)) % n]);
    return true;
  }
  default: return false;
  }
}

// Fusion marks a title of the bar only while its popup is open; a bar that the keyboard opened
// (it has the focus) shows its chosen title the same way, as the classic bar does.
class KeyboardBarStyle : public QProxyStyle {
public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item && widget && widget->hasFocus() &&
        (item->state & State_Selected)) {
      QStyleOptionMenuItem marked = *item;
      marked.state |= State_Sunken;
      QProxyStyle::drawControl(element, &marked, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

QStyle* BarStyle() {
  static QPointer<KeyboardBarStyle> style;
  if (!style) {
    style = new KeyboardBarStyle;
    style->setParent(qApp); // goes with the application
  }
  return style;
}

} // namespace

// ---- the client area ------------------------------------------------------------------------

namespace {

xcb_connection_t* XConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The visual the X server's screens draw windows with, when it takes the framebuffer's pixels
// as they are: 32 bits a pixel, least significant byte first, blue, green and red in its low
// three bytes (as the framebuffer keeps them). 0 when it does not.
uint32_t VisualTakingPixels(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return 0;
  bool wide = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24) wide = f.data->bits_per_pixel == 32;
  if (!wide) return 0;
  uint32_t visual = 0;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
    bool fits = false;
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
      if (d.data->depth != 24) continue;
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        fits |= v.data->visual_id == s.data->root_visual &&
                v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
                v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu;
    }
    if (!fits || (visual && visual != s.data->root_visual)) return 0;
    visual = s.data->root_visual;
  }
  return visual;
}

// Whole scale factors (the desktops' own factors, which the start rounds to whole ones) stay
// crisp: each framebuffer pixel becomes a square block of screen pixels.
bool Whole(qreal ratio) { return std::abs(ratio - std::round(ratio)) < 1e-6; }

} // namespace

ClientWidget::ClientWidget(Window& w, QWidget* parent) : QWidget(parent), Win(w) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(1, 1);
  if (xcb_connection_t* c = XConnection();
      c && VisualTakingPixels(c) && Whole(devicePixelRatioF())) {
    Direct = true;
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
  }
}

ClientWidget::~ClientWidget() {
  if (Gc)
    if (xcb_connection_t* c = XConnection()) xcb_free_gc(c, Gc);
}

QPaintEngine* ClientWidget::paintEngine() const {
  return Direct ? nullptr : QWidget::paintEngine();
}

void ClientWidget::ShowDirect(const QRect& area) {
  xcb_connection_t* c = XConnection();
  const auto window = static_cast<xcb_window_t>(winId());
  if (!Gc) {
    // Qt may have given the window another visual than the screen's: then Qt draws it.
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const bool fits = a && g && a->visual == VisualTakingPixels(c) && g->depth == 24;
    std::free(a);
    std::free(g);
    if (!fits) {
      Direct = false;
      setAttribute(Qt::WA_PaintOnScreen, false);
      update();
      return;
    }
    Gc = xcb_generate_id(c);
    xcb_create_gc(c, Gc, window, 0, nullptr);
  }
  const int scale = std::max(1, static_cast<int>(std::lround(devicePixelRatioF())));
  const Framebuffer& fb = Win.Client;
  const QRect pixels(0, 0, fb.Width, fb.Height);
  const QRect image = area.intersected(pixels);
  if (!image.isEmpty()) {
    // A few rows a request, each request within what the server accepts.
    const int width = image.width() * scale;
    const size_t most = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int chunk = static_cast<int>(std::clamp<size_t>(most / (size_t(width) * 4), 1, 16));
    Rows.resize(static_cast<size_t>(width) * chunk);
    const int top = image.top() * scale, bottom = (image.bottom() + 1) * scale;
    for (int y = top; y < bottom; y += chunk) {
      const int rows = std::min(chunk, bottom - y);
      for (int j = 0; j < rows; ++j) {
        const uint32_t* src =
            fb.Pixels.data() + static_cast<size_t>((y + j) / scale) * fb.Width + image.left();
        uint32_t* dst = Rows.data() + static_cast<size_t>(j) * width;
        if (scale == 1)
          std::memcpy(dst, src, static_cast<size_t>(width) * sizeof *dst);
        else
          for (int x = 0; x < width; ++x) dst[x] = src[x / scale];
      }
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, Gc, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(rows), static_cast<int16_t>(image.left() * scale),
                    static_cast<int16_t>(y), 0, 24,
                    static_cast<uint32_t>(static_cast<size_t>(width) * rows * sizeof(uint32_t)),
                    reinterpret_cast<const uint8_t*>(Rows.data()));
    }
  }
  // Beyond the framebuffer (a resize not followed yet): the window background.
  const QRegion rest = QRegion(area).subtracted(QRegion(pixels));
  if (!rest.isEmpty()) {
    const uint32_t white = 0xFFFFFFu;
    xcb_change_gc(c, Gc, XCB_GC_FOREGROUND, &white);
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : rest)
      rects.push_back({static_cast<int16_t>(r.x() * scale), static_cast<int16_t>(r.y() * scale),
                       static_cast<uint16_t>(r.width() * scale),
                       static_cast<uint16_t>(r.height() * scale)});
    xcb_poly_fill_rectangle(c, window, Gc, static_cast<uint32_t>(rects.size()), rects.data());
  }
  xcb_flush(c);
}

void ClientWidget::paintEvent(QPaintEvent* e) {
  if (Direct) {
    ShowDirect(e->rect());
    if (Direct) {
      TraceMark("shown");
      return;
    }
  }
  QPainter p(this);
  // A fractional factor (only a QT_SCALE_FACTOR such as 1.5 gives one) would make the blocks
  // of whole factors one and two pixels wide by turns, which tears thin lines and letters: there
  // the board is scaled smoothly, and always whole, so that no seam shows where one painted
  // part meets another.
  const qreal ratio = devicePixelRatioF();
  const bool whole = Whole(ratio);
  p.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
  const Framebuffer& fb = Win.Client;
  const QRect pixels(0, 0, fb.Width, fb.Height);
  const QRect area = whole ? e->rect() : e->rect().united(pixels);
  const QRect image = area.intersected(pixels);
  if (!image.isEmpty()) {
    // (Smoothly scaled, the board is one strip: strips scaled apart would show their edges.)
    const int StripRows = whole ? 32 : fb.Height;
    if (Strip.width() < fb.Width || Strip.height() < StripRows)
      Strip = QImage(fb.Width, StripRows, QImage::Format_RGB32);
    const int left = image.left(), right = image.right() + 1;
    for (int y = image.top(); y <= image.bottom(); y += StripRows) {
      const int rows = std::min(StripRows, image.bottom() + 1 - y);
      for (int j = 0; j < rows; ++j) {
        const uint32_t* src = fb.Pixels.data() + static_cast<size_t>(y + j) * fb.Width;
        auto* dst = reinterpret_cast<uint32_t*>(Strip.scanLine(j));
        for (int x = left; x < right; ++x) dst[x] = src[x] | 0xFF000000u;
      }
      p.drawImage(QRect(left, y, right - left, rows), Strip, QRect(left, 0, right - left, rows));
    }
  }
  // Beyond the framebuffer (a resize not followed yet): the window background.
  QRegion rest = QRegion(area).subtracted(QRegion(pixels));
  for (const QRect& r : rest) p.fillRect(r, Qt::white);
  TraceMark("shown");
}

void ClientWidget::mousePressEvent(QMouseEvent* e) {
  // The bar that F10 or Alt opened is a menu too: the click that leaves it goes no further.
  auto* frame = static_cast<QMainWindow*>(window());
  const bool barOpen = frame->menuWidget() && frame->menuBar()->activeAction();
  setFocus(Qt::MouseFocusReason);
  if (barOpen) {
    frame->menuBar()->setActiveAction(nullptr);
    return;
  }
  if (e->button() == Qt::LeftButton)
    PostInput(&Win, WM_LBUTTONDOWN, 0x0001, PointParam(e->position()));
}

// Qt's own double clicks are not the program's: the platform decides from the presses' times
// and places, for the window classes that ask for double clicks.
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void ClientWidget::mouseMoveEvent(QMouseEvent* e) {
  WPARAM keys = (e->buttons() & Qt::LeftButton) ? 0x0001 : 0;
  PostInput(&Win, WM_MOUSEMOVE, keys, PointParam(e->position()));
}

void ClientWidget::keyPressEvent(QKeyEvent* e) {
  if (BarItemKey(static_cast<QMainWindow*>(window()), e)) return;
  // The keys of the menu bar: which of them open it is the platform's rule.
  if (e->key() == Qt::Key_Alt || e->key() == Qt::Key_F10) {
    PostInput(&Win, WM_SYSKEYDOWN, e->key() == Qt::Key_Alt ? VK_MENU : VK_F10, MAKELPARAM(1, 0));
    return;
  }
  const bool alt = e->modifiers() & Qt::AltModifier;
  // Any other key: Alt is no longer pressed alone.
  PostInput(&Win, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, 0, MAKELPARAM(1, 0));
  const QString text = e->text();
  if (text.isEmpty()) {
    QWidget::keyPressEvent(e);
    return;
  }
  for (QChar c : text) {
    // The programs' texts are 8-bit: a character their code page lacks is not typed.
    auto byte = UnicodeToAnsi(c.unicode());
    if (!byte) continue;
    // With Alt held a letter is a menu mnemonic, not typing; the menus carry none.
    PostInput(&Win, alt ? WM_SYSCHAR : WM_CHAR, *byte, MAKELPARAM(1, 0));
  }
}

void ClientWidget::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat() || (e->key() != Qt::Key_Alt && e->key() != Qt::Key_F10)) {
    QWidget::keyReleaseEvent(e);
    return;
  }
  PostInput(&Win, WM_SYSKEYUP, e->key() == Qt::Key_Alt ? VK_MENU : VK_F10, MAKELPARAM(1, 0));
}

void ClientWidget::resizeEvent(QResizeEvent*) { ResizePending = true; }

// ---- the frame ------------------------------------------------------------------------------

namespace {
QPixmap PixmapOf(int w, int h, const std::vector<uint32_t>& px) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, px[static_cast<size_t>(y) * w + x]);
  return QPixmap::fromImage(img);
}
} // namespace

QIcon WindowIconOf(const IconObject& ico) {
  QIcon icon;
  bool classSize = false; // the class icon itself, unless a rendition of its size was drawn
  for (const IconObject::Rendition& r : ico.Sizes) {
    icon.addPixmap(PixmapOf(r.Size, r.Size, r.Pixels));
    classSize |= r.Size == ico.Width && r.Size == ico.Height;
  }
  if (!classSize && !ico.Pixels.empty())
    icon.addPixmap(PixmapOf(ico.Width, ico.Height, ico.Pixels));
  return icon;
}

QIcon ProgramIcon(const char* name) {
  std::unique_ptr<IconObject> ico(LoadProgramIcon(name));
  return ico ? WindowIconOf(*ico) : QIcon();
}

FrameWidget::FrameWidget(Window& w) : Win(w) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(HostText(w.Title));
  if (w.Icon) setWindowIcon(WindowIconOf(*w.Icon));
  if (w.Menu) BuildMenu();
  Client = new ClientWidget(w, this);
  setCentralWidget(Client);
  Client->setCursor(Self ? Self->ClientCursor() : QCursor(Qt::ArrowCursor));
  int menuHeight = w.Menu ? menuBar()->sizeHint().height() : 0;
  resize(w.Client.Width, w.Client.Height + menuHeight);
  move(w.X, w.Y);
}

void FrameWidget::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setStyle(BarStyle());
  bar->removeEventFilter(this);
  bar->installEventFilter(this);
  bar->clear();
  Actions.clear();
  for (MenuItem& item : Win.Menu->Items) {
    if (item.Popup) {
      QMenu* menu = bar->addMenu(HostText(item.Text));
      // A click outside an open menu only closes it, as the classic desktop's menus do: Qt
      // would hand the same press on to the board under it (a score entered, the dice rolled).
      menu->setAttribute(Qt::WA_NoMouseReplay);
      for (MenuItem& sub : item.Popup->Items) {
        if (sub.Popup) continue; // nested popups: none in this program's menus
        QAction* a = menu->addAction(HostText(sub.Text));
        Actions.emplace_back(a, &sub);
      }
    } else {
      Actions.emplace_back(bar->addAction(HostText(item.Text)), &item);
    }
  }
  HWND hwnd = &Win;
  for (auto& [action, item] : Actions) {
    MenuItem* it = item;
    QAction* a = action;
    QObject::connect(a, &QAction::triggered, this, [this, hwnd, a, it] {
      // The mark moves only when the program says so (CheckMenuItem and DrawMenuBar).
      if (a->isCheckable()) a->setChecked(it->Checked);
      PostInput(hwnd, WM_COMMAND, it->Id, 0);
    });
  }
  RefreshMenu();
}

void FrameWidget::RefreshMenu() {
  for (auto& [action, item] : Actions) {
    // Only checked items are checkable, so that unchecked ones show no empty box.
    action->setCheckable(item->Checked);
    action->setChecked(item->Checked);
    action->setEnabled(!item->Grayed);
    action->setText(HostText(item->Text));
  }
}

bool FrameWidget::eventFilter(QObject* watched, QEvent* e) {
  // A busy program's bar does not open: the press waits in the queue with the other input and
  // opens the popup when the program takes it (Qt would open it at once, and a command chosen
  // there would wait until the program is ready).
  QMenuBar* bar = menuWidget() ? menuBar() : nullptr;
  if (watched != bar || !ProgramBusy()) return QMainWindow::eventFilter(watched, e);
  switch (e->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() == Qt::LeftButton)
      if (QAction* a = bar->actionAt(m->position().toPoint()))
        MenuBarPressed(&Win, static_cast<int>(bar->actions().indexOf(a)));
    return true;
  }
  case QEvent::MouseButtonRelease:
  case QEvent::MouseMove: return true;
  default: return QMainWindow::eventFilter(watched, e);
  }
}

void FrameWidget::closeEvent(QCloseEvent* e) {
  // The program decides: WM_CLOSE asks CanClose, and the window goes when it is destroyed.
  e->ignore();
  PostInput(&Win, WM_CLOSE, 0, 0);
}

FrameWidget* QtBackend::FrameOf(const Window* w) {
  return w ? static_cast<FrameWidget*>(w->BackendData) : nullptr;
}

QWidget* WidgetOf(const Window* w) { return QtBackend::FrameOf(w); }

// ---- the backend ----------------------------------------------------------------------------

QtBackend::QtBackend() {
  Self = this;
  Clock.start();
  Dispatcher = QAbstractEventDispatcher::instance();
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] { Quitting = true; });
}

QtBackend::~QtBackend() {
  for (Window* w : AllWindows()) {
    delete FrameOf(w);
    w->BackendData = nullptr;
  }
  if (Self == this) Self = nullptr;
}

void QtBackend::WindowCreated(Window& w) {
  // Hidden windows (the music's notification window) only receive messages.
  if (!w.Visible) return;
  auto* f = new FrameWidget(w);
  w.BackendData = f;
  f->show();
  // The client area must come out at the framebuffer's size whatever the bar's height is.
  const QSize want(w.Client.Width, w.Client.Height);
  if (f->Client->size() != want) f->resize(f->size() + (want - f->Client->size()));
  f->Client->setFocus();
}

void QtBackend::WindowDestroyed(Window& w) {
  FrameWidget* f = FrameOf(&w);
  w.BackendData = nullptr;
  if (!f) return;
  f->hide();
  delete f;
}

void QtBackend::Present(Window& w) {
  FrameWidget* f = FrameOf(&w);
  RECT d = w.Dirty;
  w.Dirty = RECT{};
  if (!f || IsRectEmpty(&d)) return;
  // Synchronous: animations draw frame after frame inside one handler.
  f->Client->repaint(QRect(d.left, d.top, d.right - d.left, d.bottom - d.top));
}

void QtBackend::MenuChanged(Window& w) {
  if (FrameWidget* f = FrameOf(&w)) f->RefreshMenu();
}

void QtBackend::TitleChanged(Window& w) {
  if (FrameWidget* f = FrameOf(&w)) f->setWindowTitle(HostText(w.Title));
}

void QtBackend::OpenMenuBar(Window& w) {
  FrameWidget* f = FrameOf(&w);
  if (!f || !f->menuWidget()) return;
  QMenuBar* bar = f->menuBar();
  const QList<QAction*> all = bar->actions();
  if (all.isEmpty()) return;
  // Qt offers no public call for the bar's keyboard mode, but Escape in a popup that the bar
  // opened leaves exactly that state: the title highlighted, no popup, the arrows walking the
  // bar, Enter or Down opening the popup, Escape leaving.
  bar->setActiveAction(all.first());
  if (QWidget* popup = QApplication::activePopupWidget()) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup, &escape);
  }
}

void QtBackend::OpenMenuPopup(Window& w, int index) {
  FrameWidget* f = FrameOf(&w);
  if (!f || !f->menuWidget()) return;
  QMenuBar* bar = f->menuBar();
  const QList<QAction*> all = bar->actions();
  if (index < 0 || index >= all.size() || !all[index]->menu()) return;
  bar->setActiveAction(all[index]); // a title with a popup: the popup opens
}

void QtBackend::ApplyPendingResizes() {
  for (Window* w : AllWindows()) {
    FrameWidget* f = FrameOf(w);
    if (!f || !f->Client->ResizePending || w->Destroyed) continue;
    ClientWidget* c = f->Client;
    c->ResizePending = false;
    const int nw = std::max(1, c->width()), nh = std::max(1, c->height());
    // The framebuffer keeps its old pixels, the uncovered parts white until they are painted.
    ResizeClient(*w, nw, nh);
  }
}

bool QtBackend::PumpEvents(bool wait) {
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
  ApplyPendingResizes();
  return !Quitting;
}

void QtBackend::Wake() {
  if (QAbstractEventDispatcher* d = Dispatcher.load()) d->wakeUp();
}

QCursor QtBackend::CursorFor(const CursorObject* c) {
  if (!c) return QCursor(Qt::BlankCursor);
  if (c->Shape == CursorObject::Kind::Arrow) return QCursor(Qt::ArrowCursor);
  if (c->Shape == CursorObject::Kind::Wait) return QCursor(Qt::WaitCursor);
  auto found = Cursors.find(c);
  if (found != Cursors.end() && found->second.AndMask == c->AndMask &&
      found->second.XorMask == c->XorMask && found->second.HotX == c->HotX &&
      found->second.HotY == c->HotY)
    return found->second.Cursor;
  const int w = c->Width, h = c->Height, stride = (w + 7) / 8;
  const size_t need = static_cast<size_t>(stride) * h;
  if (w <= 0 || h <= 0 || c->AndMask.size() < need || c->XorMask.size() < need)
    return QCursor(Qt::ArrowCursor);
  // AND 0 XOR 0 black, AND 0 XOR 1 white, AND 1 XOR 0 transparent. AND 1 XOR 1 (the inverted
  // screen) cannot be shown by X11: it is left transparent. On a dense screen each pixel
  // becomes a block, like the board's.
  const int scale = std::max(1, static_cast<int>(std::lround(qApp->devicePixelRatio())));
  QImage image(w * scale, h * scale, QImage::Format_ARGB32);
  for (int y = 0; y < h * scale; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w * scale; ++x) {
      const int sx = x / scale, sy = y / scale;
      const size_t i = static_cast<size_t>(sy) * stride + sx / 8;
      const int bit = 0x80 >> (sx % 8);
      const bool a = c->AndMask[i] & bit, v = c->XorMask[i] & bit;
      row[x] = a ? 0x00000000u : (v ? 0xFFFFFFFFu : 0xFF000000u);
    }
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(scale);
  // The X11 plugin takes the hot spot in the pixmap's own pixels.
  QCursor cursor(pixmap, c->HotX * scale, c->HotY * scale);
  Cursors[c] = CachedCursor{cursor, c->AndMask, c->XorMask, c->HotX, c->HotY};
  return cursor;
}

void QtBackend::SetCursor(const CursorObject* cursor) {
  Current = CursorFor(cursor);
  for (Window* w : AllWindows())
    if (FrameWidget* f = FrameOf(w)) f->Client->setCursor(Current);
}

DWORD QtBackend::TickCount() { return static_cast<DWORD>(Clock.elapsed()); }

void QtBackend::WaitUntil(DWORD tick) {
  // The program handles no message during a pause, but the host must not hold its input:
  // Qt's events are handled as they come, and the widgets turn clicks, keys and the close box
  // into posted messages that wait in the platform's queue, each with its own time. Nothing
  // reaches the program until its handler returns. A timer shortly before the deadline ends
  // the waiting for events, so the thread sleeps in between; the last moment is slept exactly
  // (a timer may fire a millisecond late, and a roll has eleven pauses).
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  const int64_t now = Clock.nsecsElapsed(); // TickCount() is this in whole milliseconds
  const int64_t nowMs = now / 1000000;
  const int64_t end = (nowMs + static_cast<int32_t>(tick - static_cast<DWORD>(nowMs))) * 1000000;
  for (;;) {
    const int64_t left = end - Clock.nsecsElapsed();
    if (left <= 0) return;
    if (left <= 2000000) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(left));
      return;
    }
    deadline.start(static_cast<int>(left / 1000000) - 1);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

int64_t QtBackend::TimeSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

bool QtBackend::WinHelp(Window* owner, const std::string& hostPath, const std::string& dosName,
                        UINT command, DWORD data) {
  return WinHelpQt(WidgetOf(owner), hostPath, dosName, command, data);
}

} // namespace plat::qt
