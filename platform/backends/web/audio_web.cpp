// The page's audio output: effects through Web Audio from the same WAV bytes the desktop
// plays. The page has no MIDI synthesiser, so the sequencer is told there is no device for it
// (Wanted) and plays silently, while the effects still sound (Available).
#include "platform/sound/audio.h"

#include <emscripten.h>

namespace plat::audio {

namespace {
// clang-format off
EM_JS(int, HostPlayEffect, (const uint8_t* bytes, int size, int loop), {
  return Module.host.playEffect(HEAPU8.slice(bytes, bytes + size), loop != 0) ? 1 : 0;
});
EM_JS(void, HostStopEffect, (), { Module.host.stopEffect(); });
EM_JS(int, HostEffectPlaying, (), { return Module.host.effectPlaying() ? 1 : 0; });
// clang-format on
} // namespace

bool Wanted() { return false; }
bool Available() { return true; }
void ThreadDone() {}
int Frequency() { return 44100; }

bool PlayEffect(const std::vector<uint8_t>& wavImage, bool loop) {
  return HostPlayEffect(wavImage.data(), static_cast<int>(wavImage.size()), loop ? 1 : 0) != 0;
}
void StopEffect() { HostStopEffect(); }
bool EffectPlaying() { return HostEffectPlaying() != 0; }
void SetMusicSource(MusicSource) {}

} // namespace plat::audio
