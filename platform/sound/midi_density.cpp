// Thinning a MIDI file that asks for more notes and events at once than any music does.
#include "platform/sound/midi_density.h"

#include "platform/files/byte_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace plat {
namespace {

// Holds offsets into the file rather than copies, so it means something only beside the same byte
// vector. Status is filled in even where the file left it out under running status. For a meta
// event the data starts at its type byte, for a system exclusive one at its length.
struct Event {
  uint64_t Tick;
  uint8_t Status;            // 0x80 to 0xEF for a channel message, 0xF0, 0xF7 or 0xFF
  size_t DataBegin, DataEnd; // the bytes after the status byte
};

struct Chunk {
  size_t Begin, End; // the whole chunk, header included
  bool Track;
  std::vector<Event> Events;
};

// Seven bits per byte, highest group first, with the top bit set on all but the last: 0x81 0x48
// gives 1 * 128 + 72 = 200. Fails at the end of the range or when a fourth byte still asks for
// more, so a value read is at most 0x0FFFFFFF.
bool ReadNumber(const std::vector<uint8_t>& f, size_t& pos, size_t end, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= end) return false;
    uint8_t b = f[pos++];
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Groups come out lowest first and are written back in reverse. Four bytes hold 28 bits and higher
// bits would be lost, so callers must pass at most 0x0FFFFFFF. Zero still writes one byte.
void WriteNumber(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = value & 0x7F;
    value >>= 7;
  } while (value && n < 4);
  while (n > 0) {
    uint8_t b = bytes[--n];
    out.push_back(n > 0 ? (b | 0x80) : b);
  }
}

// The events of one track, or nothing when the track is not well formed.
std::optional<std::vector<Event>> ReadTrack(const std::vector<uint8_t>& f, size_t pos, size_t end) {
  std::vector<Event> events;
  uint64_t tick = 0;
  uint8_t running = 0;
  while (pos < end) {
    uint32_t delta = 0;
    if (!ReadNumber(f, pos, end, delta) || pos >= end) return std::nullopt;
    tick += delta;
    uint8_t status = f[pos];
    if (status & 0x80) {
      ++pos;
    } else if (running) {
      // The byte just looked at is already the first data byte, so pos stays on it.
      status = running;
    } else {
      return std::nullopt;
    }
    size_t begin = pos;
    if (status == 0xFF || status == 0xF0 || status == 0xF7) {
      if (status == 0xFF && pos++ >= end) return std::nullopt; // the meta event's type
      uint32_t length = 0;
      // Comparing with what is left, rather than adding to pos, cannot overflow.
      if (!ReadNumber(f, pos, end, length) || length > end - pos) return std::nullopt;
      pos += length;
      // A channel message after this one must state its status again, or the track is rejected.
      running = 0;
    } else if (status >= 0xF0) {
      return std::nullopt;
    } else {
      // Program change and channel pressure carry one data byte, the other channel messages two.
      size_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if (data > end - pos) return std::nullopt;
      for (size_t i = 0; i < data; ++i)
        if (f[pos + i] & 0x80) return std::nullopt;
      pos += data;
      running = status;
    }
    events.push_back({tick, status, begin, pos});
  }
  return events;
}

bool IsNoteOn(const std::vector<uint8_t>& f, const Event& e) {
  // Velocity zero makes a note-on act as a note-off. The second data byte exists because ReadTrack
  // checked it.
  return (e.Status & 0xF0) == 0x90 && f[e.DataBegin + 1] != 0;
}
bool IsNoteOff(const std::vector<uint8_t>& f, const Event& e) {
  return (e.Status & 0xF0) == 0x80 || ((e.Status & 0xF0) == 0x90 && f[e.DataBegin + 1] == 0);
}

// The time of each tick, from the tempo changes of every track (or the division's frames).
class Clock {
public:
  Clock(const std::vector<uint8_t>& f, const std::vector<Chunk>& chunks, uint16_t division) {
    if (division & 0x8000) {
      int fps = -static_cast<int8_t>(division >> 8);
      int perFrame = division & 0xFF;
      // Microseconds per tick: division 0xE728 means 25 frames of 40 ticks, so 1e6 / 1000 = 1000.
      // The lower bound of 1 avoids dividing by zero.
      Smpte = 1e6 / std::max(1, fps * perFrame);
      return;
    }
    PerQuarter = std::max<uint16_t>(division, 1);
    for (const Chunk& c : chunks)
      for (const Event& e : c.Events)
        if (e.Status == 0xFF && f[e.DataBegin] == 0x51 && e.DataEnd - e.DataBegin == 5)
          Tempi.push_back(
              {e.Tick, static_cast<uint32_t>(f[e.DataBegin + 2] << 16 | f[e.DataBegin + 3] << 8 |
                                             f[e.DataBegin + 4])});
    // Stable, so of several changes on one tick the last in file order takes effect.
    std::stable_sort(Tempi.begin(), Tempi.end(),
                     [](const Tempo& a, const Tempo& b) { return a.Tick < b.Tick; });
  }
  // The slice of the piece a tick falls in. Ticks are asked in order within a track.
  int64_t Slice(uint64_t tick) {
    if (Smpte > 0)
      return static_cast<int64_t>(static_cast<double>(tick) * Smpte) / SliceMicroseconds;
    if (tick < LastTick) Rewind();
    while (Next < Tempi.size() && Tempi[Next].Tick <= tick) {
      // Time up to the change must be added at the old tempo, before it is replaced. With 480
      // ticks per quarter and a change to 250000 at tick 480, tick 960 falls at 500000 + 250000 =
      // 750000.
      Us += static_cast<double>(Tempi[Next].Tick - From) * PerTick();
      From = Tempi[Next].Tick;
      UsPerQuarter = Tempi[Next].UsPerQuarter;
      ++Next;
    }
    LastTick = tick;
    return static_cast<int64_t>(Us + static_cast<double>(tick - From) * PerTick()) /
           SliceMicroseconds;
  }
  void Rewind() {
    Next = 0;
    From = 0;
    LastTick = 0;
    Us = 0;
    UsPerQuarter = 500000;
  }

private:
  struct Tempo {
    uint64_t Tick;
    uint32_t UsPerQuarter;
  };
  double PerTick() const { return static_cast<double>(UsPerQuarter) / PerQuarter; }
  double Smpte = 0;
  uint16_t PerQuarter = 1;
  std::vector<Tempo> Tempi;
  size_t Next = 0;
  // From is the tick where the current tempo began and Us the time there.
  uint64_t From = 0, LastTick = 0;
  double Us = 0;
  uint32_t UsPerQuarter = 500000;
};

} // namespace

