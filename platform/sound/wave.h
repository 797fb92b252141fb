// RIFF/WAVE images in memory, read strictly within the bytes the caller vouches for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace plat {

// The playable part of a PCM WAV image: its format and its sample bytes (whole frames, inside
// the image that was parsed).
struct WaveSound {
  uint16_t Channels = 0;
  uint32_t Rate = 0;
  uint16_t Bits = 0;
  const uint8_t* Samples = nullptr;
  size_t SampleBytes = 0;

  uint32_t DurationMs() const;
  // The same sound as a plain canonical WAV file (header and data), for players that want one.
  std::vector<uint8_t> CanonicalImage() const;
};

// Parses at most `bytes` bytes at `image`. Answers nothing for anything that is not a complete
// PCM sound of 1 or 2 channels, 8 or 16 bits: garbage, a header without its format or data, or a
// data chunk that announces more bytes than are there (a file cut short stays silent rather than
// playing a torso).
std::optional<WaveSound> ParseWave(const void* image, size_t bytes);

} // namespace plat
