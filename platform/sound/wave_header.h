// The 44 bytes in front of a PCM sound in a RIFF WAVE file: what the game's sounds are made
// with and what the platform hands on as a clean copy of a sound it has read.
#pragma once

#include "platform/files/byte_order.h"

#include <cstdint>
#include <vector>

namespace plat {

// padded: the data chunk is followed by one pad byte (an odd length), which the RIFF size
// counts but the data size does not.
inline void AppendWaveHeader(std::vector<uint8_t>& v, uint16_t channels, uint32_t rate,
                             uint16_t bits, uint32_t dataBytes, bool padded = false) {
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  AppendLe32(v, 36 + dataBytes + (padded ? 1 : 0));
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  AppendLe32(v, 16);
  AppendLe16(v, 1); // PCM
  AppendLe16(v, channels);
  AppendLe32(v, rate);
  AppendLe32(v, rate * channels * bits / 8);
  AppendLe16(v, static_cast<uint16_t>(channels * bits / 8));
  AppendLe16(v, bits);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  AppendLe32(v, dataBytes);
}

} // namespace plat
