// The soundfont cut down to one piece: which presets a piece can sound with, that the piece
// renders from the cut-down soundfont to exactly the samples of the whole one, and that broken
// soundfonts give no image instead of a wrong one.
#include "platform/sound/soundfont.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using plat::Preset;

std::vector<uint8_t> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A format-0 file with one track of the given events (delta times included).
std::vector<uint8_t> Midi(std::vector<uint8_t> events) {
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
  events.insert(events.end(), {0, 0xFF, 0x2F, 0});
  uint32_t n = static_cast<uint32_t>(events.size());
  f.insert(f.end(),
           {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  f.insert(f.end(), events.begin(), events.end());
  return f;
}

TEST(SoundFontPresets, EachSoundingChannelBringsWhatItSelectsAndTheDefaults) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Events;
    std::set<Preset> Expected;
  };
  const Case cases[] = {
      {"a program and a bank on a channel that plays",
       {0, 0xB1, 0, 8, 0, 0xC1, 48, 0, 0x91, 60, 100, 10, 60, 0},
       {{0, 0}, {0, 48}, {8, 0}, {8, 48}}},
      {"the drum channel plays from bank 128", {0, 0x99, 36, 100}, {{128, 0}}},
      {"a channel that only selects, or only strikes at velocity 0, plays nothing",
       {0, 0xC2, 30, 0, 0x93, 60, 0, 0, 0x90, 64, 90},
       {{0, 0}}},
      {"running status, and meta and system events in between",
       {0, 0xC4, 73,  0, 0xF0, 2,  0x7E, 0xF7, 0,  0xFF, 0x01,
        2, 'h',  'i', 0, 0x94, 60, 90,   5,    62, 90},
       {{0, 0}, {0, 73}}},
  };
  for (const Case& c : cases) {
    auto got = plat::PresetsOfPiece(Midi(c.Events));
    ASSERT_TRUE(got) << c.Name;
    EXPECT_EQ(*got, c.Expected) << c.Name;
  }
  // The game's piece: melody, strings and piano.
  auto piece = plat::PresetsOfPiece(Read("zelvo.mid"));
  ASSERT_TRUE(piece);
  EXPECT_EQ(*piece, (std::set<Preset>{{0, 0}, {0, 48}, {0, 73}}));
  // Events that run past their track cannot be read: nothing, so the whole soundfont is used.
  EXPECT_FALSE(plat::PresetsOfPiece(Midi({0, 0x90, 60})));
  EXPECT_FALSE(plat::PresetsOfPiece(Midi({0, 0xFF, 0x01, 50, 'x'})));
}

constexpr const char* SmallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The first `seconds` of the piece as the synthesiser renders it from the soundfont at `path`
// with `voices` voices. With `restart`, the piece starts over where it ends, as the game plays it:
// a new player on the same synthesiser, the notes still ringing left to ring.
std::vector<int16_t> Render(const char* path, int seconds, int voices = 256, bool restart = false) {
  fluid_settings_t* s = new_fluid_settings();
  fluid_settings_setnum(s, "synth.sample-rate", 44100);
  fluid_settings_setnum(s, "synth.gain", 0.6);
  fluid_settings_setstr(s, "player.timing-source", "sample");
  fluid_settings_setint(s, "player.reset-synth", 0);
  fluid_settings_setint(s, "synth.polyphony", voices);
  fluid_synth_t* synth = new_fluid_synth(s);
  std::vector<int16_t> out;
  if (fluid_synth_sfload(synth, path, 1) != FLUID_FAILED) {
    struct Playing {
      fluid_player_t* Player = nullptr;
      bool Ended = false;
    } playing;
    auto start = [&] {
      if (playing.Player) delete_fluid_player(playing.Player);
      playing.Player = new_fluid_player(synth);
      playing.Ended = false;
      fluid_player_add(playing.Player, "zelvo.mid");
      fluid_player_set_tick_callback(
          playing.Player,
          [](void* data, int tick) {
            auto* p = static_cast<Playing*>(data);
            int total = fluid_player_get_total_ticks(p->Player);
            if (total > 0 && tick >= total) p->Ended = true;
            return FLUID_OK;
          },
          &playing);
      fluid_player_play(playing.Player);
    };
    start();
    out.resize(static_cast<size_t>(seconds) * 44100 * 2 / 2048 * 2048);
    for (size_t at = 0; at < out.size(); at += 2048) {
      fluid_synth_write_s16(synth, 1024, out.data() + at, 0, 2, out.data() + at, 1, 2);
      if (restart && playing.Ended) {
        fluid_player_stop(playing.Player);
        start();
      }
    }
    delete_fluid_player(playing.Player);
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(s);
  return out;
}

TEST(SoundFontSubset, ThePieceSoundsTheSameFromTheCutDownSoundFont) {
  std::vector<uint8_t> whole = Read(SmallFont);
  if (whole.empty()) GTEST_SKIP() << "the small General MIDI soundfont is not installed";
  auto presets = plat::PresetsOfPiece(Read("zelvo.mid"));
  ASSERT_TRUE(presets);
  auto cut = plat::SubsetSoundFont(whole.data(), whole.size(), *presets);
  ASSERT_TRUE(cut);
  EXPECT_LT(cut->size(), whole.size() / 4);
  std::string path = testing::TempDir() + "piece.sf2";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(cut->data()), static_cast<std::streamsize>(cut->size()));
  for (int level : {FLUID_ERR, FLUID_WARN}) fluid_set_log_function(level, nullptr, nullptr);
  std::vector<int16_t> expected = Render(SmallFont, 30), got = Render(path.c_str(), 30);
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got == expected) << "the piece renders differently from the cut-down soundfont";
  std::remove(path.c_str());
}

