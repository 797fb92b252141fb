// How many dice show each face: the one tally the scoring and the computer's rules read.
#pragma once

#include "core/state.h"

#include <cstdint>

struct FaceCounts {
  int Of[7] = {}; // indexed by face 1 to 6; a face outside that range is not counted

  FaceCounts(const int16_t* faces, int n) {
    for (int i = 0; i < n; ++i)
      if (faces[i] >= 1 && faces[i] <= 6) ++Of[faces[i]];
  }

  // The lowest face shown on exactly n dice, or 0.
  int LowestWithCount(int n) const {
    for (int f = 1; f <= 6; ++f)
      if (Of[f] == n) return f;
    return 0;
  }
  // The lowest face shown on n dice or more, or 0.
  int LowestWithAtLeast(int n) const {
    for (int f = 1; f <= 6; ++f)
      if (Of[f] >= n) return f;
    return 0;
  }
  // Whether every face from `from` to `to` is shown.
  bool ShowsAll(int from, int to) const {
    for (int f = from; f <= to; ++f)
      if (Of[f] == 0) return false;
    return true;
  }
};