// Returns the input unchanged when it is malformed or within the bounds. Otherwise tracks are
// rebuilt event by event, keeping tempo and other meta events.
std::vector<uint8_t> BoundMidiDensity(const std::vector<uint8_t>& f) {
  if (f.size() < 14 || std::memcmp(f.data(), "MThd", 4) != 0) return f;
  uint32_t headerSize = Be32(&f[4]);
  if (headerSize < 6 || headerSize > f.size() - 8) return f;
  const uint16_t division = static_cast<uint16_t>(f[12] << 8 | f[13]);
  std::vector<Chunk> chunks;
  for (size_t pos = 8 + headerSize; pos + 8 <= f.size();) {
    uint64_t size = Be32(&f[pos + 4]);
    if (size > f.size() - pos - 8) return f;
    Chunk c{pos, pos + 8 + static_cast<size_t>(size), std::memcmp(&f[pos], "MTrk", 4) == 0, {}};
    if (c.Track) {
      auto events = ReadTrack(f, pos + 8, c.End);
      if (!events) return f;
      c.Events = std::move(*events);
    }
    chunks.push_back(std::move(c));
    pos = chunks.back().End;
  }

  // Built after all chunks are read, since a tempo change in one track times the others too.
  Clock clock(f, chunks, division);
  // Counted first: a piece within the bounds is played byte for byte as it is.
  std::unordered_map<int64_t, std::array<int, 2>> counts;
  bool over = false;
  for (const Chunk& c : chunks) {
    clock.Rewind();
    for (const Event& e : c.Events) {
      if (e.Status == 0xFF || IsNoteOff(f, e)) continue;
      int kind = IsNoteOn(f, e) ? 0 : 1;
      int& n = counts[clock.Slice(e.Tick)][kind];
      // Counts are shared by all tracks, so the bound is on the whole piece in each slice.
      over |= ++n > (kind == 0 ? MaxNotesPerSlice : MaxOtherEventsPerSlice);
    }
  }
  if (!over) return f;

  // The second pass counts afresh, and earlier tracks in the file use up a slice's allowance
  // first.
  counts.clear();
  std::vector<uint8_t> out(f.begin(), f.begin() + 8 + headerSize);
  std::array<std::array<int, 128>, 16> sounding{}; // notes started and not yet ended
  for (const Chunk& c : chunks) {
    if (!c.Track) {
      out.insert(out.end(), f.begin() + static_cast<long>(c.Begin),
                 f.begin() + static_cast<long>(c.End));
      continue;
    }
    size_t start = out.size();
    out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    clock.Rewind();
    uint64_t written = 0;
    for (const Event& e : c.Events) {
      bool keep = true;
      if (e.Status != 0xFF) {
        int channel = e.Status & 0x0F;
        if (IsNoteOff(f, e)) {
          int& n = sounding[channel][f[e.DataBegin]];
          // An end is kept only while a kept start is open: if one of two starts was dropped, the
          // first end passes and the second goes.
          keep = n > 0;
          if (keep) --n;
        } else {
          int kind = IsNoteOn(f, e) ? 0 : 1;
          int& n = counts[clock.Slice(e.Tick)][kind];
          keep = ++n <= (kind == 0 ? MaxNotesPerSlice : MaxOtherEventsPerSlice);
          if (keep && kind == 0) ++sounding[channel][f[e.DataBegin]];
        }
      }
      if (!keep) continue;
      // Measured from the last event written, so dropped events do not shift later ones: with
      // ticks 0, 10 and 30 and the middle one dropped, the last gets 30.
      uint64_t delta = e.Tick - written;
      // A gap left by many events left out may pass what one delta can say: empty text
      // events carry the rest.
      while (delta > 0x0FFFFFFF) {
        WriteNumber(out, 0x0FFFFFFF);
        out.insert(out.end(), {0xFF, 0x01, 0x00});
        delta -= 0x0FFFFFFF;
      }
      WriteNumber(out, static_cast<uint32_t>(delta));
      // Written out in full each time, because the event a running status relied on may have been
      // dropped.
      out.push_back(e.Status);
      out.insert(out.end(), f.begin() + static_cast<long>(e.DataBegin),
                 f.begin() + static_cast<long>(e.DataEnd));
      written = e.Tick;
    }
    // The length leaves out the eight header bytes and replaces the zeros put there before the
    // track's size was known.
    uint32_t length = static_cast<uint32_t>(out.size() - start - 8);
    for (int i = 0; i < 4; ++i) out[start + 4 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  }
  return out;
}

} // namespace plat
