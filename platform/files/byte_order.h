// Numbers in the bytes of files held in memory: low byte first, as this system's own formats have
// them (waves, soundfonts, pointers, icons, pictures, the top-ten file), and high byte first for
// the lengths of MIDI files. The readers' callers have checked that the bytes are there.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void SetLe16(uint8_t* p, uint16_t x) {
  p[0] = static_cast<uint8_t>(x);
  p[1] = static_cast<uint8_t>(x >> 8);
}

inline void SetLe32(uint8_t* p, uint32_t x) {
  SetLe16(p, static_cast<uint16_t>(x));
  SetLe16(p + 2, static_cast<uint16_t>(x >> 16));
}

inline void AppendLe16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

inline void AppendLe32(std::vector<uint8_t>& v, uint32_t x) {
  AppendLe16(v, static_cast<uint16_t>(x));
  AppendLe16(v, static_cast<uint16_t>(x >> 16));
}

inline void AppendBe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<uint8_t>(x >> shift));
}

} // namespace plat
