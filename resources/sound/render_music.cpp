// dm_render_music PIECE SOUNDFONT OUT.wav OUT.tags: renders a standard MIDI file the way the
// sequencer plays it (the same synthesiser, soundfont, settings and blocks) into a 16-bit stereo
// WAV file, through the piece's end and on until its last notes and the reverb have died away,
// and writes the Vorbis comments that identify the piece and say where it ends (one NAME=VALUE
// a line, as vorbiscomment reads them).
#include "platform/files/byte_order.h"
#include "platform/sound/piece_rendering.h"
#include "platform/sound/soundfont.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The audio output's block: the sequencer stops the player at the end of the block in which the
// piece ends, and so does the rendering.
constexpr int OutputBlockFrames = 1024;
// Quieter than this (about -72 dB) counts as silence once the piece has ended.
constexpr int Silence = 8;

struct Clock {
  fluid_player_t* Player = nullptr;
  bool Ended = false;
};

int Tick(void* data, int tick) {
  auto* c = static_cast<Clock*>(data);
  int total = fluid_player_get_total_ticks(c->Player);
  if (total > 0 && tick >= total) c->Ended = true;
  return FLUID_OK;
}

void Quiet(int, const char*, void*) {}

int Fail(const char* what) {
  std::fprintf(stderr, "dm_render_music: %s\n", what);
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: dm_render_music PIECE SOUNDFONT OUT.wav OUT.tags");
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> midi((std::istreambuf_iterator<char>(in)), {});
  if (midi.empty()) return Fail("cannot read the piece");

  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, Quiet, nullptr);
  fluid_settings_t* s = new_fluid_settings();
  fluid_settings_setnum(s, "synth.sample-rate", plat::RenderingRate);
  fluid_settings_setnum(s, "synth.gain", plat::MusicGain);
  fluid_settings_setstr(s, "player.timing-source", "sample");
  fluid_settings_setint(s, "player.reset-synth", 0);
  fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(s, "synth.polyphony", plat::PieceVoices);
  fluid_synth_t* synth = new_fluid_synth(s);
  if (!synth || fluid_synth_sfload(synth, argv[2], 1) == FLUID_FAILED)
    return Fail("cannot load the soundfont");
  Clock clock;
  clock.Player = new_fluid_player(synth);
  if (!clock.Player || fluid_player_add_mem(clock.Player, midi.data(), midi.size()) != FLUID_OK)
    return Fail("cannot read the piece");
  fluid_player_set_tick_callback(clock.Player, Tick, &clock);
  fluid_player_play(clock.Player);

  std::vector<int16_t> samples;
  const size_t limit = static_cast<size_t>(plat::RenderingRate) * 60 * 10; // ten minutes
  long long end = -1;
  size_t loud = 0; // frames up to the last one above silence
  int16_t block[plat::SynthBlockFrames * 2];
  for (;;) {
    size_t at = samples.size() / 2;
    if (end < 0 && at >= limit) return Fail("the piece does not end");
    fluid_synth_write_s16(synth, plat::SynthBlockFrames, block, 0, 2, block, 1, 2);
    samples.insert(samples.end(), std::begin(block), std::end(block));
    for (int i = 0; i < plat::SynthBlockFrames * 2; ++i)
      if (std::abs(block[i]) > Silence) loud = at + static_cast<size_t>(i / 2) + 1;
    if (end < 0 && clock.Ended) end = static_cast<long long>(at);
    size_t done = at + plat::SynthBlockFrames;
    if (end >= 0 && clock.Player && done % OutputBlockFrames == 0) {
      fluid_player_stop(clock.Player);
      delete_fluid_player(clock.Player);
      clock.Player = nullptr;
    }
    // A second of silence after the end: the tail is over.
    if (end >= 0 && !clock.Player && done >= loud + static_cast<size_t>(plat::RenderingRate)) break;
  }
  samples.resize(std::max(loud, static_cast<size_t>(end)) * 2);
  delete_fluid_synth(synth);
  delete_fluid_settings(s);

  std::vector<uint8_t> wav;
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  plat::AppendLe32(wav, 36 + data);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0});
  plat::AppendLe32(wav, plat::RenderingRate);
  plat::AppendLe32(wav, plat::RenderingRate * 4);
  wav.insert(wav.end(), {4, 0, 16, 0, 'd', 'a', 't', 'a'});
  plat::AppendLe32(wav, data);
  for (int16_t v : samples) {
    wav.push_back(static_cast<uint8_t>(v & 0xFF));
    wav.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  std::ofstream tags(argv[4]);
  tags << "DICEMERE_PIECE_BYTES=" << midi.size() << "\n"
       << "DICEMERE_PIECE_FNV1A=" << plat::PieceHashText(plat::PieceHash(midi.data(), midi.size()))
       << "\n"
       << "DICEMERE_PIECE_END=" << end << "\n";
  if (!out || !tags) return Fail("cannot write the rendering");
  return 0;
}
