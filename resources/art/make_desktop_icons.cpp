// Build tool: draws the desktop icons of the game, the installer and the help viewer at every size,
// as PNG files for the icon theme (and the web page's manifest, the game's at two sizes more)
// and as icon sets linked into the programs for their windows.
//   dm_make_desktop_icons OUTDIR APP_ID
#include "desktop_icons.h"
#include "pointers.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dm_make_desktop_icons OUTDIR APP_ID\n");
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/", id = argv[2];
  try {
    // At 32 pixels the game shows its class icon, pixel for pixel.
    auto game = [](int size) {
      return size == 32 ? art::FromGrid(art::IconPicture(), art::StandardColours)
                        : art::GameIcon(size);
    };
    for (int size : art::DesktopIconSizes) {
      std::string px = std::to_string(size);
      art::WritePngArgb(dir + id + "-" + px + ".png", game(size));
      art::WritePngArgb(dir + "installer-" + px + ".png", art::InstallerIcon(size));
    }
    for (int size : art::WebIconSizes)
      art::WritePngArgb(dir + id + "-" + std::to_string(size) + ".png", game(size));
    std::vector<art::Argb> gameSet, installerSet, helpSet;
    // (The installer's window shows its own class icon at 32.)
    for (int size : {16, 24, 32, 48, 64, 128}) {
      gameSet.push_back(game(size));
      if (size != 32) installerSet.push_back(art::InstallerIcon(size));
    }
    // The help viewer's, which is also the desktop menu's Help item: every theme size.
    for (int size : art::DesktopIconSizes) helpSet.push_back(art::HelpIcon(size));
    art::WriteFile(dir + "dm_icons.bin", art::IconSet(gameSet));
    art::WriteFile(dir + "install_icons.bin", art::IconSet(installerSet));
    art::WriteFile(dir + "help_icons.bin", art::IconSet(helpSet));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dm_make_desktop_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
