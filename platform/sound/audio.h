// The host's audio output, shared by the sound effects and the sequencer: one output stream,
// opened on first use and closed while nothing sounds; a machine without an audio device (or a
// backend without audio) stays silent.
//
// Whether the device is opened: DICEMERE_AUDIO=1 always tries, DICEMERE_AUDIO=0 never does;
// unset, the backend decides (the desktop plays, the headless backend only records). Where the
// sound goes (the system's device, nowhere or a file, for tests): output_device.h.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {
struct WaveSound;
}

namespace plat::audio {

// Opens the device when it should and can be; answers whether sound really comes out.
// Whether sound should go to an audio device at all (the backend's or the user's choice).
bool Wanted();
bool Available();
int Frequency(); // output samples per second (valid when Available)

// One channel of effects: a new effect replaces the one playing.
bool PlayEffect(const WaveSound& wave, bool loop);
void StopEffect();
bool EffectPlaying();

// The music source, called on the audio thread to fill interleaved signed 16-bit stereo frames
// before the effects are mixed on top; answers whether it has anything to be heard now or
// later (a piece that plays, notes that ring). Null stops it. Once neither the source nor an
// effect has sounded for a moment, the output sleeps: no thread wakes until the next effect or
// MusicStarts.
using MusicSource = bool (*)(int16_t* frames, int count);
void SetMusicSource(MusicSource source);
// The music source has something to be heard again: a sleeping output wakes. Takes only a lock
// of its own, so the source's own lock may be held.
void MusicStarts();

// Frames the output has taken since it first opened (its sleeps take none), counted after each
// block of the same size: inside the music source, the position where the block being filled
// begins.
uint64_t FramesOut();
// The frames of one block of the output.
int BlockFrames();

} // namespace plat::audio
