// The MIDI synthesiser library, loaded the first time a piece needs it: a game that plays only
// its own rendered piece never maps the library, its soundfont or the forty libraries the
// synthesiser brings along (file formats, sound servers, line editing ...), some 4 MB of memory.
// The types and the functions' signatures come from the library's own header.
#pragma once

#include <fluidsynth.h>

namespace plat {

#define DM_SYNTH_FUNCTIONS(X)                                                                      \
  X(fluid_set_log_function)                                                                        \
  X(new_fluid_settings)                                                                            \
  X(delete_fluid_settings)                                                                         \
  X(fluid_settings_setnum)                                                                         \
  X(fluid_settings_setint)                                                                         \
  X(fluid_settings_setstr)                                                                         \
  X(new_fluid_synth)                                                                               \
  X(delete_fluid_synth)                                                                            \
  X(fluid_synth_sfload)                                                                            \
  X(fluid_synth_write_s16)                                                                         \
  X(fluid_synth_all_sounds_off)                                                                    \
  X(fluid_synth_get_active_voice_count)                                                            \
  X(fluid_synth_system_reset)                                                                      \
  X(fluid_synth_add_sfloader)                                                                      \
  X(new_fluid_defsfloader)                                                                         \
  X(fluid_sfloader_set_callbacks)                                                                  \
  X(new_fluid_player)                                                                              \
  X(delete_fluid_player)                                                                           \
  X(fluid_player_add_mem)                                                                          \
  X(fluid_player_play)                                                                             \
  X(fluid_player_stop)                                                                             \
  X(fluid_player_get_status)                                                                       \
  X(fluid_player_get_total_ticks)                                                                  \
  X(fluid_player_set_tick_callback)

struct SynthLibrary {
#define DM_SYNTH_POINTER(name) decltype(&::name) name = nullptr;
  DM_SYNTH_FUNCTIONS(DM_SYNTH_POINTER)
#undef DM_SYNTH_POINTER
};

// The library with every function found, loaded on the first call (from any thread) and kept for
// the program's life; null when it is not installed or lacks one of them.
const SynthLibrary* Synth();

} // namespace plat
