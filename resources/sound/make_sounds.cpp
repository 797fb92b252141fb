// dm_make_sounds OUTDIR: synthesises the game's sound effects as 8-bit mono PCM WAV files at
// 11025 Hz, each small enough for the fixed buffer the game reads it into.
//
// The sounds are modelled on what makes them: a die striking marble rings with a few stiff,
// quickly damped modes over a short contact noise and bounces with shrinking gaps; dice shaken
// in a leather cup knock against each other (bright ticks) and against the soft wall (dull
// thumps) at each turn of the shake; the pen is band-limited friction noise with the grain of
// the parchment, in strokes; the creak is a stick-slip pulse train exciting a wooden body.
// Everything is drawn from one seeded generator, so every build makes the same bytes.
#include "platform/sound/wave_header.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double Rate = 11025.0;
constexpr double Pi = 3.14159265358979323846;
constexpr size_t HeaderBytes = 44;

// A small linear congruential generator of our own: the same numbers on every host.
struct Random {
  uint32_t State;
  explicit Random(uint32_t seed) : State(seed) {}
  uint32_t Next() {
    State = State * 1664525u + 1013904223u;
    return State;
  }
  double Uniform() { return (Next() >> 8) / 16777216.0; } // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  double Noise() { return Uniform() * 2.0 - 1.0; }
};

using Signal = std::vector<double>;

