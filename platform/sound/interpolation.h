// Sample rate conversion for the effects and the music: band-limited interpolation with a
// Kaiser-windowed sinc of five zero crossings a side, the one the output used before it had a
// device layer of its own (SDL 2's resampler, zlib licence), so that the game's 11 kHz effects
// sound as they always have, sample for sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {
struct WaveSound;
}

namespace plat::audio {

// The filter's one wing, from its centre out to the last zero crossing, and the difference from
// each entry to the next.
struct InterpolationFilter {
  static constexpr int ZeroCrossings = 5;
  static constexpr int StepsPerCrossing = 512;
  static constexpr int Size = StepsPerCrossing * ZeroCrossings + 1;
  float Value[Size];
  float Slope[Size];
};
const InterpolationFilter& TheInterpolationFilter(); // made on the first call

// Output frame `i` (from the start) of `channels` channels, its input read by `in(frame,
// channel)` (which answers silence outside the piece). The positions are exact fractions, so a
// long stream keeps its time. The slope between table entries is scaled by the whole fraction,
// not by the step's own remainder: kept, as that is part of how the effects have always sounded.
template <typename In>
inline void InterpolateFrame(const InterpolationFilter& f, int64_t i, int channels, int fromRate,
                             int toRate, const In& in, float* out) {
  constexpr int Steps = InterpolationFilter::StepsPerCrossing;
  const int64_t at = i * fromRate / toRate;
  const float frac1 = static_cast<float>(i * fromRate - at * toRate) / static_cast<float>(toRate);
  const int index1 = static_cast<int>(frac1 * Steps);
  const float frac2 = 1.0f - frac1;
  const int index2 = static_cast<int>(frac2 * Steps);
  for (int c = 0; c < channels; ++c) {
    float sum = 0.0f;
    for (int j = 0; index1 + j * Steps < InterpolationFilter::Size; ++j) {
      const int k = index1 + j * Steps;
      sum += in(at - j, c) * (f.Value[k] + frac1 * f.Slope[k]);
    }
    for (int j = 0; index2 + j * Steps < InterpolationFilter::Size; ++j) {
      const int k = index2 + j * Steps;
      sum += in(at + 1 + j, c) * (f.Value[k] + frac2 * f.Slope[k]);
    }
    out[c] = sum;
  }
}

// The frames a piece of `count` frames at `fromRate` lasts at `toRate`, rounded down.
size_t InterpolatedLength(size_t count, int fromRate, int toRate);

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

// An effect in the output's format (signed 16-bit stereo at the output's rate), converted as it
// plays, a block at a time: the very samples its conversion as one piece gives, in their order,
// and a looping effect joins its last frame to its first as that piece repeated does. It holds
// only a copy of the effect's own samples, so that the caller's sound may go while it plays;
// mixing allocates nothing, for the audio thread.
class EffectStream {
public:
  EffectStream() = default;
  // Nothing to play (Frames() 0) when the sound has no frame at the output's rate.
  EffectStream(const WaveSound& wave, int outputRate, bool loop);
  // The frames of one pass at the output's rate.
  size_t Frames() const { return Length; }
  bool Playing() const { return Sounding; }
  void Stop() { Sounding = false; }
  // Adds the next `count` frames to `block` (interleaved stereo), clipping as a mixer's channel
  // at full volume does; an effect that does not loop stops after its last frame.
  void MixInto(int16_t* block, int count);

private:
  template <int SampleBits, int SourceChannels, bool SameRate> void Mix(int16_t* block, int count);
  std::vector<uint8_t> Source; // the effect's sample bytes, as the sound holds them
  int64_t SourceFrames = 0;
  int Channels = 0, Bits = 0, FromRate = 0, ToRate = 0;
  size_t Length = 0;
  size_t Pos = 0; // the next frame, within one pass
  bool Loop = false;
  bool Sounding = false;
};

} // namespace plat::audio
