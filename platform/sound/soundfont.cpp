// Reading a MIDI file's events for the presets it selects, and writing a SoundFont 2 image with
// only those presets. Every index read from the soundfont is checked against the list it points
// into; anything that does not add up gives no image, and the caller loads the whole file.
#include "platform/sound/soundfont.h"

#include "platform/files/byte_order.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace plat {

// Walks each track chunk once and notes, per channel, the banks and programs selected and whether
// a note sounds, then pairs each bank with each program. Event order and timing are ignored, so
// the result may hold presets the piece never plays, but not miss one because of how the tracks
// interleave. A malformed event gives nullopt; a file with no sounding note gives an empty set.
std::optional<std::set<Preset>> PresetsOfPiece(const std::vector<uint8_t>& f) {
  if (f.size() < 14 || std::memcmp(f.data(), "MThd", 4) != 0) return std::nullopt;
  std::set<int> banks[16], programs[16];
  bool sounds[16] = {};
  // The header's own length is followed, so a longer header is skipped whole; the usual length 6
  // puts the first track at 14.
  size_t pos = 8 + static_cast<size_t>(Be32(&f[4]));
  while (pos + 8 <= f.size()) {
    size_t size = Be32(&f[pos + 4]);
    // Subtracting from the file size, which the loop condition keeps from going below zero, avoids
    // a sum that a huge length could wrap.
    if (size > f.size() - pos - 8) return std::nullopt;
    bool track = std::memcmp(&f[pos], "MTrk", 4) == 0;
    const uint8_t* t = &f[pos + 8];
    pos += 8 + size;
    if (!track) continue;
    size_t i = 0;
    // Reads a variable-length number, seven bits a byte, high bit set on all but the last: 0x81
    // 0x48 gives (1 << 7) | 0x48 = 200. It fails at the track's end, or when the fourth byte still
    // asks for another.
    auto vlq = [&](uint32_t& v) {
      v = 0;
      for (int n = 0; n < 4; ++n) {
        if (i >= size) return false;
        uint8_t b = t[i++];
        v = (v << 7) | (b & 0x7F);
        if (b < 0x80) return true;
      }
      return false;
    };
    // Running status does not cross tracks: a track that opens with a data byte leaves this at 0
    // and is refused below.
    uint8_t status = 0;
    while (i < size) {
      uint32_t delta, length;
      // The delta time is read only to step over it. A delta with no event after it is malformed.
      if (!vlq(delta) || i >= size) return std::nullopt;
      // A byte below 0x80 here is already data, and the event reuses the last channel status:
      // after 90 3C 40, the bytes 00 3E 40 are a delta and a second note-on.
      if (t[i] & 0x80) status = t[i++];
      if (status == 0xFF) {
        if (i >= size) return std::nullopt;
        ++i; // the meta event's type
        if (!vlq(length) || length > size - i) return std::nullopt;
        i += length;
        status = 0; // meta and system events do not set a running status
        continue;
      }
      if (status == 0xF0 || status == 0xF7) {
        if (!vlq(length) || length > size - i) return std::nullopt;
        i += length;
        status = 0;
        continue;
      }
      if (status < 0x80 || status >= 0xF0) return std::nullopt;
      int kind = status & 0xF0, ch = status & 0x0F;
      // Program change and channel pressure carry one data byte, the other channel messages two; a
      // wrong count would put every later event out of step.
      size_t data = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
      if (data > size - i) return std::nullopt;
      // A note-on with velocity 0 is a note-off, so it does not make the channel count as
      // sounding.
      if (kind == 0x90 && t[i + 1] > 0) sounds[ch] = true;
      if (kind == 0xC0) programs[ch].insert(t[i] & 0x7F);
      // Controller 0 is the coarse bank select; the fine one, controller 32, is not looked at.
      if (kind == 0xB0 && t[i] == 0) banks[ch].insert(t[i + 1] & 0x7F);
      i += data;
    }
  }
  std::set<Preset> out;
  for (int ch = 0; ch < 16; ++ch) {
    if (!sounds[ch]) continue;
    // A channel plays program 0 until told otherwise, so it is kept even when the piece selects
    // others.
    programs[ch].insert(0);
    // Channel index 9 is the percussion channel, whose kits sit in bank 128 whatever bank the
    // piece selects.
    if (ch == 9) {
      for (int p : programs[ch]) out.insert({128, p});
      continue;
    }
    // Bank 0 is always added: bank 8 with program 5 gives (0,0), (0,5), (8,0) and (8,5).
    banks[ch].insert(0);
    for (int b : banks[ch])
      for (int p : programs[ch]) out.insert({b, p});
  }
  return out;
}