// A two-pole resonator (RBJ band-pass, constant peak gain).
struct BandPass {
  double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  BandPass(double freq, double q) {
    double w = 2 * Pi * freq / Rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  double operator()(double x) {
    double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct OnePole {
  double a, y = 0;
  explicit OnePole(double cutoff) : a(1 - std::exp(-2 * Pi * cutoff / Rate)) {}
  double operator()(double x) { return y += a * (x - y); }
};

size_t At(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * Rate); }

// One strike of a hard small body: damped modes (frequency, decay time, level) over a short
// burst of contact noise, shaped by the strike's hardness.
struct Mode {
  double Freq, Decay, Level;
};
void Strike(Signal& out, double start, double amp, const std::vector<Mode>& modes,
            double noiseLevel, double noiseDecay, double brightness, Random& rnd) {
  size_t s0 = At(start);
  if (s0 >= out.size()) return;
  double longest = noiseDecay;
  for (const auto& m : modes) longest = std::max(longest, m.Decay);
  size_t n = std::min(out.size() - s0, At(longest * 7));
  OnePole soften(brightness);
  BandPass contactBand(std::min(brightness, 4800.0) * 0.8, 0.7);
  std::vector<double> phase(modes.size());
  for (auto& p : phase) p = rnd.Range(0, 2 * Pi);
  for (size_t i = 0; i < n; ++i) {
    double t = i / Rate;
    double v = 0;
    for (size_t k = 0; k < modes.size(); ++k) {
      const Mode& m = modes[k];
      v += m.Level * std::exp(-t / m.Decay) * std::sin(2 * Pi * m.Freq * t + phase[k]);
    }
    double attack = std::min(1.0, t / 0.0006);
    double contact = noiseLevel * std::exp(-t / noiseDecay) * contactBand(rnd.Noise());
    out[s0 + i] += amp * attack * soften(v + contact);
  }
}

// The modes of one die: a stiff little cube, each die a little different.
std::vector<Mode> DieModes(Random& rnd, double surface) {
  double f = rnd.Range(0.93, 1.08);
  return {
      {1650 * f * surface, 0.010, 0.55},
      {2480 * f, 0.008, 0.9},
      {3320 * f, 0.006, 0.7},
      {4150 * f, 0.004, 0.5},
      {4870 * f, 0.003, 0.3},
  };
}

// The marble slab under the table: a faint high ring that lasts longer than the die's.
std::vector<Mode> MarbleModes() {
  return {{2950, 0.030, 0.18}, {3870, 0.024, 0.12}, {1210, 0.040, 0.10}};
}

// A die thrown onto the marble: a first hard landing, bounces with shrinking gaps and force,
// then a tumble over its edges; all of it within the moment the die takes to reach its place
// on the board (about 150 ms), so that the next die's landing follows as the next die flies.
void DieLands(Signal& out, double start, double force, Random& rnd) {
  std::vector<Mode> modes = DieModes(rnd, 1.0);
  std::vector<Mode> slab = MarbleModes();
  double t = start, gap = rnd.Range(0.045, 0.06), amp = force;
  for (int bounce = 0; bounce < 3; ++bounce) {
    Strike(out, t, amp, modes, 0.8, 0.0025, 5200, rnd);
    Strike(out, t, amp * 0.5, slab, 0.2, 0.004, 3000, rnd);
    t += gap;
    gap *= rnd.Range(0.5, 0.62);
    amp *= rnd.Range(0.42, 0.55);
  }
  // Rolling over an edge or two: lighter, duller knocks close together.
  int edges = 1 + static_cast<int>(rnd.Uniform() * 2);
  for (int e = 0; e < edges; ++e) {
    t += rnd.Range(0.012, 0.025);
    Strike(out, t, amp * rnd.Range(0.6, 1.0), DieModes(rnd, 0.9), 0.5, 0.002, 3800, rnd);
    amp *= 0.75;
  }
}

// Dice in a leather cup: at each turn of the shake the dice knock together (bright ticks) and
// thump into the wall (a dull, padded sound); between turns a few stray ticks.
void Rattle(Signal& out, int dice, Random& rnd) {
  double period = 0.1; // the cup turns every 100 ms as it is shaken
  double len = out.size() / Rate;
  for (double turn = 0.012; turn < len - 0.02; turn += period * rnd.Range(0.92, 1.08)) {
    // The wall: low-passed noise through the cup's hollow body.
    {
      size_t s0 = At(turn + rnd.Range(0, 0.008));
      BandPass body(rnd.Range(380, 460), 2.2);
      BandPass body2(rnd.Range(900, 1050), 3.0);
      OnePole pad(1400);
      double amp = 0.55 + 0.12 * dice;
      for (size_t i = 0; i < At(0.05) && s0 + i < out.size(); ++i) {
        double t = i / Rate;
        double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.011);
        double x = pad(rnd.Noise()) * env;
        out[s0 + i] += amp * (1.8 * body(x) + 0.9 * body2(x));
      }
    }
    int knocks = dice == 1 ? 1 + static_cast<int>(rnd.Uniform() * 2)
                           : 2 + dice + static_cast<int>(rnd.Uniform() * 3);
    for (int k = 0; k < knocks; ++k) {
      double when = turn + rnd.Range(-0.004, 0.045);
      bool dieOnDie = dice > 1 && rnd.Uniform() < 0.6;
      if (dieOnDie) {
        Strike(out, when, rnd.Range(0.25, 0.5), DieModes(rnd, 1.0), 0.6, 0.0015, 5000, rnd);
      } else {
        // A die against the wall: the leather swallows the ring.
        Strike(out, when, rnd.Range(0.25, 0.45), DieModes(rnd, 0.8), 1.0, 0.003, 1800, rnd);
      }
    }
  }
}

// The nib on parchment: the tip catches on the fibres thousands of times a second, each catch
// a tiny tick in the upper band, denser as the stroke runs faster; a faint hiss under it; each
// stroke starts with a light touch of the pen.
void PenStrokes(Signal& out, Random& rnd) {
  struct Stroke {
    double Start, Length, Level;
  };
  const Stroke strokes[] = {
      {0.03, 0.22, 1.0}, {0.30, 0.12, 0.8}, {0.47, 0.30, 0.95}, {0.84, 0.16, 0.75}};
  BandPass tick(3400, 1.4);
  BandPass tick2(2300, 2.0);
  BandPass hiss(4200, 1.0);
  for (const Stroke& s : strokes) {
    Strike(out, s.Start, 0.3 * s.Level, {{1350, 0.004, 1.0}, {2600, 0.003, 0.6}}, 0.8, 0.002, 3000,
           rnd);
    size_t s0 = At(s.Start), n = At(s.Length);
    double speedPhase = rnd.Range(0, 2 * Pi);
    for (size_t i = 0; i < n && s0 + i < out.size(); ++i) {
      double t = i / Rate;
      double env = std::min(1.0, t / 0.015) * std::min(1.0, (s.Length - t) / 0.03);
      // The stroke's speed swells and falls as a digit's curve is drawn.
      double speed = 0.55 + 0.45 * std::sin(2 * Pi * 3.2 * t + speedPhase);
      double catchRate = 900 + 2400 * speed; // catches a second
      double x = 0;
      if (rnd.Uniform() < catchRate / Rate)
        x = rnd.Range(0.4, 1.0) * (rnd.Uniform() < 0.5 ? -1 : 1);
      double h = 0.05 * speed * rnd.Noise();
      out[s0 + i] += s.Level * env * (2.2 * tick(x) + 1.2 * tick2(x) + hiss(h));
    }
  }
}

// Wood under strain: stick-slip pulses whose rate glides slowly up and down, each ringing the
// resonances of a board.
void Creak(Signal& out, Random& rnd) {
  std::vector<BandPass> body = {BandPass(420, 6), BandPass(980, 8), BandPass(1650, 9),
                                BandPass(2500, 10)};
  const double gains[] = {1.0, 0.8, 0.5, 0.3};
  double len = out.size() / Rate, phase = 0, jitter = 1;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = i / Rate;
    double u = t / len;
    double rate = 38 + 55 * std::sin(Pi * u) + 12 * std::sin(2 * Pi * 5.5 * t);
    double env = std::min(1.0, t / 0.08) * std::min(1.0, (len - t) / 0.12) *
                 (0.75 + 0.25 * std::sin(2 * Pi * 2.1 * t));
    phase += rate / Rate * jitter;
    double pulse = 0;
    if (phase >= 1) {
      phase -= 1;
      pulse = rnd.Range(0.7, 1.3); // each slip a little different, and a little late or early
      jitter = rnd.Range(0.85, 1.15);
    }
    pulse += 0.03 * rnd.Noise();
    double v = 0;
    for (size_t k = 0; k < body.size(); ++k) v += gains[k] * body[k](pulse);
    out[i] += env * v;
  }
}

