// dm-replay never plays a sound: the headless backend records each effect and each piece of
// music instead. So the program carries no audio device layer and no decoder of the music's
// rendering, and does not load SDL2, libvorbis and the fifty-odd libraries they bring, which
// cost each run more instructions than a whole game's text. In their place: an output that is
// never there, and a rendering that is never found. The sequencer looks for the rendering only
// when sound is wanted, so none of these is ever reached with a purpose; should one be, it
// answers as a piece without a rendering would.
#include "platform/sound/audio.h"
#include "platform/sound/rendering.h"

#include <algorithm>

namespace plat::audio {

bool Wanted() { return false; }
bool Available() { return false; }
void ThreadDone() {}
int Frequency() { return 0; }
bool PlayEffect(const WaveSound&, bool) { return false; }
void StopEffect() {}
bool EffectPlaying() { return false; }
void SetMusicSource(MusicSource) {}
uint64_t FramesOut() { return 0; }

} // namespace plat::audio

namespace plat {

std::optional<Rendering> FindRendering(const std::string&, const std::vector<uint8_t>&) {
  return std::nullopt;
}

struct RenderedPiece::Impl {};
RenderedPiece::RenderedPiece(Rendering, int) {}
RenderedPiece::~RenderedPiece() = default;
bool RenderedPiece::Start() { return false; }
bool RenderedPiece::Resume() { return false; }
void RenderedPiece::Stop() {}
bool RenderedPiece::Render(int16_t* frames, int count) {
  std::fill(frames, frames + 2 * count, int16_t{0});
  return false;
}

} // namespace plat