namespace {

// One of the nine lists of a soundfont's preset data: its records, each `size` bytes, the last
// one the terminal record.
struct List {
  const uint8_t* Data = nullptr;
  size_t Count = 0; // with the terminal record
  size_t Size = 0;
  // No bounds check here: callers must keep i below Count. Reading record i + 1 is allowed for any
  // i before the terminal record.
  const uint8_t* operator[](size_t i) const { return Data + i * Size; }
};

// Builds nested RIFF chunks in one buffer. Begin leaves room for the size and returns an offset,
// not a pointer, because the buffer moves as it grows; End fills the size in. Inner chunks must be
// ended before the one around them.
struct Writer {
  std::vector<uint8_t> Out;
  size_t Begin(const char* id) {
    size_t at = Out.size();
    Out.insert(Out.end(), id, id + 4);
    Out.resize(Out.size() + 4);
    return at;
  }
  void End(size_t at) {
    if (Out.size() & 1) Out.push_back(0);
    // The eight bytes of id and size are not counted: a chunk begun at 12 with a 10-byte body ends
    // at 30, and 30 - 12 - 8 = 10.
    SetLe32(&Out[at + 4], static_cast<uint32_t>(Out.size() - at - 8));
  }
  void Chunk(const char* id, const std::vector<uint8_t>& body) {
    size_t at = Begin(id);
    Out.insert(Out.end(), body.begin(), body.end());
    End(at);
  }
};

// Copies one level of the hierarchy (presets or instruments): the kept records in order, each
// with its zones, their generators and modulators; `link` is the generator that points into the
// level below, renumbered by `renumber`. False when an index points outside its list.
bool CopyLevel(const List& heads, const List& bags, const List& mods, const List& gens,
               const std::vector<size_t>& kept, size_t bagField, uint16_t link,
               const std::map<uint16_t, uint16_t>& renumber, std::vector<uint8_t>& outHeads,
               std::vector<uint8_t>& outBags, std::vector<uint8_t>& outMods,
               std::vector<uint8_t>& outGens) {
  auto bagCount = [&] { return outBags.size() / 4; };
  for (size_t h : kept) {
    size_t at = outHeads.size();
    outHeads.insert(outHeads.end(), heads[h], heads[h] + heads.Size);
    // Set before this head's zones are appended, so it is the index of the first of them in the
    // new list.
    SetLe16(&outHeads[at + bagField], static_cast<uint16_t>(bagCount()));
    size_t first = Le16(heads[h] + bagField), last = Le16(heads[h + 1] + bagField);
    // A head's zones end where the next source record's begin. The loop also reads bags[last], so
    // last may be the terminal record but not beyond it.
    if (first > last || last >= bags.Count) return false;
    for (size_t b = first; b < last; ++b) {
      size_t g0 = Le16(bags[b]), g1 = Le16(bags[b + 1]);
      size_t m0 = Le16(bags[b] + 2), m1 = Le16(bags[b + 1] + 2);
      if (g0 > g1 || g1 >= gens.Count || m0 > m1 || m1 >= mods.Count) return false;
      size_t bag = outBags.size();
      outBags.resize(bag + 4);
      SetLe16(&outBags[bag], static_cast<uint16_t>(outGens.size() / 4));
      SetLe16(&outBags[bag + 2], static_cast<uint16_t>(outMods.size() / 10));
      for (size_t g = g0; g < g1; ++g) {
        size_t gen = outGens.size();
        outGens.insert(outGens.end(), gens[g], gens[g] + 4);
        if (Le16(gens[g]) == link) {
          auto it = renumber.find(Le16(gens[g] + 2));
          // The map is built from what Linked found through these same zones, so each link has its
          // new number there.
          if (it == renumber.end()) return false;
          SetLe16(&outGens[gen + 2], it->second);
        }
      }
      outMods.insert(outMods.end(), mods[m0], mods[m1]);
    }
  }
  // The terminal records: the last head points past the last zone, the last zone past the last
  // generator and modulator; the terminal generator and modulator are zeros.
  size_t at = outHeads.size();
  outHeads.insert(outHeads.end(), heads[heads.Count - 1], heads[heads.Count - 1] + heads.Size);
  SetLe16(&outHeads[at + bagField], static_cast<uint16_t>(bagCount()));
  size_t bag = outBags.size();
  outBags.resize(bag + 4);
  SetLe16(&outBags[bag], static_cast<uint16_t>(outGens.size() / 4));
  SetLe16(&outBags[bag + 2], static_cast<uint16_t>(outMods.size() / 10));
  outGens.resize(outGens.size() + 4);
  outMods.resize(outMods.size() + 10);
  return true;
}

// The generators of `kept` heads' zones with operator `link`: the records they point to below.
bool Linked(const List& heads, const List& bags, const List& gens, const std::vector<size_t>& kept,
            size_t bagField, uint16_t link, size_t below, std::set<uint16_t>& out) {
  // Run before CopyLevel on the same level, since its result decides the numbering that CopyLevel
  // writes. The set drops duplicates and sorts, so records keep their source order.
  for (size_t h : kept) {
    size_t first = Le16(heads[h] + bagField), last = Le16(heads[h + 1] + bagField);
    if (first > last || last >= bags.Count) return false;
    for (size_t b = first; b < last; ++b) {
      size_t g0 = Le16(bags[b]), g1 = Le16(bags[b + 1]);
      if (g0 > g1 || g1 >= gens.Count) return false;
      for (size_t g = g0; g < g1; ++g)
        if (Le16(gens[g]) == link) {
          uint16_t target = Le16(gens[g] + 2);
          // Callers pass the count without the terminal record, so a link to the terminal record
          // is refused too.
          if (target >= below) return false;
          out.insert(target);
        }
    }
  }
  return true;
}

constexpr uint16_t GenInstrument = 41, GenSampleId = 53;
// SoundFont 2 asks for at least 46 zero points after each sample, room for interpolation to read
// past the end.
constexpr size_t GuardPoints = 46;

} // namespace