// A die dropped into the cup: a padded knock on the leather bottom, the hollow of the cup
// answering, and a small settle.
void DieIntoCup(Signal& out, Random& rnd) {
  Strike(out, 0.005, 0.9, {{310, 0.035, 1.0}, {720, 0.02, 0.6}, {1480, 0.012, 0.35}}, 1.2, 0.006,
         1600, rnd);
  Strike(out, 0.006, 0.45, DieModes(rnd, 0.85), 0.5, 0.002, 2600, rnd);
  Strike(out, 0.075, 0.35, {{330, 0.02, 1.0}, {760, 0.012, 0.5}}, 0.8, 0.004, 1400, rnd);
  Strike(out, 0.078, 0.2, DieModes(rnd, 0.85), 0.4, 0.002, 2400, rnd);
}

// The cup set down on the table: the rim meets the marble with a low hollow knock.
void CupDown(Signal& out, Random& rnd) {
  Strike(out, 0.004, 1.0,
         {{180, 0.05, 1.0}, {410, 0.035, 0.7}, {890, 0.02, 0.45}, {2950, 0.02, 0.12}}, 1.0, 0.008,
         1500, rnd);
  Strike(out, 0.05, 0.3, {{190, 0.03, 1.0}, {430, 0.02, 0.5}}, 0.6, 0.005, 1200, rnd);
}

