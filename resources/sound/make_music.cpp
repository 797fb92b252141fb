// dm_make_music NOTES OUT: writes the game's music as a standard MIDI file (format 1) from the
// note list kept beside it (zelvo_notes.txt: the melody and the chords of every bar).
//
// The melody is played as written; the strings hold each chord in close position and the piano
// breaks it into eighths over its bass note. Every note ends by the last bar line, where the
// tracks end too, so that a player that starts the piece again at its end loops it seamlessly.
#include "platform/files/byte_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Division = 480; // ticks a quarter note
constexpr int Eighth = Division / 2;
constexpr int BarTicks = 8 * Eighth;

struct Voice {
  std::string Name;
  int Channel = 0, Program = 0, Volume = 100, Pan = 64;
};

struct Chord {
  int Root = 0;           // pitch class
  std::vector<int> Tones; // semitones above the root
  int Bass = -1;          // pitch class of a bass other than the root
  bool Held = false;
};

struct Note {
  int Start, Length, Pitch, Velocity;
};

struct Bar {
  std::vector<Chord> Chords;
  std::vector<Note> Melody; // starts relative to the bar
};

[[noreturn]] void Fail(int line, const std::string& why) {
  std::fprintf(stderr, "zelvo notes, line %d: %s\n", line, why.c_str());
  std::exit(1);
}

int PitchClass(const std::string& s, size_t& pos, int line) {
  static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                           {'G', 7}, {'A', 9}, {'B', 11}};
  if (pos >= s.size() || !base.count(s[pos])) Fail(line, "expected a note name in " + s);
  int pc = base.at(s[pos++]);
  if (pos < s.size() && s[pos] == '#')
    ++pc, ++pos;
  else if (pos < s.size() && s[pos] == 'b')
    --pc, ++pos;
  return (pc + 12) % 12;
}

Chord ParseChord(std::string s, int line) {
  Chord c;
  if (!s.empty() && s.back() == '!') {
    c.Held = true;
    s.pop_back();
  }
  size_t pos = 0;
  c.Root = PitchClass(s, pos, line);
  std::string rest = s.substr(pos), quality = rest, bass;
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    quality = rest.substr(0, slash);
    bass = rest.substr(slash + 1);
  }
  static const std::map<std::string, std::vector<int>> qualities = {
      {"", {0, 4, 7}},         {"m", {0, 3, 7}},      {"7", {0, 4, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}}, {"sus4", {0, 5, 7}}};
  auto q = qualities.find(quality);
  if (q == qualities.end()) Fail(line, "unknown chord " + s);
  c.Tones = q->second;
  if (!bass.empty()) {
    size_t bp = 0;
    c.Bass = PitchClass(bass, bp, line);
    if (bp != bass.size()) Fail(line, "bad bass note in " + s);
  }
  return c;
}

int ParsePitch(const std::string& s, int line) {
  size_t pos = 0;
  int pc = PitchClass(s, pos, line);
  // Cb and B# belong to the neighbouring octave.
  int octaveShift = (s[0] == 'C' && pc == 11) ? -1 : (s[0] == 'B' && pc == 0) ? 1 : 0;
  if (pos >= s.size()) Fail(line, "note without octave: " + s);
  int octave = std::stoi(s.substr(pos)) + octaveShift;
  int pitch = 12 * (octave + 1) + pc;
  if (pitch < 0 || pitch > 127) Fail(line, "note out of range: " + s);
  return pitch;
}

// The lowest pitch of class pc at or above floor.
int AtOrAbove(int pc, int floor) {
  int p = floor + ((pc - floor) % 12 + 12) % 12;
  return p;
}

void PutVar(std::vector<uint8_t>& v, uint32_t x) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = x & 0x7F;
  while (x >>= 7) bytes[n++] = static_cast<uint8_t>((x & 0x7F) | 0x80);
  while (n) v.push_back(bytes[--n]);
}

struct Event {
  int Tick;
  int Order; // at one tick: controls first, then note offs, then note ons
  std::vector<uint8_t> Bytes;
};

std::vector<uint8_t> TrackChunk(std::vector<Event> events, int endTick) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
  });
  std::vector<uint8_t> body;
  int now = 0;
  for (const Event& e : events) {
    PutVar(body, static_cast<uint32_t>(e.Tick - now));
    now = e.Tick;
    body.insert(body.end(), e.Bytes.begin(), e.Bytes.end());
  }
  PutVar(body, static_cast<uint32_t>(endTick - now));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
  plat::AppendBe32(chunk, static_cast<uint32_t>(body.size()));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

