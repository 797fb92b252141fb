// sndPlaySound: effects from the program's memory, parsed and bounded by what the program says
// its buffer holds, played on one channel of the host's audio output.
#include "platform/files/dosfile.h"
#include "platform/sound/audio.h"
#include "platform/sound/mmsystem.h"
#include "platform/sound/sound_record.h"
#include "platform/sound/wave.h"
#include "platform/win/clock.h"

#include <map>
#include <utility>

namespace plat {
namespace {

// The notes alive, by the block they describe: each note puts itself here and takes itself off
// when it goes, so that nothing outlives the buffer it was about.
std::map<const void*, const SoundBufferExtent*>& Notes() {
  static std::map<const void*, const SoundBufferExtent*> notes;
  return notes;
}

// A sound that had to be played to its end on a machine without output still takes its time,
// so that the game's pace is the same everywhere (and the headless clock moves on).
void WaitForEnd(uint32_t durationMs, bool playing) {
  DWORD deadline = GetTickCount() + durationMs;
  if (!playing) {
    WaitUntilTick(deadline);
    return;
  }
  // The device's buffering adds a little to the sound's own length.
  DWORD limit = deadline + 500;
  while (audio::EffectPlaying() && static_cast<int32_t>(GetTickCount() - limit) < 0)
    WaitUntilTick(GetTickCount() + 5);
}

} // namespace

SoundBufferExtent::SoundBufferExtent(const void* block, size_t bytesValid, std::string origin)
    : Block(block), BytesValid(bytesValid), File(std::move(origin)) {
  if (Block) Notes()[Block] = this;
}

SoundBufferExtent::SoundBufferExtent(SoundBufferExtent&& other) noexcept { TakeOver(other); }

SoundBufferExtent& SoundBufferExtent::operator=(SoundBufferExtent&& other) noexcept {
  if (this != &other) {
    Release();
    TakeOver(other);
  }
  return *this;
}

void SoundBufferExtent::TakeOver(SoundBufferExtent& other) noexcept {
  Block = std::exchange(other.Block, nullptr);
  BytesValid = other.BytesValid;
  File = std::move(other.File);
  if (!Block) return;
  // A note that a newer one for its block replaced stays replaced.
  auto it = Notes().find(Block);
  if (it != Notes().end() && it->second == &other) it->second = this;
}

SoundBufferExtent::~SoundBufferExtent() { Release(); }

void SoundBufferExtent::Release() noexcept {
  if (!Block) return;
  auto it = Notes().find(Block);
  if (it != Notes().end() && it->second == this) Notes().erase(it);
  Block = nullptr;
}

SoundBufferExtent SetSoundBufferExtent(const void* p, size_t bytesValid) {
  return SoundBufferExtent(p, bytesValid, p ? TakeReadOrigin(p) : std::string());
}

} // namespace plat

BOOL sndPlaySound(const void* sound, UINT flags) {
  using namespace plat;
  if (!sound) {
    soundrec::Stop(flags);
    audio::StopEffect();
    return TRUE;
  }
  bool async = (flags & SND_ASYNC) != 0;
  std::optional<WaveSound> wave;
  std::string origin;
  if (flags & SND_MEMORY) {
    auto it = Notes().find(sound);
    if (it != Notes().end()) {
      origin = it->second->Origin();
      wave = ParseWave(sound, it->second->Bytes());
    }
  }
  // Without SND_MEMORY the sound would be a name from the system's sound list; there is none.
  soundrec::Effect(origin, async, wave.has_value());
  if (!wave) {
    // Nothing to play. Windows would play its default sound unless told not to; there is none
    // here either, and the sound that plays goes on.
    return FALSE;
  }
  if ((flags & SND_NOSTOP) && audio::EffectPlaying()) return FALSE;
  bool loop = async && (flags & SND_LOOP);
  bool playing = audio::PlayEffect(*wave, loop);
  if (!playing) audio::StopEffect();
  if (!async) {
    WaitForEnd(wave->DurationMs(), playing);
    audio::StopEffect();
  }
  return TRUE;
}
