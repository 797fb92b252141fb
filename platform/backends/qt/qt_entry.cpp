// Starting a program on the desktop: the window system, the backend, or the help viewer alone.
#include "platform/backends/qt_entry.h"

#include "platform/app_id.h"

#include <thread>

#include "platform/backends/qt/help_viewer.h"
#include "platform/backends/qt/qt_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/win/fatal.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace plat {

namespace {

const char* Invoked = "the program"; // argv[0], as the user started the program

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// True on X11 and on Wayland alike: which display the program looked for, and how to give it
// one when the machine has no desktop.
void NoDisplay(bool tried) {
  const char* x11 = Env("DISPLAY");
  const char* wayland = Env("WAYLAND_DISPLAY");
  if (!tried)
    std::fprintf(stderr,
                 "%s: there is no display to open a window on: neither DISPLAY (X11) nor "
                 "WAYLAND_DISPLAY (Wayland) is set.\n",
                 Invoked);
  else
    std::fprintf(stderr,
                 "%s: could not open a window on the display (DISPLAY=%s, WAYLAND_DISPLAY=%s"
                 "%s%s).\n",
                 Invoked, x11 ? x11 : "unset", wayland ? wayland : "unset",
                 Env("QT_QPA_PLATFORM") ? ", QT_QPA_PLATFORM=" : "",
                 Env("QT_QPA_PLATFORM") ? Env("QT_QPA_PLATFORM") : "");
  std::fprintf(stderr,
               "Start it from a desktop session, or on a machine without one on a virtual "
               "X display:\n  xvfb-run -a %s\n",
               Invoked);
}

bool Starting = false;
QtMessageHandler Previous = nullptr;

// Qt gives up with a fatal message when no platform plugin can open the display; say what to
// do instead of aborting.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (Starting && type == QtFatalMsg) {
    if (Previous) Previous(type, context, message); // Qt's own reason comes first
    NoDisplay(true);
    std::_Exit(1);
  }
  if (Previous) Previous(type, context, message);
}

bool Set(const char* name) { return Env(name) != nullptr; }

// The command as the user ran it, without its folder: "dicemere" through the launcher, "dm.exe"
// on the medium.
std::string CommandName(int argc, char** argv, const DesktopProgram& about) {
  if (argc < 1 || !argv[0] || !*argv[0]) return about.Name;
  std::string name = argv[0];
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name.empty() ? about.Name : name;
}

// --help and --version are answered before the window system is asked for anything, so they
// work on a machine without a display and never open a window.
bool AnswersAlone(int argc, char** argv, const DesktopProgram& about, int& code) {
  const std::string name = CommandName(argc, argv, about);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s (Dicemere) %s\n", name.c_str(), DICEMERE_VERSION);
      code = 0;
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("Usage: %s%s%s\n%s\n", name.c_str(), *about.Usage ? " " : "", about.Usage,
                  about.Summary);
      if (*about.Options) std::printf("\n%s", about.Options);
      std::printf("  --help          print this text and exit\n"
                  "  --version       print the version and exit\n");
      code = 0;
      return true;
    }
  }
  return false;
}

} // namespace

int RunOnDesktop(int argc, char** argv, const DesktopProgram& about,
                 const std::function<int()>& program) {
  int code = 0;
  if (AnswersAlone(argc, argv, about, code)) return code;
  if (argc > 0 && argv[0] && *argv[0]) Invoked = argv[0];
  std::string helpFile;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--winhelp") == 0) helpFile = argv[i + 1];

  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    NoDisplay(false);
    return 1;
  }
  // Whole scale factors keep the board's pixels square and sharp on dense screens.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  // One id names the program on the desktop: the X11 window class (instance and class alike) and
  // the Wayland app id are the name of its desktop entry, so docks match the window to the entry
  // and show its icon. Qt takes the X11 instance name from RESOURCE_NAME; a user's own wins.
  // The help viewer on its own (the menu's Help item) is a program of its own to a dock: its
  // class and app id differ from the game's, and the menu entry that starts it names them.
  const std::string appId =
      std::string(DICEMERE_APP_ID) + (helpFile.empty() ? about.IdSuffix : DICEMERE_HELP_ID_SUFFIX);
  setenv("RESOURCE_NAME", appId.c_str(), 0);
  Previous = qInstallMessageHandler(StartupMessages);
  Starting = true;
  static int qtArgc;
  qtArgc = argc;
  QApplication app(qtArgc, argv);
  Starting = false;
  qInstallMessageHandler(Previous);
  QApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setApplicationName(QString::fromStdString(appId));
  QGuiApplication::setDesktopFileName(QString::fromStdString(appId));

  if (!helpFile.empty()) return qt::RunHelpViewerStandalone(helpFile);

  SetDisplayStaticColours(-1);
  SetBackend(std::make_unique<qt::QtBackend>());
  // The font configuration takes a while to read: let that happen while the window is being
  // made, instead of inside its first paint. (The sound output and the synthesiser open on a
  // thread of their own when the music is first opened.)
  {
    // Joined however the program ends: an error it reports must not leave the thread running.
    std::jthread warmUpText(WarmUpText);
    code = RunReportingFatal(Invoked, program);
  }
  SetBackend(nullptr);
  return code;
}

} // namespace plat
