// The page has no MIDI synthesiser linked in: the sequencer's few synthesiser calls answer
// that there is none, and the sequencer hands its piece to the backend, which plays the
// rendering the build made of it.
#pragma once

#include <cstddef>

// Gives code written against FluidSynth's C API the names it compiles and links with, and no sound
// engine behind them. The functions fall into four habits: those that create an object or hand
// back a handler answer null, deletes do nothing, operations answer FLUID_FAILED, and counts,
// ticks and status answer 0. Nothing is stored between calls, so no order of calls matters and no
// argument is read.
#define FLUID_OK 0
#define FLUID_FAILED (-1)
enum { FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG };
enum { FLUID_PLAYER_READY, FLUID_PLAYER_PLAYING, FLUID_PLAYER_STOPPING, FLUID_PLAYER_DONE };

// These structs stay incomplete: callers can hold and pass pointers to them, but can't create one
// or look inside.
typedef struct fluid_settings_t fluid_settings_t;
typedef struct fluid_synth_t fluid_synth_t;
typedef struct fluid_player_t fluid_player_t;
typedef struct fluid_sfloader_t fluid_sfloader_t;
typedef long long fluid_long_long_t;
typedef void (*fluid_log_function_t)(int level, const char* message, void* data);
typedef int (*handle_midi_tick_func_t)(void* data, int tick);

inline fluid_log_function_t fluid_set_log_function(int, fluid_log_function_t, void*) {
  return nullptr;
}
inline fluid_settings_t* new_fluid_settings() { return nullptr; }
inline void delete_fluid_settings(fluid_settings_t*) {}
inline int fluid_settings_setnum(fluid_settings_t*, const char*, double) { return FLUID_FAILED; }
inline int fluid_settings_setint(fluid_settings_t*, const char*, int) { return FLUID_FAILED; }
inline int fluid_settings_setstr(fluid_settings_t*, const char*, const char*) {
  return FLUID_FAILED;
}
inline fluid_synth_t* new_fluid_synth(fluid_settings_t*) { return nullptr; }
inline void delete_fluid_synth(fluid_synth_t*) {}
// A successful load answers a soundfont id of 0 or more, so -1 can't be mistaken for one.
inline int fluid_synth_sfload(fluid_synth_t*, const char*, int) { return FLUID_FAILED; }
// Both sample buffers stay untouched, so after this failure they hold whatever the caller had put
// there.
inline int fluid_synth_write_s16(fluid_synth_t*, int, void*, int, int, void*, int, int) {
  return FLUID_FAILED;
}
inline int fluid_synth_all_sounds_off(fluid_synth_t*, int) { return FLUID_FAILED; }
inline int fluid_synth_system_reset(fluid_synth_t*) { return FLUID_FAILED; }
inline int fluid_synth_get_active_voice_count(fluid_synth_t*) { return 0; }
inline fluid_player_t* new_fluid_player(fluid_synth_t*) { return nullptr; }
inline void delete_fluid_player(fluid_player_t*) {}
inline int fluid_player_add_mem(fluid_player_t*, const void*, size_t) { return FLUID_FAILED; }
inline int fluid_player_play(fluid_player_t*) { return FLUID_FAILED; }
inline int fluid_player_stop(fluid_player_t*) { return FLUID_FAILED; }
inline int fluid_player_get_total_ticks(fluid_player_t*) { return 0; }
inline int fluid_player_get_current_tick(fluid_player_t*) { return 0; }
// The callback is dropped and never runs, so nothing may depend on a tick arriving.
inline int fluid_player_set_tick_callback(fluid_player_t*, handle_midi_tick_func_t, void*) {
  return FLUID_FAILED;
}
// 0 is FLUID_PLAYER_READY: the player counts neither as playing nor as done, and a wait for
// FLUID_PLAYER_DONE would never end.
inline int fluid_player_get_status(fluid_player_t*) { return 0; }
inline fluid_sfloader_t* new_fluid_defsfloader(fluid_settings_t*) { return nullptr; }
// The callbacks come in the order open, read, seek, tell, close.
inline int fluid_sfloader_set_callbacks(fluid_sfloader_t*, void* (*)(const char*),
                                        int (*)(void*, fluid_long_long_t, void*),
                                        int (*)(void*, fluid_long_long_t, int),
                                        fluid_long_long_t (*)(void*), int (*)(void*)) {
  return FLUID_FAILED;
}
inline int fluid_synth_add_sfloader(fluid_synth_t*, fluid_sfloader_t*) { return FLUID_FAILED; }
