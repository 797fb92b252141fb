// The game's music file, read by a standard MIDI file reader of the test's own: a format 1 file
// whose notes all pair up, that starts on its first tick, lasts one to two minutes and closes on
// the tonic with every note released at its last tick, so that its loop has no gap or jolt.
#include "platform/sound/midi_density.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <vector>

namespace {

struct Midi {
  int Format = -1, Division = 0;
  int Tempo = 500000; // microseconds a quarter
  struct Note {
    int Channel, Pitch, On, Off;
  };
  std::vector<Note> Notes;
  std::vector<int> TrackEnds;
  int Programs = 0;
  std::string Error;
};

Midi Read(const std::vector<uint8_t>& f) {
  Midi m;
  size_t pos = 0;
  auto need = [&](size_t n) { return pos + n <= f.size(); };
  auto be = [&](int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | f[pos++];
    return v;
  };
  if (!need(14) || std::string(f.begin(), f.begin() + 4) != "MThd") return m.Error = "no header", m;
  pos = 4;
  if (be(4) != 6) return m.Error = "header size", m;
  m.Format = static_cast<int>(be(2));
  int tracks = static_cast<int>(be(2));
  m.Division = static_cast<int>(be(2));
  for (int t = 0; t < tracks; ++t) {
    if (!need(8) || std::string(f.begin() + pos, f.begin() + pos + 4) != "MTrk")
      return m.Error = "track header", m;
    pos += 4;
    size_t length = be(4);
    size_t end = pos + length;
    if (end > f.size()) return m.Error = "track past the file", m;
    int tick = 0, status = 0;
    std::map<std::pair<int, int>, int> sounding;
    bool ended = false;
    while (pos < end && !ended) {
      uint32_t delta = 0;
      do {
        if (pos >= end) return m.Error = "delta", m;
        delta = (delta << 7) | (f[pos] & 0x7F);
      } while (f[pos++] & 0x80);
      tick += static_cast<int>(delta);
      if (pos >= end) return m.Error = "event", m;
      if (f[pos] & 0x80) status = f[pos++];
      if (status == 0xFF) {
        int type = f[pos++];
        size_t len = f[pos++];
        if (type == 0x51 && len == 3) m.Tempo = (f[pos] << 16) | (f[pos + 1] << 8) | f[pos + 2];
        if (type == 0x2F) {
          ended = true;
          m.TrackEnds.push_back(tick);
        }
        pos += len;
        continue;
      }
      int kind = status & 0xF0, ch = status & 0x0F;
      if (kind == 0xC0 || kind == 0xD0) {
        m.Programs += kind == 0xC0;
        ++pos;
        continue;
      }
      int a = f[pos++], b = f[pos++];
      if (kind == 0x90 && b > 0) {
        if (sounding.count({ch, a})) return m.Error = "a key struck twice", m;
        sounding[{ch, a}] = tick;
      } else if (kind == 0x80 || kind == 0x90) {
        auto it = sounding.find({ch, a});
        if (it == sounding.end()) return m.Error = "a key released that was not struck", m;
        m.Notes.push_back({ch, a, it->second, tick});
        sounding.erase(it);
      }
    }
    if (!ended) return m.Error = "track without its end", m;
    if (!sounding.empty()) return m.Error = "notes still sounding at the end of a track", m;
    pos = end;
  }
  return m;
}

TEST(SoundMusic, ThePieceLoopsWithoutGapOrJolt) {
  std::ifstream in("zelvo.mid", std::ios::binary);
  ASSERT_TRUE(in);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  Midi m = Read(bytes);
  ASSERT_EQ(m.Error, "");
  EXPECT_EQ(m.Format, 1);
  ASSERT_GT(m.Division, 0);
  EXPECT_EQ(m.Programs, 3); // melody, strings, piano
  ASSERT_FALSE(m.Notes.empty());

  int end = *std::max_element(m.TrackEnds.begin(), m.TrackEnds.end());
  for (int e : m.TrackEnds) EXPECT_EQ(e, end); // the tracks end together
  double seconds = static_cast<double>(end) / m.Division * m.Tempo / 1e6;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 120.0);

