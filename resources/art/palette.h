// The colour table shared by the game's pictures, and reducing a painted picture to it.
#pragma once

#include "art.h"

namespace art {

struct SharedTable {
  ColourTable Table{};
  // The entries each material may use.
  std::array<std::vector<int>, MaterialCount> Entries;
};

// budget: the number of own colours per material; with the pinned colours they make 236.
SharedTable BuildSharedTable(const std::vector<const Image*>& pictures,
                             const std::array<int, MaterialCount>& budget,
                             const std::vector<Colour>& pinned);

// Outside pixels become entry 0; the others the nearest entry of their material, with the
// error carried on to their neighbours of the same material when diffuse is set.
Indexed Reduce(const Image& img, const SharedTable& table, bool diffuse);

} // namespace art
