// The page's audio output: effects through Web Audio from the same samples the desktop
// plays. The page has no MIDI synthesiser, so the sequencer is told not to load one (Wanted)
// and hands its piece to the backend, which plays the build's rendering of it.
#include "platform/sound/audio.h"

#include "platform/sound/wave.h"

#include <emscripten.h>

namespace plat::audio {

namespace {
// clang-format off
EM_JS(int, HostPlayEffect, (const uint8_t* samples, int size, int channels, int rate, int bits, int loop), {
  return Module.host.playEffect(HEAPU8.slice(samples, samples + size), channels, rate, bits, loop != 0) ? 1 : 0;
});
EM_JS(void, HostStopEffect, (), { Module.host.stopEffect(); });
EM_JS(int, HostEffectPlaying, (), { return Module.host.effectPlaying() ? 1 : 0; });
// clang-format on
} // namespace

bool Wanted() { return false; }
bool Available() { return true; }
int Frequency() { return 44100; }

// The platform has parsed and bounded the sound: the page gets its samples as they are.
bool PlayEffect(const WaveSound& wave, bool loop) {
  return HostPlayEffect(wave.Samples, static_cast<int>(wave.SampleBytes), wave.Channels,
                        static_cast<int>(wave.Rate), wave.Bits, loop ? 1 : 0) != 0;
}
void StopEffect() { HostStopEffect(); }
bool EffectPlaying() { return HostEffectPlaying() != 0; }
void SetMusicSource(MusicSource) {}
void MusicStarts() {}
uint64_t FramesOut() { return 0; }
int BlockFrames() { return 0; }

} // namespace plat::audio
