// Input on its way from the host to the program, the same on every backend: the time a press
// happened decides a double click, input made during a handler waits in the queue and comes
// first when the handler returns, and F10 or Alt alone open the menu bar.
#include "platform/backends/headless/headless.h"
#include "core/yacht_window.h"

#ifdef DM_WITH_QT
#include "platform/backends/qt/qt_backend.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr UINT CmPause = 900; // a command whose handler pauses, as the game's animations do
constexpr int PauseLength = 300;

struct Seen {
  UINT Message;
  DWORD Time;      // the message's own time
  DWORD HandledAt; // the tick when it was dispatched
  WPARAM Command;  // a command's number
};

// A window that records what reaches it; its class asks for double clicks or not.
class TestWindow : public TFrameWindow {
public:
  TestWindow(bool doubleClicks) : TFrameWindow(nullptr, "Input"), DoubleClicks(doubleClicks) {
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 640; // the whole menu bar on one line
    Attr.H = 200;
    AssignMenu(300);
  }
  void GetWindowClass(WNDCLASS& wc) override {
    TFrameWindow::GetWindowClass(wc);
    if (!DoubleClicks) wc.style &= ~CS_DBLCLKS;
  }
  bool Find(const MSG& msg, LRESULT& result) override {
    if (msg.message == WM_PAINT || msg.message == WM_MOUSEMOVE) return false;
    if (msg.message == WM_COMMAND && msg.wParam == CmPause) {
      const size_t before = Log.size();
      PauseStart = GetTickCount();
      if (DuringPause) DuringPause();
      plat::TheBackend().WaitUntil(PauseStart + PauseLength);
      if (AfterPause) AfterPause();
      PauseEnd = GetTickCount();
      HandledInPause = Log.size() != before; // nothing may be dispatched meanwhile
    }
    Log.push_back({msg.message, msg.time, GetTickCount(), msg.wParam});
    // The default processing still runs for these: the menu bar opens, the close asks CanClose.
    return msg.message != WM_SYSCOMMAND && msg.message != WM_CLOSE;
  }
  bool CanClose() override { return false; } // a close is only recorded

  bool DoubleClicks;
  std::vector<Seen> Log;
  std::function<void()> DuringPause, AfterPause;
  DWORD PauseStart = 0, PauseEnd = 0;
  bool HandledInPause = false;
};

// What a user does, told to one backend in its own terms.
class Host {
public:
  virtual ~Host() = default;
  virtual void Press(int x, int y) = 0;
  virtual void Wait(int ms) = 0;
  virtual void MenuKey(bool f10) = 0;
  // A command whose handler pauses, and input the user makes while it runs.
  enum class During { Press, Close, Char };
  virtual void PauseWith(During what) = 0;
  // Handles what is waiting, as the message loop does between two inputs.
  void Drain() {
    MSG msg;
    while (plat::PeekMessage(msg)) plat::DispatchMessage(msg);
  }
  virtual bool MenuBarOpen() = 0;
  // The menu bar's title at place `index` pressed with the mouse while a command pauses.
  virtual void PauseWithMenuPress(int index) = 0;
  // The title whose popup is open, or -1.
  virtual int OpenPopup() = 0;
  TestWindow* W = nullptr;
};

