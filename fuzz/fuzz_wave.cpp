// Sounds from memory: a WAV image read within the bytes the program vouches for, its canonical
// form read back the same, and the buffer played as the game plays its effects.
#include "fuzz_common.h"
#include "platform/sound/mmsystem.h"
#include "platform/sound/wave.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  // A copy of exactly the input's size, so that reading past it is seen.
  std::vector<uint8_t> buffer(data, data + size);
  const uint8_t* p = buffer.data();
  if (auto wave = plat::ParseWave(p, size)) {
    if (wave->Samples < p || wave->Samples + wave->SampleBytes > p + size)
      fuzz::Fail("samples outside the image");
    if (wave->Channels < 1 || wave->Channels > 2 || (wave->Bits != 8 && wave->Bits != 16))
      fuzz::Fail("a format the player cannot take");
    size_t frame = static_cast<size_t>(wave->Channels) * wave->Bits / 8;
    if (wave->SampleBytes % frame) fuzz::Fail("a part of a frame");
    wave->DurationMs();
    std::vector<uint8_t> canonical = wave->CanonicalImage();
    auto back = plat::ParseWave(canonical.data(), canonical.size());
    if (!back || back->SampleBytes != wave->SampleBytes || back->Rate != wave->Rate ||
        back->Channels != wave->Channels || back->Bits != wave->Bits ||
        std::memcmp(back->Samples, wave->Samples, wave->SampleBytes) != 0)
      fuzz::Fail("the canonical image reads back otherwise");
  }
  // The game's way: a fixed buffer, of which the file filled only a part.
  if (!buffer.empty()) {
    plat::SoundBufferExtent extent = plat::SetSoundBufferExtent(p, size);
    sndPlaySound(p, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
    sndPlaySound(nullptr, 0);
  }
  return 0;
}
