// The programs' icons for the desktop: drawn at each size a desktop asks for (menus, docks,
// task switchers, app grids), from the same design as the 32 x 32 window-class icons.
#pragma once

#include "art.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// A square picture with straight (not premultiplied) alpha: 0xAARRGGBB, top row first.
struct Argb {
  int Size = 0;
  std::vector<uint32_t> Px;
};

// The 16-colour class icon as it is stored: transparent where the grid holds 0.
Argb FromGrid(const Grid32& grid, const std::array<Colour, 16>& table);
Argb GameIcon(int size);      // the score pad with two dice
Argb InstallerIcon(int size); // the diskette with a die on its label
Argb HelpIcon(int size);      // a book with a question mark: the help viewer

// The sizes the desktop's icon theme has folders for.
inline constexpr int DesktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The sizes a web app manifest offers for the home screen and the install prompt.
inline constexpr int WebIconSizes[] = {192, 512};

void WritePngArgb(const std::string& path, const Argb& img);
// Several renditions in one resource, for a window's icon: a count, then for each a 16-bit
// size and size x size 32-bit pixels, all little-endian.
std::vector<uint8_t> IconSet(const std::vector<Argb>& images);

} // namespace art
