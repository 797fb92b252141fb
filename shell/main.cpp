// The game's entry on the desktop.
#include "coach/window/coach_window.h"
#include "platform/backends/qt_entry.h"
#include "core/yacht_window.h"

#include <cstring>

int OwlMain(int argc, char** argv) {
  bool withCoach = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--coach") == 0) withCoach = true;
  RegisterGameResources();
  TYachtApp app;
  coach::Coach coach;
  if (withCoach) coach.Start();
  const int code = app.Run();
  coach.Stop();
  return code;
}

int main(int argc, char** argv) {
  // Before the desktop starts: the help viewer on its own (--winhelp) shows its icon from them.
  RegisterGameResources();
  static const plat::DesktopProgram about{
      "dm.exe",
      "Dicemere, a dice game of Yacht for one to four players or one against the computer.",
      "[--coach] [--winhelp FILE]",
      "  --coach         show the coach beside the board: best play after every roll and\n"
      "                  the points each decision gives away\n"
      "  --winhelp FILE  show the help file FILE in the help viewer alone\n",
      ""};
  return plat::RunOnDesktop(argc, argv, about, [&] { return OwlMain(argc, argv); });
}