// Scales to a common peak and writes unsigned 8-bit samples with a little triangular dither,
// after a short fade so that every sound ends at the centre line.
std::vector<uint8_t> ToPcm8(const Signal& s, double peak, Random& rnd) {
  double max = 1e-9;
  for (double v : s) max = std::max(max, std::fabs(v));
  std::vector<uint8_t> pcm(s.size());
  size_t fade = At(0.01);
  for (size_t i = 0; i < s.size(); ++i) {
    double g = i + fade >= s.size() ? (s.size() - i) / static_cast<double>(fade) : 1.0;
    double v = s[i] / max * peak * g * 127.0 + (rnd.Uniform() - rnd.Uniform());
    pcm[i] = static_cast<uint8_t>(std::clamp(std::lround(v) + 128, 0L, 255L));
  }
  return pcm;
}

bool WriteWav(const std::string& path, const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> f;
  // 8-bit mono at the game's rate; an odd length gets its pad byte.
  plat::AppendWaveHeader(f, 1, static_cast<uint32_t>(Rate), 8, static_cast<uint32_t>(pcm.size()),
                         (pcm.size() & 1) != 0);
  f.insert(f.end(), pcm.begin(), pcm.end());
  if (pcm.size() & 1) f.push_back(128);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  return static_cast<bool>(out);
}

struct Effect {
  const char* Name;
  size_t MaxFileBytes; // the game's buffer for it
  double Seconds;
  double Peak;
  void (*Make)(Signal&, Random&);
};

const Effect Effects[] = {
    {"creak.wav", 8022, 0.70, 0.75, Creak},
    {"moredice.wav", 9216, 0.75, 0.9,
     [](Signal& s, Random& r) {
       for (int d = 0; d < 3; ++d)
         DieLands(s, 0.005 + 0.15 * d + r.Range(0, 0.02), r.Range(0.8, 1.0), r);
     }},
    {"rattle2.wav", 8192, 0.72, 0.8, [](Signal& s, Random& r) { Rattle(s, 4, r); }},
    {"rattle1.wav", 9216, 0.80, 0.75, [](Signal& s, Random& r) { Rattle(s, 1, r); }},
    {"pen.wav", 13312, 1.15, 0.7, PenStrokes},
    {"dicecup.wav", 5120, 0.24, 0.85, DieIntoCup},
    {"manydice.wav", 15360, 1.05, 0.9,
     [](Signal& s, Random& r) {
       for (int d = 0; d < 5; ++d)
         DieLands(s, 0.005 + 0.15 * d + r.Range(0, 0.02), r.Range(0.75, 1.0), r);
     }},
    // One or two dice: the second lands a little later in its flight, so that a single die's
    // sound, cut when it has landed, holds nothing of a second.
    {"onedice.wav", 8192, 0.60, 0.9,
     [](Signal& s, Random& r) {
       DieLands(s, 0.005, 1.0, r);
       DieLands(s, 0.19, 0.85, r);
     }},
    {"cup.wav", 8192, 0.40, 0.85, CupDown},
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dm_make_sounds OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  uint32_t seed = 20240601;
  for (const Effect& e : Effects) {
    Random rnd(seed++);
    Signal s(At(e.Seconds));
    e.Make(s, rnd);
    std::vector<uint8_t> pcm = ToPcm8(s, e.Peak, rnd);
    size_t fileBytes = HeaderBytes + pcm.size() + (pcm.size() & 1);
    if (fileBytes > e.MaxFileBytes) {
      std::fprintf(stderr, "%s: %zu bytes, more than the game's buffer of %zu\n", e.Name, fileBytes,
                   e.MaxFileBytes);
      return 1;
    }
    if (!WriteWav(dir + "/" + e.Name, pcm)) {
      std::fprintf(stderr, "%s: cannot write\n", e.Name);
      return 1;
    }
  }
  return 0;
}
