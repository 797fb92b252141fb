/*
 * Converts sound between sample rates by weighing the input frames around each output position
 * with one shared table of filter weights. Interpolate handles a finished piece in one call,
 * RateStream does the same for input that arrives in portions, and EffectStream converts while it
 * adds an effect to the output block. All three go through InterpolateFrame, which EffectStream
 * skips when the rates are equal. Both streams keep their position between calls and take no lock,
 * so the caller must keep threads apart.
 */
#include "platform/sound/interpolation.h"

#include "platform/sound/wave.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace plat::audio {
namespace {

constexpr int StepsPerCrossing = InterpolationFilter::StepsPerCrossing;
constexpr int TableSize = InterpolationFilter::Size;
// The input frames an output frame reaches, before its position and after it.
constexpr int Reach = InterpolationFilter::ZeroCrossings;

// The modified Bessel function of the first kind, order zero, by its series.
double BesselI0(double x) {
  const double half = x / 2.0;
  double sum = 1.0, factorial = 1.0;
  for (int i = 1;;) {
    // The divisor holds i! here, because it is multiplied only after i has moved on. For x = 2 the
    // terms run 1, 1/4, 1/36 and the sum nears 2.28; for x = 0 the first term is 0 and the result
    // stays 1.
    const double term = std::pow(half, i * 2) / std::pow(factorial, 2);
    if (term < 1.0e-21f) break;
    sum += term;
    ++i;
    factorial *= static_cast<double>(i);
  }
  return sum;
}

} // namespace

// The local static is built once even if two threads make the first call together, and is only
// read afterwards.
const InterpolationFilter& TheInterpolationFilter() {
  static const InterpolationFilter filter = [] {
    InterpolationFilter f{};
    const double beta = 0.1102 * (80.0 - 8.7); // a stop band 80 dB down
    const int last = TableSize - 1, half = last / 2;
    f.Value[0] = 1.0f;
    for (int i = 1; i < TableSize; ++i) {
      // Filled from the far end inwards: i = 1 writes entry 2560, where the window has almost
      // closed, and i = 2560 writes entry 1, where it is 1.
      const double window =
          BesselI0(beta * std::sqrt(1.0 - std::pow(((i - last) / 2.0) / half, 2.0))) /
          BesselI0(beta);
      f.Value[TableSize - i] = static_cast<float>(window);
    }
    // Multiplies in the sinc, which crosses zero at every 512th entry. Entry 0 keeps its 1, since
    // sin(x) / x would be zero over zero there. The order must be upwards: each slope needs the
    // entry before it already finished.
    for (int i = 1; i < TableSize; ++i) {
      const float x =
          (static_cast<float>(i) / static_cast<float>(StepsPerCrossing)) * static_cast<float>(M_PI);
      f.Value[i] *= std::sin(x) / x;
      f.Slope[i - 1] = f.Value[i] - f.Value[i - 1];
    }
    // The last entry has no successor, but InterpolateFrame can still read its slope.
    f.Slope[last] = 0.0f;
    return f;
  }();
  return filter;
}

size_t InterpolatedLength(size_t count, int fromRate, int toRate) {
  // From 11025 to 44100 the ratio is 4, so 1000 frames become 4000. The quotient is rounded to
  // float before it is widened, which can decide the last frame of a long piece.
  const double ratio = static_cast<float>(toRate) / static_cast<float>(fromRate);
  return static_cast<size_t>(static_cast<double>(count) * ratio);
}

std::vector<float> Interpolate(const float* frames, size_t count, int channels, int fromRate,
                               int toRate) {
  const size_t outCount = InterpolatedLength(count, fromRate, toRate);
  const InterpolationFilter& f = TheInterpolationFilter();
  std::vector<float> out(outCount * static_cast<size_t>(channels));
  const auto n = static_cast<int64_t>(count);
  auto in = [&](int64_t frame, int c) {
    return frame < 0 || frame >= n ? 0.0f : frames[frame * channels + c];
  };
  for (size_t i = 0; i < outCount; ++i)
    InterpolateFrame(f, static_cast<int64_t>(i), channels, fromRate, toRate, in,
                     out.data() + i * static_cast<size_t>(channels));
  return out;
}

RateStream::RateStream(int channels, int fromRate, int toRate)
    : Channels(channels), FromRate(fromRate), ToRate(toRate) {}

float RateStream::Input(int64_t frame, int channel) const {
  // Held starts at stream frame First, so a frame's place in it is relative to that; whatever lies
  // outside reads as silence.
  const int64_t k = frame - First;
  if (frame < 0 || k < 0 || k >= static_cast<int64_t>(Held.size()) / Channels) return 0.0f;
  return Held[static_cast<size_t>(k * Channels + channel)];
}