// The headless backend: the user is a script.
class HeadlessHost : public Host {
public:
  class Backend : public plat::HeadlessBackend {
  public:
    Backend() : HeadlessBackend(0) {}
    void OpenMenuBar(plat::Window& w) override {
      ++Opened;
      HeadlessBackend::OpenMenuBar(w);
    }
    void OpenMenuPopup(plat::Window& w, int index) override { Popup = index; }
    int Opened = 0;
    int Popup = -1;
  };
  HeadlessHost() {
    auto b = std::make_unique<Backend>();
    B = b.get();
    plat::SetBackend(std::move(b));
    B->SetTarget([this] { return W ? W->GetHandle() : nullptr; });
  }
  void Line(const std::string& line) { ASSERT_TRUE(B->RunLine(line)) << line; }
  void Press(int x, int y) override {
    Line("click " + std::to_string(x) + " " + std::to_string(y));
  }
  void Wait(int ms) override { Line("wait " + std::to_string(ms)); }
  void MenuKey(bool f10) override { Line(f10 ? "key f10" : "key alt"); }
  void PauseWith(During what) override {
    // The script's next line comes at the same moment: while the handler runs.
    std::istringstream script(what == During::Press   ? "click 20 20\n"
                              : what == During::Close ? "close\n"
                                                      : "keys x\n");
    B->SetScript(&script);
    Line("wait 0"); // a new moment: the command comes after what the test did before
    Line("menu " + std::to_string(CmPause));
    MSG msg;
    while (plat::GetMessage(msg)) plat::DispatchMessage(msg);
    B->SetScript(nullptr);
  }
  bool MenuBarOpen() override { return B->Opened > 0; }
  void PauseWithMenuPress(int index) override {
    // A script's input arrives only while the program waits; what a host does with a press
    // on its bar while the program is busy is what the desktop and the page do.
    B->Popup = -1;
    W->DuringPause = [this, index] {
      if (plat::ProgramBusy()) plat::MenuBarPressed(W->GetHandle(), index);
    };
    PostMessage(W->GetHandle(), WM_COMMAND, CmPause, 0);
    Drain();
  }
  int OpenPopup() override { return B->Popup; }
  Backend* B;
};

#ifdef DM_WITH_QT
// The desktop backend: events come to the widgets as the window system would deliver them.
class QtHost : public Host {
public:
  class Backend : public plat::qt::QtBackend {
  public:
    void OpenMenuBar(plat::Window& w) override {
      ++Opened;
      QtBackend::OpenMenuBar(w);
    }
    int Opened = 0;
  };
  QtHost() {
    auto b = std::make_unique<Backend>();
    B = b.get();
    plat::SetBackend(std::move(b));
  }
  QWidget* Client() { return plat::qt::QtBackend::FrameOf(W->GetHandle())->Client; }
  void Send(QWidget* to, QEvent::Type type, int x, int y) {
    QMouseEvent e(type, QPointF(x, y), to->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(to, &e);
  }
  void Press(int x, int y) override {
    Send(Client(), QEvent::MouseButtonPress, x, y);
    Send(Client(), QEvent::MouseButtonRelease, x, y);
  }
  void Wait(int ms) override { plat::TheBackend().WaitUntil(GetTickCount() + ms); }
  void Key(QEvent::Type type, int key) {
    QKeyEvent e(type, key, Qt::NoModifier);
    QApplication::sendEvent(Client(), &e);
  }
  void MenuKey(bool f10) override {
    Key(QEvent::KeyPress, f10 ? Qt::Key_F10 : Qt::Key_Alt);
    Key(QEvent::KeyRelease, f10 ? Qt::Key_F10 : Qt::Key_Alt);
  }
  void PauseWith(During what) override {
    // The input comes from the host's event loop a third into the pause.
    W->DuringPause = [this, what] {
      QTimer::singleShot(PauseLength / 3, [this, what] {
        if (what == During::Press) Press(20, 20);
        if (what == During::Close) plat::qt::QtBackend::FrameOf(W->GetHandle())->close();
        if (what == During::Char) {
          QKeyEvent e(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
          QApplication::sendEvent(Client(), &e);
        }
      });
    };
    PostMessage(W->GetHandle(), WM_COMMAND, CmPause, 0);
    Drain(); // the command and, at once after it, what came meanwhile
  }
  bool MenuBarOpen() override {
    QMenuBar* bar = plat::qt::QtBackend::FrameOf(W->GetHandle())->menuBar();
    return B->Opened > 0 && bar->activeAction() == bar->actions().value(0) &&
           !QApplication::activePopupWidget();
  }
  QMenuBar* Bar() { return plat::qt::QtBackend::FrameOf(W->GetHandle())->menuBar(); }
  void PauseWithMenuPress(int index) override {
    W->DuringPause = [this, index] {
      QTimer::singleShot(PauseLength / 3, [this, index] {
        QMenuBar* bar = Bar();
        const QPoint at = bar->actionGeometry(bar->actions().value(index)).center();
        QTest::mouseClick(bar->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          bar->mapTo(bar->window(), at));
      });
    };
    W->AfterPause = [this] { PopupInPause = OpenPopup(); };
    PostMessage(W->GetHandle(), WM_COMMAND, CmPause, 0);
    Drain();
  }
  int OpenPopup() override {
    QWidget* popup = QApplication::activePopupWidget();
    const QList<QAction*> titles = Bar()->actions();
    for (qsizetype i = 0; popup && i < titles.size(); ++i)
      if (titles[i]->menu() == popup) return static_cast<int>(i);
    return -1;
  }
  int PopupInPause = -1;
  Backend* B;
};
#endif

class InputTest : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    RegisterGameResources();
#ifdef DM_WITH_QT
    if (GetParam() == "qt") H = std::make_unique<QtHost>();
#endif
    if (!H) H = std::make_unique<HeadlessHost>();
  }
  void TearDown() override {
    Window.reset();
    SetDoubleClickTime(0);
    plat::ResetMessageQueue();
    H.reset();
    plat::SetBackend(nullptr);
  }
  TestWindow& Open(bool doubleClicks = true) {
    Window = std::make_unique<TestWindow>(doubleClicks);
    Window->Create();
    H->W = Window.get();
    H->Drain();
    Window->Log.clear();
    return *Window;
  }
  std::vector<UINT> Presses() const {
    std::vector<UINT> out;
    for (const Seen& s : Window->Log)
      if (s.Message == WM_LBUTTONDOWN || s.Message == WM_LBUTTONDBLCLK) out.push_back(s.Message);
    return out;
  }
  std::unique_ptr<Host> H;
  std::unique_ptr<TestWindow> Window;
};

