// The music file: read by the MCI sequencer from a file by DOS name, checked there, and handed to
// the synthesiser's MIDI player, which parses it as it plays.
#include "fuzz_common.h"
#include "platform/sound/mmsystem.h"

#include <fluidsynth.h>

#include <fstream>

namespace {

void Quiet(int, const char*, void*) {}

fluid_synth_t* Synth() {
  static fluid_synth_t* synth = [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, Quiet, nullptr);
    fluid_settings_t* s = new_fluid_settings();
    fluid_settings_setstr(s, "player.timing-source", "sample");
    fluid_settings_setint(s, "player.reset-synth", 0);
    fluid_settings_setint(s, "synth.threadsafe-api", 0);
    return new_fluid_synth(s); // no soundfont: the notes are silent, the file is still read
  }();
  return synth;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch();
  fuzz::Quiet();
  std::ofstream("fuzz.mid", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  MCI_OPEN_PARMS open;
  open.lpstrDeviceType = "sequencer";
  open.lpstrElementName = "fuzz.mid";
  MCIERROR error = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open);
  if (error) {
    char text[128];
    mciGetErrorString(error, text, sizeof text);
    return 0;
  }
  MCI_PLAY_PARMS play;
  mciSendCommand(open.wDeviceID, MCI_PLAY, MCI_FROM, &play);
  plat::MciDeliverEndOfPiece();
  mciSendCommand(open.wDeviceID, MCI_STOP, MCI_WAIT, nullptr);
  mciSendCommand(open.wDeviceID, MCI_CLOSE, MCI_WAIT, nullptr);

  // What the sequencer does with a file it accepted, where there is sound output.
  fluid_synth_t* synth = Synth();
  fluid_player_t* player = new_fluid_player(synth);
  if (fluid_player_add_mem(player, data, size) == FLUID_OK) {
    fluid_player_play(player);
    int16_t frames[2 * 512];
    for (int block = 0; block < 16 && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING;
         ++block)
      fluid_synth_write_s16(synth, 512, frames, 0, 2, frames, 1, 2);
    fluid_player_get_total_ticks(player);
    fluid_player_stop(player);
  }
  delete_fluid_player(player);
  fluid_synth_system_reset(synth);
  return 0;
}