// Locates the chunks, follows the wanted presets down to instruments and samples, numbers the
// survivors afresh, then writes samples, headers and both levels. The lists point into f, which
// must stay alive during the call; the result owns its bytes. Wanted presets the font lacks are
// passed over as long as one is found.
std::optional<std::vector<uint8_t>> SubsetSoundFont(const uint8_t* f, size_t bytes,
                                                    const std::set<Preset>& presets) {
  if (bytes < 12 || std::memcmp(f, "RIFF", 4) != 0 || std::memcmp(&f[8], "sfbk", 4) != 0)
    return std::nullopt;
  size_t riffEnd = std::min<size_t>(bytes, 8 + static_cast<size_t>(Le32(&f[4])));
  const uint8_t* info = nullptr;
  size_t infoSize = 0;
  const uint8_t* smpl = nullptr;
  size_t smplBytes = 0;
  std::map<std::string, List> pdta;
  const std::map<std::string, size_t> recordSize = {{"phdr", 38}, {"pbag", 4},  {"pmod", 10},
                                                    {"pgen", 4},  {"inst", 22}, {"ibag", 4},
                                                    {"imod", 10}, {"igen", 4},  {"shdr", 46}};
  for (size_t pos = 12; pos + 8 <= riffEnd;) {
    size_t size = Le32(&f[pos + 4]);
    if (size > riffEnd - pos - 8) return std::nullopt;
    if (std::memcmp(&f[pos], "LIST", 4) == 0 && size >= 4) {
      const uint8_t* body = &f[pos + 12];
      size_t bodySize = size - 4;
      std::string type(reinterpret_cast<const char*>(&f[pos + 8]), 4);
      if (type == "INFO") {
        info = body;
        infoSize = bodySize;
      } else {
        for (size_t p = 0; p + 8 <= bodySize;) {
          size_t n = Le32(body + p + 4);
          if (n > bodySize - p - 8) return std::nullopt;
          std::string id(reinterpret_cast<const char*>(body + p), 4);
          if (type == "sdta" && id == "smpl") {
            smpl = body + p + 8;
            smplBytes = n;
          } else if (type == "sdta" && id == "sm24") {
            return std::nullopt; // 24-bit samples: left to the synthesiser's own loader
          } else if (type == "pdta" && recordSize.count(id)) {
            size_t rec = recordSize.at(id);
            // At least the terminal record must be there, so Count - 1 below cannot wrap. A phdr
            // of 76 bytes is two records: one preset and the terminal.
            if (n % rec != 0 || n / rec < 1) return std::nullopt;
            pdta[id] = List{body + p + 8, n / rec, rec};
          }
          // Chunks start at even offsets: a 5-byte body advances 8 + 5 + 1 = 14.
          p += 8 + n + (n & 1);
        }
      }
    }
    pos += 8 + size + (size & 1);
  }
  // Only known ids enter the map, so equal sizes mean all nine lists are present and the lookups
  // below insert nothing.
  if (!info || !smpl || pdta.size() != recordSize.size()) return std::nullopt;
  const List &phdr = pdta["phdr"], &pbag = pdta["pbag"], &pmod = pdta["pmod"], &pgen = pdta["pgen"],
             &inst = pdta["inst"], &ibag = pdta["ibag"], &imod = pdta["imod"], &igen = pdta["igen"],
             &shdr = pdta["shdr"];

  std::vector<size_t> keptPresets;
  for (size_t i = 0; i + 1 < phdr.Count; ++i)
    if (presets.count({Le16(phdr[i] + 22), Le16(phdr[i] + 20)})) keptPresets.push_back(i);
  if (keptPresets.empty()) return std::nullopt;
  std::set<uint16_t> instruments, samples;
  if (!Linked(phdr, pbag, pgen, keptPresets, 24, GenInstrument, inst.Count - 1, instruments))
    return std::nullopt;
  std::vector<size_t> keptInstruments(instruments.begin(), instruments.end());
  if (!Linked(inst, ibag, igen, keptInstruments, 20, GenSampleId, shdr.Count - 1, samples))
    return std::nullopt;
  // A stereo sample brings its other side.
  for (std::vector<uint16_t> todo(samples.begin(), samples.end()); !todo.empty();) {
    uint16_t s = todo.back();
    todo.pop_back();
    uint16_t type = Le16(shdr[s] + 44), link = Le16(shdr[s] + 42);
    if (type & 0x8010) return std::nullopt; // a sample in ROM, or a compressed one
    // The bits 0x0E mark right, left and linked samples; a mono sample's link is ignored. Only a
    // newly inserted partner is queued, so two sides that name each other do not loop forever.
    if ((type & 0x0E) && link < shdr.Count - 1 && samples.insert(link).second) todo.push_back(link);
  }

  std::map<uint16_t, uint16_t> newInstrument, newSample;
  // The right side of an assignment is evaluated first since C++17, so the size is taken before
  // the new entry exists: instruments {3, 7} become 3 to 0 and 7 to 1. This matches the order in
  // which CopyLevel writes them.
  for (uint16_t i : instruments) newInstrument[i] = static_cast<uint16_t>(newInstrument.size());
  for (uint16_t s : samples) newSample[s] = static_cast<uint16_t>(newSample.size());

  // The sample points, each sample followed by its guard of silence.
  size_t points = smplBytes / 2;
  std::vector<uint8_t> outSmpl, outShdr;
  for (uint16_t s : samples) {
    const uint8_t* h = shdr[s];
    uint32_t start = Le32(h + 20), end = Le32(h + 24);
    if (start > end || end > points) return std::nullopt;
    uint32_t at = static_cast<uint32_t>(outSmpl.size() / 2);
    // Positions count 16-bit points, hence the factor 2, widened to size_t before multiplying so
    // that a large start does not wrap in 32 bits.
    outSmpl.insert(outSmpl.end(), smpl + 2 * size_t{start}, smpl + 2 * size_t{end});
    outSmpl.resize(outSmpl.size() + 2 * GuardPoints);
    size_t r = outShdr.size();
    outShdr.insert(outShdr.end(), h, h + 46);
    // For a sample moved from 1000 to 0 the shift is 2^32 - 1000, and a loop start of 1200 wraps
    // round to 200.
    uint32_t shift = at - start; // modulo 2^32, as the loop points are stored
    SetLe32(&outShdr[r + 20], at);
    SetLe32(&outShdr[r + 24], at + (end - start));
    SetLe32(&outShdr[r + 28], Le32(h + 28) + shift);
    SetLe32(&outShdr[r + 32], Le32(h + 32) + shift);
    uint16_t link = Le16(h + 42);
    // A link to a sample that was not kept becomes 0, as its old number would name some other
    // record.
    auto it = newSample.find(link);
    SetLe16(&outShdr[r + 42], it == newSample.end() ? 0 : it->second);
  }
  outShdr.insert(outShdr.end(), shdr[shdr.Count - 1], shdr[shdr.Count - 1] + 46);

  std::vector<uint8_t> outPhdr, outPbag, outPmod, outPgen, outInst, outIbag, outImod, outIgen;
  if (!CopyLevel(phdr, pbag, pmod, pgen, keptPresets, 24, GenInstrument, newInstrument, outPhdr,
                 outPbag, outPmod, outPgen) ||
      !CopyLevel(inst, ibag, imod, igen, keptInstruments, 20, GenSampleId, newSample, outInst,
                 outIbag, outImod, outIgen))
    return std::nullopt;
  // Zone indices are 16-bit fields and CopyLevel casts to fit, so a longer list would have
  // wrapped; its length is known only after copying.
  if (outPbag.size() / 4 > 0xFFFF || outIbag.size() / 4 > 0xFFFF) return std::nullopt;

  Writer w;
  size_t riff = w.Begin("RIFF");
  w.Out.insert(w.Out.end(), {'s', 'f', 'b', 'k'});
  size_t list = w.Begin("LIST");
  w.Out.insert(w.Out.end(), {'I', 'N', 'F', 'O'});
  w.Out.insert(w.Out.end(), info, info + infoSize);
  w.End(list);
  list = w.Begin("LIST");
  w.Out.insert(w.Out.end(), {'s', 'd', 't', 'a'});
  w.Chunk("smpl", outSmpl);
  w.End(list);
  list = w.Begin("LIST");
  w.Out.insert(w.Out.end(), {'p', 'd', 't', 'a'});
  // The format fixes the order of these nine chunks.
  w.Chunk("phdr", outPhdr);
  w.Chunk("pbag", outPbag);
  w.Chunk("pmod", outPmod);
  w.Chunk("pgen", outPgen);
  w.Chunk("inst", outInst);
  w.Chunk("ibag", outIbag);
  w.Chunk("imod", outImod);
  w.Chunk("igen", outIgen);
  w.Chunk("shdr", outShdr);
  w.End(list);
  w.End(riff);
  // Out is a member, not a local variable, so a plain return would copy the whole image.
  return std::move(w.Out);
}

} // namespace plat