Event Meta(int tick, uint8_t type, const std::vector<uint8_t>& data) {
  Event e{tick, 0, {0xFF, type}};
  PutVar(e.Bytes, static_cast<uint32_t>(data.size()));
  e.Bytes.insert(e.Bytes.end(), data.begin(), data.end());
  return e;
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

void AddNote(std::vector<Event>& ev, int channel, const Note& n) {
  ev.push_back({n.Start,
                2,
                {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(n.Pitch),
                 static_cast<uint8_t>(n.Velocity)}});
  ev.push_back({n.Start + n.Length,
                1,
                {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(n.Pitch), 0x40}});
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dm_make_music NOTES OUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  int tempo = 96;
  std::vector<Voice> voices;
  std::vector<Bar> bars;
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    // A comment starts with a # that begins a word (F#5 is a note).
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
        raw.erase(i);
        break;
      }
    std::istringstream words(raw);
    std::string key;
    if (!(words >> key)) continue;
    if (key == "tempo") {
      if (!(words >> tempo) || tempo < 20 || tempo > 300) Fail(line, "bad tempo");
    } else if (key == "voice") {
      Voice v;
      if (!(words >> v.Name >> v.Channel >> v.Program >> v.Volume >> v.Pan))
        Fail(line, "bad voice");
      voices.push_back(v);
    } else if (key == "bar") {
      Bar bar;
      std::string w;
      bool melody = false;
      int at = 0;
      while (words >> w) {
        if (w == ";") {
          melody = true;
          continue;
        }
        if (!melody) {
          bar.Chords.push_back(ParseChord(w, line));
          continue;
        }
        auto slash = w.find('/');
        if (slash == std::string::npos) Fail(line, "melody token without length: " + w);
        int len = std::stoi(w.substr(slash + 1)) * Eighth;
        std::string name = w.substr(0, slash);
        if (name != "r") {
          // The first note of a bar a little stronger, the rest as they come.
          int velocity = at == 0 ? 86 : (at % (2 * Eighth) == 0 ? 78 : 72);
          bar.Melody.push_back({at, len, ParsePitch(name, line), velocity});
        }
        at += len;
      }
      if (bar.Chords.empty() || !melody) Fail(line, "a bar needs chords and a melody");
      if (at != BarTicks) Fail(line, "the melody does not fill the bar");
      bars.push_back(bar);
    } else {
      Fail(line, "unknown line");
    }
  }
  if (voices.size() != 3 || bars.empty()) {
    std::fprintf(stderr, "zelvo notes: need three voices and at least one bar\n");
    return 1;
  }

  int endTick = static_cast<int>(bars.size()) * BarTicks;
  std::vector<std::vector<Event>> tracks(3);
  for (size_t v = 0; v < 3; ++v) {
    const Voice& voice = voices[v];
    auto& ev = tracks[v];
    uint8_t ch = static_cast<uint8_t>(voice.Channel & 15);
    ev.push_back(Meta(0, 0x03, Text(voice.Name)));
    ev.push_back({0, 0, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(voice.Program)}});
    ev.push_back({0, 0, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(voice.Volume)}});
    ev.push_back({0, 0, {static_cast<uint8_t>(0xB0 | ch), 10, static_cast<uint8_t>(voice.Pan)}});
    ev.push_back({0, 0, {static_cast<uint8_t>(0xB0 | ch), 91, 48}});
  }
  for (size_t b = 0; b < bars.size(); ++b) {
    const Bar& bar = bars[b];
    int barStart = static_cast<int>(b) * BarTicks;
    // Melody: slightly detached, the way a flute breathes between notes; the last note is
    // held to the end, where the piece starts again.
    for (const Note& n : bar.Melody) {
      Note m = n;
      m.Start += barStart;
      if (m.Start + m.Length < endTick) m.Length = std::max(Eighth / 2, n.Length - Eighth / 8);
      AddNote(tracks[0], voices[0].Channel, m);
    }
    int span = BarTicks / static_cast<int>(bar.Chords.size());
    for (size_t c = 0; c < bar.Chords.size(); ++c) {
      const Chord& chord = bar.Chords[c];
      int start = barStart + static_cast<int>(c) * span;
      // Strings: close position from G3 up, held for the whole chord.
      std::vector<int> close;
      for (int t : chord.Tones) close.push_back(AtOrAbove((chord.Root + t) % 12, 55));
      std::sort(close.begin(), close.end());
      for (int p : close) AddNote(tracks[1], voices[1].Channel, {start, span, p, 50});
      // Piano: the bass from E2 up, then the chord broken upwards and back in eighths.
      int bass = AtOrAbove(chord.Bass >= 0 ? chord.Bass : chord.Root, 40);
      std::vector<int> upper;
      for (int t : chord.Tones) upper.push_back(AtOrAbove((chord.Root + t) % 12, 55));
      std::sort(upper.begin(), upper.end());
      upper.resize(3); // the four-note chords break over their triad
      AddNote(tracks[2], voices[2].Channel, {start, span, bass, 70});
      if (chord.Held) {
        for (int p : upper) AddNote(tracks[2], voices[2].Channel, {start, span, p, 60});
        continue;
      }
      const int pattern8[] = {-1, 0, 1, 2, 3, 2, 1, 0};
      int steps = span / Eighth;
      for (int s = 1; s < steps; ++s) {
        int idx = pattern8[s % 8];
        int pitch = idx == 3 ? upper[0] + 12 : upper[idx];
        int len = std::min(2 * Eighth, span - s * Eighth); // no overlap on one key
        AddNote(tracks[2], voices[2].Channel, {start + s * Eighth, len, pitch, s % 2 ? 52 : 58});
      }
    }
  }

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  plat::AppendBe32(file, 6);
  file.insert(file.end(), {0, 1, 0, 4, static_cast<uint8_t>(Division >> 8),
                           static_cast<uint8_t>(Division & 0xFF)});
  std::vector<Event> conductor;
  uint32_t usPerQuarter = 60000000u / static_cast<uint32_t>(tempo);
  conductor.push_back(Meta(0, 0x03, Text("Zelvo")));
  conductor.push_back(
      Meta(0, 0x51,
           {static_cast<uint8_t>(usPerQuarter >> 16), static_cast<uint8_t>(usPerQuarter >> 8),
            static_cast<uint8_t>(usPerQuarter)}));
  conductor.push_back(Meta(0, 0x58, {4, 2, 24, 8}));
  conductor.push_back(Meta(0, 0x59, {1, 0})); // G major
  auto c0 = TrackChunk(conductor, endTick);
  file.insert(file.end(), c0.begin(), c0.end());
  for (auto& t : tracks) {
    auto chunk = TrackChunk(t, endTick);
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return out ? 0 : 1;
}