  int first = end, last = 0;
  for (const auto& n : m.Notes) first = std::min(first, n.On), last = std::max(last, n.Off);
  EXPECT_EQ(first, 0);  // no silence before the first beat
  EXPECT_EQ(last, end); // nor after the last: the final chord is held to the end

  // The close: the lowest and the highest notes sounding at the end are both G.
  int low = 128, high = -1;
  for (const auto& n : m.Notes)
    if (n.Off == end) low = std::min(low, n.Pitch), high = std::max(high, n.Pitch);
  EXPECT_EQ(low % 12, 7);
  EXPECT_EQ(high % 12, 7);
}

} // namespace

// A piece of a hundred thousand notes struck at once, and as many program changes, would hold
// the synthesiser (and the audio output with it) for seconds in its first block: the player is
// given at most the bounded number of each per 10 ms, with the notes left out never released,
// and everything else at its own time. Music within the bounds is played byte for byte.
TEST(SoundMusic, APieceThatAsksTooMuchAtOnceIsThinned) {
  auto number = [](std::vector<uint8_t>& t, uint32_t v) {
    if (v >= 0x80) t.push_back(static_cast<uint8_t>(0x80 | (v >> 7)));
    t.push_back(v & 0x7F);
  };
  auto file = [](const std::vector<uint8_t>& track) {
    std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
    const uint32_t n = static_cast<uint32_t>(track.size());
    f.insert(f.end(),
             {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    f.insert(f.end(), track.begin(), track.end());
    return f;
  };
  // At 120 beats a minute and 480 ticks a beat a tick is 1/960 s: `notes` notes struck at tick 0
  // (channel and key counting up) and released at tick 1, `programs` program changes at tick 0,
  // then one note from tick 4800 to 4900.
  auto piece = [&](int notes, int programs) {
    std::vector<uint8_t> t;
    for (int i = 0; i < notes; ++i)
      t.insert(t.end(), {0, uint8_t(0x90 | (i / 128 % 16)), uint8_t(i % 128), 64});
    for (int i = 0; i < programs; ++i) t.insert(t.end(), {0, 0xC1, uint8_t(i % 128)});
    for (int i = 0; i < notes; ++i) {
      number(t, i == 0 ? 1 : 0);
      t.insert(t.end(), {uint8_t(0x80 | (i / 128 % 16)), uint8_t(i % 128), 0});
    }
    number(t, notes ? 4799 : 4800);
    t.insert(t.end(), {0x9F, 60, 90});
    number(t, 100);
    t.insert(t.end(), {0x8F, 60, 0, 0, 0xFF, 0x2F, 0});
    return file(t);
  };

  const std::vector<uint8_t> within = piece(plat::MaxNotesPerSlice, plat::MaxOtherEventsPerSlice);
  EXPECT_EQ(plat::BoundMidiDensity(within), within);
  std::ifstream in("zelvo.mid", std::ios::binary);
  ASSERT_TRUE(in);
  const std::vector<uint8_t> game((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(plat::BoundMidiDensity(game), game);

  const std::vector<uint8_t> burst = piece(100000, 100000);
  const std::vector<uint8_t> thinned = plat::BoundMidiDensity(burst);
  EXPECT_LT(thinned.size(), 4000u);
  Midi m = Read(thinned);
  ASSERT_EQ(m.Error, "");
  EXPECT_EQ(m.Programs, plat::MaxOtherEventsPerSlice);
  ASSERT_EQ(m.Notes.size(), size_t(plat::MaxNotesPerSlice) + 1);
  for (int i = 0; i < plat::MaxNotesPerSlice; ++i) {
    EXPECT_EQ(m.Notes[i].Pitch, i);
    EXPECT_EQ(m.Notes[i].On, 0);
    EXPECT_EQ(m.Notes[i].Off, 1);
  }
  EXPECT_EQ(m.Notes.back().Channel, 15);
  EXPECT_EQ(m.Notes.back().On, 4800);
  EXPECT_EQ(m.Notes.back().Off, 4900);
  EXPECT_EQ(m.TrackEnds, std::vector<int>{4900});
}