TEST_P(InputTest, TheSecondPressCloseInTimeAndPlaceIsADoubleClick) {
  struct Case {
    const char* Name;
    bool ClassAsks;
    UINT DoubleClickTime; // 0: the default
    int After, Dx, Dy;
    UINT Second;
  } cases[] = {
      {"at once, same spot", true, 0, 0, 0, 0, WM_LBUTTONDBLCLK},
      {"100 ms, 2 px off both ways", true, 0, 100, 2, -2, WM_LBUTTONDBLCLK},
      {"100 ms, 2 px off the other ways", true, 0, 100, -2, 2, WM_LBUTTONDBLCLK},
      {"3 px to the right", true, 0, 0, 3, 0, WM_LBUTTONDOWN},
      {"3 px to the left", true, 0, 0, -3, 0, WM_LBUTTONDOWN},
      {"3 px up", true, 0, 0, 0, -3, WM_LBUTTONDOWN},
      {"3 px down", true, 0, 0, 0, 3, WM_LBUTTONDOWN},
      {"after the double-click time", true, 0, 600, 0, 0, WM_LBUTTONDOWN},
      {"within a longer time set", true, 1000, 600, 0, 0, WM_LBUTTONDBLCLK},
      {"class without double clicks", false, 0, 0, 0, 0, WM_LBUTTONDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetDoubleClickTime(c.DoubleClickTime);
    TestWindow& w = Open(c.ClassAsks);
    H->Press(50, 50);
    if (c.After) H->Wait(c.After);
    H->Press(50 + c.Dx, 50 + c.Dy);
    H->Drain();
    EXPECT_EQ(Presses(), (std::vector<UINT>{WM_LBUTTONDOWN, c.Second}));
    EXPECT_LE(w.Log.front().Time, w.Log.back().Time);
    Window.reset();
    plat::ResetMessageQueue();
  }
}

// The double-click time is the first gap that is too long. Only the virtual clock can make a gap
// of an exact number of milliseconds; the desktop's clock is the wall's.
TEST_P(InputTest, TheDoubleClickTimeIsTheFirstGapTooLong) {
  if (GetParam() != "headless") GTEST_SKIP() << "needs the virtual clock";
  struct Case {
    UINT DoubleClickTime; // 0: the default
    int After;
    UINT Second;
  } const cases[] = {
      {0, 499, WM_LBUTTONDBLCLK},
      {0, 500, WM_LBUTTONDOWN},
      {1000, 999, WM_LBUTTONDBLCLK},
      {1000, 1000, WM_LBUTTONDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.DoubleClickTime) + " ms set, " + std::to_string(c.After) +
                 " ms between");
    SetDoubleClickTime(c.DoubleClickTime);
    Open();
    H->Press(50, 50);
    H->Wait(c.After);
    H->Press(50, 50);
    H->Drain();
    EXPECT_EQ(Presses(), (std::vector<UINT>{WM_LBUTTONDOWN, c.Second}));
    Window.reset();
    plat::ResetMessageQueue();
  }
}