// The piece lasts a minute and a half and is busiest near its end; rendered on past its restart,
// the notes still ringing from its end sound under its first ones.
TEST(SoundFontSubset, ThePieceSoundsTheSameWithTheVoicesTheGameGivesIt) {
  if (Read(SmallFont).empty()) GTEST_SKIP() << "the small General MIDI soundfont is not installed";
  for (int level : {FLUID_ERR, FLUID_WARN}) fluid_set_log_function(level, nullptr, nullptr);
  std::vector<int16_t> expected = Render(SmallFont, 100, 256, true);
  std::vector<int16_t> got = Render(SmallFont, 100, plat::PieceVoices, true);
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got == expected) << "notes are cut off with " << plat::PieceVoices << " voices";
  // The test itself: with the voices of a smaller synthesiser, notes are lost, and it says so.
  EXPECT_FALSE(Render(SmallFont, 100, 64, true) == expected);
}

TEST(SoundFontSubset, ABrokenSoundFontGivesNoImage) {
  std::vector<uint8_t> whole = Read(SmallFont);
  if (whole.empty()) GTEST_SKIP() << "the small General MIDI soundfont is not installed";
  std::set<Preset> piano = {{0, 0}};
  auto cut = plat::SubsetSoundFont(whole.data(), whole.size(), piano);
  ASSERT_TRUE(cut);
  const std::vector<uint8_t>& f = *cut;
  // Cut short, it gives nothing, and nothing is read past the cut.
  for (size_t n : {size_t{0}, size_t{11}, size_t{100}, f.size() / 2, f.size() - 47, f.size() - 1})
    EXPECT_FALSE(plat::SubsetSoundFont(f.data(), n, piano)) << n;
  // A preset that is not there, garbage, and a zone index pointing past its list.
  EXPECT_FALSE(plat::SubsetSoundFont(f.data(), f.size(), {{5, 5}}));
  std::vector<uint8_t> garbage(4096, 0x5A);
  EXPECT_FALSE(plat::SubsetSoundFont(garbage.data(), garbage.size(), piano));
  std::vector<uint8_t> broken = f;
  const char tag[] = "pbag";
  auto at = std::search(broken.begin(), broken.end(), tag, tag + 4);
  ASSERT_NE(at, broken.end());
  at[8] = at[9] = 0xFF; // the first zone's first generator
  EXPECT_FALSE(plat::SubsetSoundFont(broken.data(), broken.size(), piano));
  // Cut from its own output again, the image comes out the same: its lists agree.
  auto again = plat::SubsetSoundFont(f.data(), f.size(), piano);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, f);
}

} // namespace
