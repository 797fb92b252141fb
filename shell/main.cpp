// The game's entry on the desktop.
#include "platform/backends/qt_entry.h"
#include "core/yacht_window.h"

int OwlMain(int, char**) {
  RegisterGameResources();
  TYachtApp app;
  return app.Run();
}

int main(int argc, char** argv) {
  // Before the desktop starts: the help viewer on its own (--winhelp) shows its icon from them.
  RegisterGameResources();
  static const plat::DesktopProgram about{
      "dm.exe",
      "Dicemere, a dice game of Yacht for one to four players or one against the computer.",
      "[--winhelp FILE]", "  --winhelp FILE  show the help file FILE in the help viewer alone\n",
      ""};
  return plat::RunOnDesktop(argc, argv, about, [&] { return OwlMain(argc, argv); });
}
