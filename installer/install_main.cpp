// The installer's entry, shared by the desktop program and the headless driver.
#include "installer/install_main.h"

#include "installer/install_window.h"
#include "platform/dde/progman.h"

void RegisterInstallerResources();

void PrepareInstaller(TModule& module) {
  RegisterInstallerResources();
  // What the program manager of a real system would read from the installed files: the game's
  // icon inside dm.exe (the installer carries a copy), and that dm.exe shows ".hlp" files.
  if (HICON icon = LoadIcon(module.GetInstance(), "GAME_ICON")) {
    plat::progman::RegisterProgramIcon("dm.exe", "dicemere", icon);
    DestroyIcon(icon);
  }
  // The help file's item shows the help viewer's icon, as its window does.
  if (HICON icon = LoadIcon(module.GetInstance(), "HELP_ICON")) {
    plat::progman::RegisterProgramIcon("dm.hlp", "dicemere-help", icon);
    DestroyIcon(icon);
  }
  plat::progman::RegisterDocumentViewer(".hlp", "dm.exe", "--winhelp");
}

int InstallerMain() {
  TInstallApp app;
  PrepareInstaller(app);
  return app.Run();
}
