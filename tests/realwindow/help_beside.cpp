// Opens the help viewer beside a window that leaves it no room on either side (a 640 x 480
// window at the top-left corner of a 1024 x 768 screen), as the game does, and stays open so
// that help_placement.sh can look at where the window manager put the viewer's frame.
//   help_beside HELP_FILE SECONDS
#include "platform/backends/qt/help_viewer.h"
#include "platform/help/winhelp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  QApplication app(argc, argv);
  QWidget owner;
  owner.setWindowTitle("Owner");
  owner.resize(640, 480);
  owner.move(0, 0);
  owner.show();
  auto spin = [&](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) app.processEvents(QEventLoop::AllEvents, 20);
  };
  spin(800); // the window manager frames the owner
  if (!plat::qt::WinHelpQt(&owner, argv[1], "dm.hlp", HELP_CONTENTS, 0)) return 1;
  spin(std::atoi(argv[2]) * 1000);
  return 0;
}
