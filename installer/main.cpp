// The installer on the desktop.
#include "installer/install_main.h"
#include "platform/backends/qt_entry.h"

// Hands the command line, a fixed description and InstallerMain to RunOnDesktop, whose result
// becomes the exit code.
int main(int argc, char** argv) {
  static const plat::DesktopProgram about{
      "install.exe",
      "Installs Dicemere from the current folder (the distribution medium) into a folder of drive "
      "C: and adds it to the desktop's menu.",
      "", "", ".Installer"};
  // InstallerMain is passed, not called here, because its windows need a backend in place first.
  return plat::RunOnDesktop(argc, argv, about, InstallerMain);
}
