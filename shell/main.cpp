// The game's entry on the desktop.
#include "platform/backends/qt_entry.h"
#include "shell/yacht_window.h"

int OwlMain(int, char**) {
  RegisterGameResources();
  TYachtApp app;
  return app.Run();
}

int main(int argc, char** argv) {
  return plat::RunOnDesktop(argc, argv, [&] { return OwlMain(argc, argv); });
}
