// sndPlaySound: effects from the program's memory, parsed and bounded by what the program says
// its buffer holds, played on one channel of the host's audio output.
#include "platform/backend.h"
#include "platform/files/dosfile.h"
#include "platform/sound/audio.h"
#include "platform/sound/mmsystem.h"
#include "platform/sound/sound_record.h"
#include "platform/sound/wave.h"

#include <map>

namespace plat {
namespace {

std::map<const void*, size_t>& Extents() {
  static std::map<const void*, size_t> extents;
  return extents;
}

// A sound that had to be played to its end on a machine without output still takes its time,
// so that the game's pace is the same everywhere (and the headless clock moves on).
void WaitForEnd(uint32_t durationMs, bool playing) {
  Backend& b = TheBackend();
  DWORD start = b.TickCount();
  DWORD deadline = start + durationMs;
  if (!playing) {
    b.WaitUntil(deadline);
    return;
  }
  // The device's buffering adds a little to the sound's own length.
  DWORD limit = deadline + 500;
  while (audio::EffectPlaying() && static_cast<int32_t>(b.TickCount() - limit) < 0)
    b.WaitUntil(b.TickCount() + 5);
}

} // namespace

void SetSoundBufferExtent(const void* p, size_t bytesValid) {
  if (p) Extents()[p] = bytesValid;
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
    origin = BufferOrigin(sound);
    auto it = Extents().find(sound);
    if (it != Extents().end()) wave = ParseWave(sound, it->second);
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
