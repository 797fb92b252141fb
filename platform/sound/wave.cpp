// RIFF/WAVE parsing for the sounds played from memory: every length in the image is checked
// against the bytes that are really there before anything is read.
#include "platform/sound/wave.h"

#include "platform/files/byte_order.h"
#include "platform/sound/wave_header.h"

#include <cstring>

namespace plat {

// Walks the chunks once, starting after the 12-byte RIFF header, and ends at the first data chunk,
// so a format chunk has to come before it. The WaveSound it returns points into the caller's image
// instead of copying it, so the image must outlive the sound. DurationMs and CanonicalImage work
// from those fields alone; CanonicalImage makes an independent copy.
std::optional<WaveSound> ParseWave(const void* image, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(image);
  if (!p || bytes < 12) return std::nullopt;
  if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return std::nullopt;
  // The RIFF size may claim more than the buffer holds; only what is there is looked at.
  size_t end = bytes;
  uint32_t riffSize = Le32(p + 4);
  // Added in 64 bits, so a size near 4 GB cannot wrap to a small end. Bytes behind the RIFF part
  // are not taken for chunks.
  if (riffSize >= 4 && static_cast<uint64_t>(riffSize) + 8 < end) end = riffSize + 8;

  bool haveFormat = false;
  WaveSound sound;
  size_t blockAlign = 0;
  size_t pos = 12;
  while (pos + 8 <= end) {
    const uint8_t* chunk = p + pos;
    uint64_t size = Le32(chunk + 4);
    size_t body = pos + 8;
    bool complete = size <= end - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!complete || size < 16) return std::nullopt;
      uint16_t tag = Le16(chunk + 8);
      sound.Channels = Le16(chunk + 10);
      sound.Rate = Le32(chunk + 12);
      blockAlign = Le16(chunk + 20);
      sound.Bits = Le16(chunk + 22);
      // Also leaves blockAlign at 1, 2 or 4, so the division in the data branch never divides by
      // zero.
      if (tag != 1 || (sound.Channels != 1 && sound.Channels != 2) ||
          (sound.Bits != 8 && sound.Bits != 16) || sound.Rate < 1000 || sound.Rate > 192000 ||
          blockAlign != static_cast<size_t>(sound.Channels) * sound.Bits / 8)
        return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat || !complete) return std::nullopt;
      // Drops a trailing partial frame: 10 bytes of 16-bit stereo give 8.
      size_t usable = static_cast<size_t>(size) / blockAlign * blockAlign;
      if (usable == 0) return std::nullopt;
      sound.Samples = p + body;
      sound.SampleBytes = usable;
      return sound;
    }
    if (!complete) return std::nullopt;
    // Chunks start at even offsets: a size of 5 moves on by 6.
    pos = body + static_cast<size_t>(size) + (size & 1);
  }
  return std::nullopt;
}

uint32_t WaveSound::DurationMs() const {
  uint64_t frameBytes = static_cast<uint64_t>(Channels) * Bits / 8;
  if (!frameBytes || !Rate) return 0;
  uint64_t frames = SampleBytes / frameBytes;
  // Rounds up, so even a single frame lasts 1 ms.
  return static_cast<uint32_t>((frames * 1000 + Rate - 1) / Rate);
}

std::vector<uint8_t> WaveSound::CanonicalImage() const {
  std::vector<uint8_t> v;
  v.reserve(44 + SampleBytes);
  AppendWaveHeader(v, Channels, Rate, Bits, static_cast<uint32_t>(SampleBytes));
  v.insert(v.end(), Samples, Samples + SampleBytes);
  return v;
}

} // namespace plat
