// The conversion of sample rates: the game's effects come out as they always have (samples of
// the pen's scratch as the output converted it before it had its own converter), and the music's
// stream gives the same frames as the one-piece conversion, however it is fed and read.
#include "platform/sound/interpolation.h"
#include "platform/sound/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

int16_t Sample(float x) {
  return static_cast<int16_t>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
}

TEST(Interpolation, ThePensScratchIsConvertedAsItAlwaysWas) {
  std::ifstream in("pen.wav", std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
  std::optional<plat::WaveSound> pen = plat::ParseWave(image.data(), image.size());
  ASSERT_TRUE(pen && pen->Rate == 11025 && pen->Bits == 8 && pen->Channels == 1);
  std::vector<float> mono(pen->SampleBytes);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = (pen->Samples[i] - 128) / 128.0f;
  struct Case {
    int Rate;
    size_t Frames;
    std::vector<std::pair<size_t, int16_t>> Samples; // frame, sample
  };
  // Taken from the output of the game before this converter: an exact whole factor, a rate that
  // is not one, and a lower rate.
  const Case cases[] = {
      {44100,
       50712,
       {{5, 1},
        {1001, -8},
        {10003, 1297},
        {10004, 2},
        {10007, -1742},
        {20001, -16},
        {33333, 4368},
        {50711, 0}}},
      {48000,
       55196,
       {{5, 1},
        {1001, -4},
        {10003, 3806},
        {10004, 1290},
        {10007, -8606},
        {20001, 260},
        {33333, -7970},
        {55195, 0}}},
      {22050,
       25356,
       {{5, -9},
        {1001, 4438},
        {10003, -147},
        {10004, -256},
        {10007, -3},
        {20001, 3173},
        {25355, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rate);
    std::vector<float> out = plat::audio::Interpolate(mono.data(), mono.size(), 1, 11025, c.Rate);
    ASSERT_EQ(out.size(), c.Frames);
    for (auto [frame, sample] : c.Samples) EXPECT_EQ(Sample(out[frame]), sample) << frame;
  }
}

TEST(Interpolation, AStreamGivesTheFramesOfTheWholePieceHoweverItIsFedAndRead) {
  // Two channels of different tones, so that a frame's channels mixed up show too.
  std::vector<float> piece(2 * 30011);
  for (size_t i = 0; i < piece.size() / 2; ++i) {
    piece[2 * i] = static_cast<float>(0.5 * std::sin(i * 0.031));
    piece[2 * i + 1] = static_cast<float>(0.3 * std::sin(i * 0.2 + 1));
  }
  struct Case {
    int From, To;
    size_t Fed, Read; // frames a piece
  };
  for (Case c : {Case{44100, 48000, 1024, 4096}, Case{44100, 22050, 7, 333},
                 Case{11025, 44100, 1000, 1}, Case{48000, 44100, 30011, 4096}}) {
    SCOPED_TRACE(testing::Message() << c.From << " to " << c.To << ", fed " << c.Fed << " and read "
                                    << c.Read << " frames at a time");
    const std::vector<float> whole =
        plat::audio::Interpolate(piece.data(), piece.size() / 2, 2, c.From, c.To);
    plat::audio::RateStream stream(2, c.From, c.To);
    size_t fed = 0;
    auto source = [&](std::vector<float>& frames) {
      size_t n = std::min(c.Fed, piece.size() / 2 - fed);
      frames.insert(frames.end(), piece.begin() + 2 * fed, piece.begin() + 2 * (fed + n));
      fed += n;
    };
    std::vector<float> streamed;
    for (int pass = 0; pass < 2; ++pass) {
      // The second pass starts afresh, as a piece played again does.
      if (pass == 1) {
        stream.Reset();
        fed = 0;
        streamed.clear();
      }
      std::vector<float> out(c.Read * 2);
      while (streamed.size() < whole.size()) {
        stream.Read(out.data(), static_cast<int>(c.Read), source);
        streamed.insert(streamed.end(), out.begin(), out.end());
      }
      streamed.resize(whole.size());
      size_t differ = 0;
      for (size_t i = 0; i < whole.size(); ++i) differ += streamed[i] != whole[i];
      EXPECT_EQ(differ, 0u) << "of " << whole.size() << " samples, pass " << pass;
    }
  }
}

} // namespace
