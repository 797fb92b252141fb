// The 64-bit FNV-1a hash, for checksums that files and test outputs carry (a shot's pixels, the
// piece a rendering was made from): small, byte by byte, the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

constexpr uint64_t Fnv1aStart = 14695981039346656037ull;

constexpr uint64_t Fnv1aAdd(uint64_t hash, uint8_t byte) {
  return (hash ^ byte) * 1099511628211ull;
}

inline uint64_t Fnv1a(const uint8_t* bytes, size_t size) {
  uint64_t hash = Fnv1aStart;
  for (size_t i = 0; i < size; ++i) hash = Fnv1aAdd(hash, bytes[i]);
  return hash;
}

} // namespace plat
