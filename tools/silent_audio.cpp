// dm-replay never plays a sound: the headless backend records each effect and each piece of
// music instead. So the program carries no audio device layer and no decoder of the music's
// rendering, and does not load the sound libraries, libvorbis and the libraries they bring,
// which cost each run more instructions than a whole game's text. In their place: an output that is
// never there, and a rendering that is never found (platform/sound/absent/no_rendering.cpp).
#include "platform/sound/audio.h"

namespace plat::audio {

bool Wanted() { return false; }
bool Available() { return false; }
int Frequency() { return 0; }
bool PlayEffect(const WaveSound&, bool) { return false; }
void StopEffect() {}
bool EffectPlaying() { return false; }
void SetMusicSource(MusicSource) {}
void MusicStarts() {}
uint64_t FramesOut() { return 0; }
int BlockFrames() { return 0; }

} // namespace plat::audio
