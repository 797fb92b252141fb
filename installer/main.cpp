// The installer on the desktop.
#include "installer/install_main.h"
#include "platform/backends/qt_entry.h"

int main(int argc, char** argv) { return plat::RunOnDesktop(argc, argv, InstallerMain); }