void RateStream::Read(float* out, int count, const Source& source) {
  auto in = [this](int64_t frame, int c) { return Input(frame, c); };
  const InterpolationFilter& f = TheInterpolationFilter();
  for (int n = 0; n < count; ++n, ++Produced) {
    // Worked out from the total count rather than by adding a step, so no rounding error builds
    // up: from 11025 to 44100, output frames 0 to 3 all start at input frame 0 and frame 4 at 1.
    const int64_t at = Produced * FromRate / ToRate;
    // What this frame reaches, taken from the source; what no frame reaches any more, let go.
    while (!Ended && First + static_cast<int64_t>(Held.size()) / Channels <= at + Reach) {
      const size_t before = Held.size();
      source(Held);
      Ended = Held.size() == before;
    }
    if (const int64_t unused = at - Reach - First; unused > 4096) {
      Held.erase(Held.begin(), Held.begin() + unused * Channels);
      First += unused;
    }
    InterpolateFrame(f, Produced, Channels, FromRate, ToRate, in,
                     out + static_cast<size_t>(n) * Channels);
  }
}

void RateStream::Reset() {
  Produced = 0;
  First = 0;
  Held.clear();
  Ended = false;
}

EffectStream::EffectStream(const WaveSound& wave, int outputRate, bool loop)
    : Channels(wave.Channels), Bits(wave.Bits), FromRate(static_cast<int>(wave.Rate)),
      ToRate(outputRate), Loop(loop) {
  const size_t frameBytes = static_cast<size_t>(Channels) * Bits / 8;
  const size_t frames = frameBytes ? wave.SampleBytes / frameBytes : 0;
  // An early return leaves Sounding false, so the effect never plays. A trailing partial frame is
  // dropped by the division above: 10 bytes of 16-bit stereo make 2 frames.
  if (frames == 0 || frames > static_cast<size_t>(INT32_MAX / 8) || outputRate <= 0) return;
  Length = FromRate == ToRate ? frames : InterpolatedLength(frames, FromRate, ToRate);
  // A zero length must not get through: Mix finds the end of a pass by Pos reaching Length after
  // an increment.
  if (Length == 0) return;
  Source.assign(wave.Samples, wave.Samples + frames * frameBytes);
  SourceFrames = static_cast<int64_t>(frames);
  Sounding = true;
  TheInterpolationFilter(); // made here rather than on the audio thread
}

// Each sample as the conversion in one piece took it, as a float: an 8-bit sample is unsigned
// around 128, a 16-bit one signed and low byte first.
template <int SampleBits, int SourceChannels, bool SameRate>
void EffectStream::Mix(int16_t* block, int count) {
  const uint8_t* src = Source.data();
  const int64_t n = SourceFrames;
  auto in = [src, n](int64_t frame, int c) {
    if (frame < 0 || frame >= n) return 0.0f;
    const size_t i = static_cast<size_t>(frame) * SourceChannels + static_cast<size_t>(c);
    if constexpr (SampleBits == 8)
      return src[i] * 0.0078125f - 1.0f;
    else
      return static_cast<int16_t>(src[2 * i] | src[2 * i + 1] << 8) * (1.0f / 32768);
  };
  auto add = [](int16_t& out, int x) {
    // Summed as int and then clamped, so that a loud effect over loud music clips instead of
    // wrapping round.
    out = static_cast<int16_t>(std::clamp(out + x, INT16_MIN, INT16_MAX));
  };
  auto sample = [](float x) {
    return static_cast<int>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
  };
  const InterpolationFilter& f = TheInterpolationFilter();
  for (int k = 0; k < count && Sounding; ++k) {
    const auto at = static_cast<int64_t>(Pos);
    int16_t* out = block + 2 * k;
    if constexpr (SameRate && SampleBits == 16 && SourceChannels == 2) {
      // The output's own format: the samples as they are.
      const size_t i = static_cast<size_t>(at) * 4;
      add(out[0], static_cast<int16_t>(src[i] | src[i + 1] << 8));
      add(out[1], static_cast<int16_t>(src[i + 2] | src[i + 3] << 8));
    } else {
      float x[SourceChannels];
      if constexpr (SameRate)
        for (int c = 0; c < SourceChannels; ++c) x[c] = in(at, c);
      else
        InterpolateFrame(f, at, SourceChannels, FromRate, ToRate, in, x);
      // A mono effect sounds the same on both sides.
      add(out[0], sample(x[0]));
      add(out[1], sample(x[SourceChannels - 1]));
    }
    // A looping effect goes on from frame 0 within the same block; otherwise the loop ends here
    // and the rest of the block keeps the music unchanged.
    if (++Pos == Length) {
      Pos = 0;
      Sounding = Loop;
    }
  }
}

void EffectStream::MixInto(int16_t* block, int count) {
  if (!Sounding) return;
  // The format is chosen once per block, leaving no format test in the loop over frames. Any depth
  // but 8 is read as 16-bit, and any channel count but 1 as stereo.
  const bool same = FromRate == ToRate;
  if (Bits == 8 && Channels == 1)
    same ? Mix<8, 1, true>(block, count) : Mix<8, 1, false>(block, count);
  else if (Bits == 8)
    same ? Mix<8, 2, true>(block, count) : Mix<8, 2, false>(block, count);
  else if (Channels == 1)
    same ? Mix<16, 1, true>(block, count) : Mix<16, 1, false>(block, count);
  else
    same ? Mix<16, 2, true>(block, count) : Mix<16, 2, false>(block, count);
}

} // namespace plat::audio