TEST_P(InputTest, AMenuCommandBetweenTwoPressesMakesThemTwoClicks) {
  TestWindow& w = Open();
  H->Press(50, 50);
  plat::PostInput(w.GetHandle(), WM_COMMAND, 1, 0);
  H->Press(50, 50);
  H->Drain();
  EXPECT_EQ(Presses(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_P(InputTest, AThirdPressStartsAgainAndABoxForgetsThePress) {
  TestWindow& w = Open();
  for (int i = 0; i < 3; ++i) H->Press(50, 50);
  H->Drain();
  EXPECT_EQ(Presses(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
  // The next press went to a box (its OK button): the one after is a first press again.
  H->Wait(600);
  w.Log.clear();
  H->Press(50, 50);
  plat::RunModalLoop([] { return true; });
  H->Press(50, 50);
  H->Drain();
  EXPECT_EQ(Presses(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_P(InputTest, InputMadeDuringAHandlerIsHandledAtOnceAfterIt) {
  using During = Host::During;
  struct Case {
    const char* Name;
    During What;
    UINT Message;
  } cases[] = {{"press", During::Press, WM_LBUTTONDOWN},
               {"close box", During::Close, WM_CLOSE},
               {"typed key", During::Char, WM_CHAR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TestWindow& w = Open();
    H->PauseWith(c.What);
    EXPECT_FALSE(w.HandledInPause);
    std::vector<UINT> order;
    for (const Seen& s : w.Log)
      if (s.Message != WM_KEYDOWN) order.push_back(s.Message);
    ASSERT_EQ(order, (std::vector<UINT>{WM_COMMAND, c.Message}));
    const Seen& input = w.Log.back();
    // Stamped when it happened, during the pause, and handled once the handler returned.
    EXPECT_GE(input.Time, w.PauseStart);
    EXPECT_LT(input.Time, w.PauseEnd);
    EXPECT_GE(input.HandledAt, w.PauseEnd);
    EXPECT_GE(w.PauseEnd - w.PauseStart, static_cast<DWORD>(PauseLength));
    Window.reset();
    plat::ResetMessageQueue();
  }
}

TEST_P(InputTest, F10OrAltAloneOpenTheMenuBar) {
  Open();
  H->MenuKey(true);
  H->Drain();
  EXPECT_TRUE(H->MenuBarOpen());
  Window.reset();
  plat::ResetMessageQueue();
  Open();
  H->MenuKey(false);
  H->Drain();
  EXPECT_TRUE(H->MenuBarOpen());
}

TEST_P(InputTest, AltWithAnotherKeyOrAClickBetweenOpensNothing) {
  TestWindow& w = Open();
  HWND h = w.GetHandle();
  plat::PostInput(h, WM_SYSKEYDOWN, VK_MENU, 0);
  plat::PostInput(h, WM_SYSKEYDOWN, 'X', 0);
  plat::PostInput(h, WM_SYSKEYUP, VK_MENU, 0);
  plat::PostInput(h, WM_SYSKEYDOWN, VK_MENU, 0);
  plat::PostInput(h, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  plat::PostInput(h, WM_SYSKEYUP, VK_MENU, 0);
  H->Drain();
  EXPECT_FALSE(H->MenuBarOpen());
  for (const Seen& s : w.Log) EXPECT_NE(s.Message, WM_SYSCOMMAND);
}

TEST_P(InputTest, ABarPressedWhileTheProgramIsBusyOpensWhenItIsReady) {
  struct Case {
    const char* Name;
    int Title;
    int Popup;   // the popup open afterwards
    UINT Chosen; // the command chosen afterwards, 0 for none
  } cases[] = {{"a title with a popup", 1, 1, 0}, {"a title that is a command", 5, -1, 126}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TestWindow& w = Open();
    EXPECT_FALSE(plat::ProgramBusy()); // waiting for input
    H->PauseWithMenuPress(c.Title);
    EXPECT_EQ(H->OpenPopup(), c.Popup);
    // The pausing command itself, then the bar's command once the pause was over.
    std::vector<WPARAM> commands;
    for (const Seen& s : w.Log)
      if (s.Message == WM_COMMAND) commands.push_back(s.Command);
    std::vector<WPARAM> want{CmPause};
    if (c.Chosen) want.push_back(c.Chosen);
    EXPECT_EQ(commands, want);
#ifdef DM_WITH_QT
    if (auto* qt = dynamic_cast<QtHost*>(H.get())) {
      EXPECT_EQ(qt->PopupInPause, -1); // nothing opened while the program was busy
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
#endif
    Window.reset();
    plat::ResetMessageQueue();
  }
}

TEST_P(InputTest, AClickThatClosesTheMenuBarOnlyClosesIt) {
  TestWindow& w = Open();
  H->MenuKey(false);
  H->Drain();
  ASSERT_TRUE(H->MenuBarOpen());
  H->Press(50, 50); // closes the bar
  H->Drain();
  EXPECT_EQ(Presses(), std::vector<UINT>{});
  H->Wait(600);
  H->Press(50, 50); // reaches the window
  H->Drain();
  EXPECT_EQ(Presses(), std::vector<UINT>{WM_LBUTTONDOWN});
  (void)w;
}

#ifdef DM_WITH_QT
// Qt hands the press that closes a popup on to the widget under it; the classic menus take it.
TEST(QtMenus, AClickThatClosesAPopupOnlyClosesIt) {
  plat::ResetMessageQueue();
  RegisterGameResources();
  QtHost host;
  auto w = std::make_unique<TestWindow>(true);
  w->Create();
  host.W = w.get();
  host.Drain();
  w->Log.clear();
  QMenuBar* bar = host.Bar();
  QWindow* window = bar->window()->windowHandle();
  // Well away from the popup under the second title.
  const QPoint board = host.Client()->mapTo(bar->window(), QPoint(400, 100));
  for (int round = 0; round < 2; ++round) {
    bar->setActiveAction(bar->actions().value(1));
    ASSERT_EQ(host.OpenPopup(), 1);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, board);
    QCoreApplication::processEvents();
    host.Drain();
    EXPECT_EQ(host.OpenPopup(), -1);
    QTest::qWait(600); // the next click is no double click
  }
  for (const Seen& s : w->Log) {
    EXPECT_NE(s.Message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_NE(s.Message, static_cast<UINT>(WM_COMMAND)); // nor in the popup
  }
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, board); // with no menu: the board's
  host.Drain();
  ASSERT_FALSE(w->Log.empty());
  EXPECT_EQ(w->Log.back().Message, static_cast<UINT>(WM_LBUTTONDOWN));
  w.reset();
  plat::ResetMessageQueue();
  plat::SetBackend(nullptr);
}
#endif

std::vector<std::string> Backends() {
  std::vector<std::string> b{"headless"};
#ifdef DM_WITH_QT
  b.push_back("qt");
#endif
  return b;
}
INSTANTIATE_TEST_SUITE_P(Backends, InputTest, ::testing::ValuesIn(Backends()),
                         [](const auto& info) { return info.param; });

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef DM_WITH_QT
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
#endif
  return RUN_ALL_TESTS();
}
