// The game's pointers and icon, as 32 x 32 grids (see Grid32 in art.h).
#pragma once

#include "art.h"

namespace art {

Grid32 PenPointer();                  // hot spot 4, 26
Grid32 DiePointer();                  // hot spot 0, 0
Grid32 CardPointer(const char* word); // hot spot 0, 0
Grid32 IconPicture();                 // colours of StandardColours

} // namespace art
