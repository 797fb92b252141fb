// Sample rate conversion for the effects and the music: band-limited interpolation with a
// Kaiser-windowed sinc of five zero crossings a side, the one the output used before it had a
// device layer of its own (SDL 2's resampler, zlib licence), so that the game's 11 kHz effects
// sound as they always have, sample for sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat::audio {

// Interleaved frames of `channels` channels at `fromRate`, as one piece with silence before and
// after it, at `toRate`: as many frames as the piece lasts there, rounded down.
std::vector<float> Interpolate(const float* frames, size_t count, int channels, int fromRate,
                               int toRate);

// The same conversion of an endless stream, which starts from silence: its frames are taken
// from the source as they are needed.
class RateStream {
public:
  // Appends the next frames of the stream to `frames`; appending none ends it (silence after).
  using Source = std::function<void(std::vector<float>& frames)>;
  RateStream(int channels, int fromRate, int toRate);
  // Fills `count` frames at the new rate.
  void Read(float* out, int count, const Source& source);
  // Starts again from silence, as a new stream.
  void Reset();

private:
  float Input(int64_t frame, int channel) const;
  int Channels, FromRate, ToRate;
  int64_t Produced = 0; // output frames since the start
  int64_t First = 0;    // the stream's frame that Held begins with
  std::vector<float> Held;
  bool Ended = false;
};

} // namespace plat::audio
