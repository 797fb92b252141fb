// Runs of 32-bit pixels, the form the desktop icon sets are linked into the programs in: drawn
// icons are mostly flat, so they take a twentieth of their pixels' bytes, and the programs do
// not carry (nor map) the rest.
//   A byte c below 0x80 is followed by c + 1 pixels as they are; a byte c from 0x80 up by one
//   pixel that stands c - 0x80 + 2 times. Pixels are 32-bit little-endian.
#pragma once

#include "platform/files/byte_order.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

inline void AppendPixelRuns(std::vector<uint8_t>& out, const uint32_t* px, size_t n) {
  constexpr size_t MostRepeated = 0x7F + 2, MostLiteral = 0x80;
  size_t i = 0;
  while (i < n) {
    size_t same = 1;
    while (i + same < n && same < MostRepeated && px[i + same] == px[i]) ++same;
    if (same >= 2) {
      out.push_back(static_cast<uint8_t>(0x80 + same - 2));
      AppendLe32(out, px[i]);
      i += same;
      continue;
    }
    // Pixels as they are, up to the next two alike.
    size_t k = i + 1;
    while (k < n && k - i < MostLiteral && !(k + 1 < n && px[k + 1] == px[k])) ++k;
    out.push_back(static_cast<uint8_t>(k - i - 1));
    for (; i < k; ++i) AppendLe32(out, px[i]);
  }
}

// Reads the runs of exactly n pixels from data[at, size) into px, moving at past them; false,
// with at unchanged, when the data is cut short or a run would go past n.
inline bool ReadPixelRuns(const uint8_t* data, size_t size, size_t& at, uint32_t* px, size_t n) {
  size_t p = at, done = 0;
  while (done < n) {
    if (p >= size) return false;
    const uint8_t c = data[p++];
    if (c >= 0x80) {
      const size_t times = size_t(c) - 0x80 + 2;
      if (size - p < 4 || times > n - done) return false;
      const uint32_t v = Le32(data + p);
      p += 4;
      for (size_t k = 0; k < times; ++k) px[done++] = v;
    } else {
      const size_t count = size_t(c) + 1;
      if (count > n - done || (size - p) / 4 < count) return false;
      for (size_t k = 0; k < count; ++k, p += 4) px[done++] = Le32(data + p);
    }
  }
  at = p;
  return true;
}

} // namespace plat
