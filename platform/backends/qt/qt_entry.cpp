// Starting a program on the desktop: the window system, the backend, or the help viewer alone.
#include "platform/backends/qt_entry.h"

#include <thread>

#include "platform/backends/qt/help_viewer.h"
#include "platform/backends/qt/qt_backend.h"
#include "platform/gdi/gdi.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace plat {

namespace {

void NoDisplay() {
  std::fputs("There is no display to open a window on.\n"
             "To run the program without a desktop, use a virtual display, for example:\n"
             "  xvfb-run -a ./run.sh\n"
             "  xvfb-run -a build/dist/dm.exe\n",
             stderr);
}

bool Starting = false;
QtMessageHandler Previous = nullptr;

// Qt gives up with a fatal message when no platform plugin can open the display; say what to
// do instead of aborting.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (Starting && type == QtFatalMsg) {
    NoDisplay();
    std::_Exit(1);
  }
  if (Previous) Previous(type, context, message);
}

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

} // namespace

int RunOnDesktop(int argc, char** argv, const std::function<int()>& program) {
  std::string helpFile;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--winhelp") == 0) helpFile = argv[i + 1];

  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    NoDisplay();
    return 1;
  }
  // Whole scale factors keep the board's pixels square and sharp on dense screens.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  Previous = qInstallMessageHandler(StartupMessages);
  Starting = true;
  static int qtArgc;
  qtArgc = argc;
  QApplication app(qtArgc, argv);
  Starting = false;
  qInstallMessageHandler(Previous);
  QApplication::setQuitOnLastWindowClosed(false);

  if (!helpFile.empty()) return qt::RunHelpViewerStandalone(helpFile);

  SetDisplayStaticColours(-1);
  SetBackend(std::make_unique<qt::QtBackend>());
  // The font configuration takes a while to read: let that happen while the window is being
  // made, instead of inside its first paint. (The sound output and the synthesiser open on a
  // thread of their own when the music is first opened.)
  std::thread warmUpText(WarmUpText);
  int code = program();
  warmUpText.join();
  SetBackend(nullptr);
  return code;
}

} // namespace plat
