#include "platform/sound/interpolation.h"

#include <algorithm>
#include <cmath>

namespace plat::audio {
namespace {

constexpr int ZeroCrossings = 5;
constexpr int StepsPerCrossing = 512;
constexpr int TableSize = StepsPerCrossing * ZeroCrossings + 1;
// The input frames an output frame reaches, before its position and after it.
constexpr int Reach = ZeroCrossings;

// The modified Bessel function of the first kind, order zero, by its series.
double BesselI0(double x) {
  const double half = x / 2.0;
  double sum = 1.0, factorial = 1.0;
  for (int i = 1;;) {
    const double term = std::pow(half, i * 2) / std::pow(factorial, 2);
    if (term < 1.0e-21f) break;
    sum += term;
    ++i;
    factorial *= static_cast<double>(i);
  }
  return sum;
}

// One wing of the filter, from its centre out to the last zero crossing, and the difference
// from each entry to the next.
struct Filter {
  float Value[TableSize];
  float Slope[TableSize];
};

const Filter& TheFilter() {
  static const Filter filter = [] {
    Filter f{};
    const double beta = 0.1102 * (80.0 - 8.7); // a stop band 80 dB down
    const int last = TableSize - 1, half = last / 2;
    f.Value[0] = 1.0f;
    for (int i = 1; i < TableSize; ++i) {
      const double window =
          BesselI0(beta * std::sqrt(1.0 - std::pow(((i - last) / 2.0) / half, 2.0))) /
          BesselI0(beta);
      f.Value[TableSize - i] = static_cast<float>(window);
    }
    for (int i = 1; i < TableSize; ++i) {
      const float x =
          (static_cast<float>(i) / static_cast<float>(StepsPerCrossing)) * static_cast<float>(M_PI);
      f.Value[i] *= std::sin(x) / x;
      f.Slope[i - 1] = f.Value[i] - f.Value[i - 1];
    }
    f.Slope[last] = 0.0f;
    return f;
  }();
  return filter;
}

// Output frame `i` (from the start) of `channels` channels, its input read by `in(frame,
// channel)`. The positions are exact fractions, so a long stream keeps its time. The slope
// between table entries is scaled by the whole fraction, not by the step's own remainder: kept,
// as that is part of how the effects have always sounded.
template <typename In>
void Frame(int64_t i, int channels, int fromRate, int toRate, const In& in, float* out) {
  const Filter& f = TheFilter();
  const int64_t at = i * fromRate / toRate;
  const float frac1 = static_cast<float>(i * fromRate - at * toRate) / static_cast<float>(toRate);
  const int index1 = static_cast<int>(frac1 * StepsPerCrossing);
  const float frac2 = 1.0f - frac1;
  const int index2 = static_cast<int>(frac2 * StepsPerCrossing);
  for (int c = 0; c < channels; ++c) {
    float sum = 0.0f;
    for (int j = 0; index1 + j * StepsPerCrossing < TableSize; ++j) {
      const int k = index1 + j * StepsPerCrossing;
      sum += in(at - j, c) * (f.Value[k] + frac1 * f.Slope[k]);
    }
    for (int j = 0; index2 + j * StepsPerCrossing < TableSize; ++j) {
      const int k = index2 + j * StepsPerCrossing;
      sum += in(at + 1 + j, c) * (f.Value[k] + frac2 * f.Slope[k]);
    }
    out[c] = sum;
  }
}

} // namespace

std::vector<float> Interpolate(const float* frames, size_t count, int channels, int fromRate,
                               int toRate) {
  const double ratio = static_cast<float>(toRate) / static_cast<float>(fromRate);
  const auto outCount = static_cast<size_t>(static_cast<double>(count) * ratio);
  std::vector<float> out(outCount * static_cast<size_t>(channels));
  const auto n = static_cast<int64_t>(count);
  auto in = [&](int64_t frame, int c) {
    return frame < 0 || frame >= n ? 0.0f : frames[frame * channels + c];
  };
  for (size_t i = 0; i < outCount; ++i)
    Frame(static_cast<int64_t>(i), channels, fromRate, toRate, in,
          out.data() + i * static_cast<size_t>(channels));
  return out;
}

RateStream::RateStream(int channels, int fromRate, int toRate)
    : Channels(channels), FromRate(fromRate), ToRate(toRate) {}

float RateStream::Input(int64_t frame, int channel) const {
  const int64_t k = frame - First;
  if (frame < 0 || k < 0 || k >= static_cast<int64_t>(Held.size()) / Channels) return 0.0f;
  return Held[static_cast<size_t>(k * Channels + channel)];
}

void RateStream::Read(float* out, int count, const Source& source) {
  auto in = [this](int64_t frame, int c) { return Input(frame, c); };
  for (int n = 0; n < count; ++n, ++Produced) {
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
    Frame(Produced, Channels, FromRate, ToRate, in, out + static_cast<size_t>(n) * Channels);
  }
}

void RateStream::Reset() {
  Produced = 0;
  First = 0;
  Held.clear();
  Ended = false;
}

} // namespace plat::audio
