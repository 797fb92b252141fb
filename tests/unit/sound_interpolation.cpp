// The conversion of sample rates: the game's effects come out as they always have (samples of
// the pen's scratch as the output converted it before it had its own converter), the music's
// stream gives the same frames as the one-piece conversion, however it is fed and read, and so
// does an effect converted as it plays.
#include "platform/sound/interpolation.h"
#include "platform/sound/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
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

// An effect converted in one piece, as the output once held it whole: interleaved stereo at
// `rate`, every sample through floats (the samples themselves when the format is the output's).
std::vector<int16_t> WholeEffect(const plat::WaveSound& w, int rate) {
  const size_t frames = w.SampleBytes / (w.Channels * w.Bits / 8u);
  auto sample16 = [&w](size_t i) {
    return static_cast<int16_t>(w.Samples[2 * i] | w.Samples[2 * i + 1] << 8);
  };
  std::vector<float> in(frames * 2);
  for (size_t i = 0; i < frames * w.Channels; ++i) {
    const float x = w.Bits == 8 ? w.Samples[i] * 0.0078125f - 1.0f : sample16(i) * (1.0f / 32768);
    if (w.Channels == 2)
      in[i] = x;
    else
      in[2 * i] = in[2 * i + 1] = x;
  }
  if (static_cast<int>(w.Rate) != rate)
    in = plat::audio::Interpolate(in.data(), frames, 2, static_cast<int>(w.Rate), rate);
  std::vector<int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i)
    out[i] = w.Bits == 16 && w.Channels == 2 && static_cast<int>(w.Rate) == rate ? sample16(i)
                                                                                 : Sample(in[i]);
  return out;
}

// Every effect of the game, and a sound of each other format, played as the output plays it: a
// block at a time (of the output's size, and of an odd one, so that the loop's join falls
// inside a block), added onto music loud enough to clip. Each frame is the one-piece
// conversion's added with clipping; a looping effect goes from its last frame to its first
// again; one that does not loop is playing until its last frame is out, and adds nothing after.
TEST(Interpolation, AnEffectConvertedAsItPlaysIsTheWholeConversionFrameForFrame) {
  struct Sound {
    std::string Name;
    std::vector<uint8_t> Image;
    plat::WaveSound Wave;
  };
  std::vector<Sound> sounds;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().extension() != ".wav") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    sounds.push_back({entry.path().filename().string(),
                      std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}),
                      {}});
  }
  ASSERT_GE(sounds.size(), 9u) << "the game's effects are missing";
  // The formats the game's own do not have: the output's own, and the others through floats.
  struct Format {
    uint16_t Channels, Bits;
    uint32_t Rate;
  };
  for (Format f : {Format{2, 16, 44100}, Format{1, 16, 22050}, Format{2, 8, 48000},
                   Format{2, 16, 11025}, Format{1, 8, 44100}}) {
    const size_t frames = 3001;
    std::vector<uint8_t> bytes(frames * f.Channels * f.Bits / 8);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<uint8_t>(128 + 120 * std::sin(i * 0.05 * (1 + i % 3)));
    sounds.push_back({std::to_string(f.Channels) + "x" + std::to_string(f.Bits) + " bits at " +
                          std::to_string(f.Rate),
                      bytes,
                      {}});
    sounds.back().Wave = {f.Channels, f.Rate, f.Bits, nullptr, bytes.size()};
  }
  for (Sound& s : sounds) {
    if (s.Wave.Rate == 0) {
      std::optional<plat::WaveSound> w = plat::ParseWave(s.Image.data(), s.Image.size());
      ASSERT_TRUE(w) << s.Name;
      s.Wave = *w;
    } else {
      s.Wave.Samples = s.Image.data();
    }
  }
  for (const Sound& s : sounds) {
    for (int rate : {44100, 48000, 22050, 8000}) {
      const std::vector<int16_t> whole = WholeEffect(s.Wave, rate);
      ASSERT_GT(whole.size(), 0u);
      for (bool loop : {false, true}) {
        for (int blockFrames : {4096, 777}) {
          SCOPED_TRACE(testing::Message() << s.Name << " at " << rate << (loop ? ", looped" : "")
                                          << ", blocks of " << blockFrames);
          plat::audio::EffectStream effect(s.Wave, rate, loop);
          ASSERT_EQ(effect.Frames() * 2, whole.size());
          // Two passes and a little, and a whole block after the end of one that does not loop.
          const size_t frames = effect.Frames() * 2 + 100;
          std::vector<int16_t> music((frames + 2 * blockFrames) * 2), out;
          for (size_t i = 0; i < music.size(); ++i)
            music[i] = static_cast<int16_t>((i * 7919 % 65536) / (i % 5 == 0 ? 1 : 8) - 32768);
          size_t lastPlaying = 0;
          for (size_t done = 0; done < frames || (!loop && done < frames + blockFrames);
               done += blockFrames) {
            std::vector<int16_t> block(music.begin() + 2 * done,
                                       music.begin() + 2 * (done + blockFrames));
            if (effect.Playing()) lastPlaying = done;
            effect.MixInto(block.data(), blockFrames);
            out.insert(out.end(), block.begin(), block.end());
          }
          size_t differ = 0, first = out.size();
          for (size_t i = 0; i < out.size(); ++i) {
            const size_t pass = i / whole.size();
            const int expected = loop || pass == 0 ? std::clamp(music[i] + whole[i % whole.size()],
                                                                INT16_MIN, INT16_MAX)
                                                   : music[i];
            if (out[i] != expected) {
              ++differ;
              first = std::min(first, i / 2);
            }
          }
          EXPECT_EQ(differ, 0u) << "of " << out.size() << " samples, the first at frame " << first;
          if (!loop) {
            // The block holding the last frame was the last one played in.
            EXPECT_FALSE(effect.Playing());
            EXPECT_EQ(lastPlaying / blockFrames, (effect.Frames() - 1) / blockFrames);
            // To the frame: playing until its last is out.
            plat::audio::EffectStream again(s.Wave, rate, false);
            std::vector<int16_t> block(whole.size());
            again.MixInto(block.data(), static_cast<int>(again.Frames() - 1));
            EXPECT_TRUE(again.Playing());
            again.MixInto(block.data(), 1);
            EXPECT_FALSE(again.Playing());
          } else {
            EXPECT_TRUE(effect.Playing());
          }
        }
      }
    }
  }
}

} // namespace
