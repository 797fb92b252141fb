// dm-replay never plays a sound: the headless backend records each effect and each piece of
// music instead. So the program carries no audio device layer and no synthesiser, and does not
// load SDL2, FluidSynth and the fifty-odd libraries they bring, which cost each run more
// instructions than a whole game's text. In their place: an output that is never there, and
// synthesiser entry points that answer that there is none. The sequencer asks for the
// synthesiser only once the output is open, so none of these is ever reached with a purpose;
// should one be, it fails the way the library does when it cannot make the object.
#include "platform/sound/audio.h"

#include <fluidsynth.h>

namespace plat::audio {

bool Wanted() { return false; }
bool Available() { return false; }
void ThreadDone() {}
int Frequency() { return 0; }
bool PlayEffect(const WaveSound&, bool) { return false; }
void StopEffect() {}
bool EffectPlaying() { return false; }
void SetMusicSource(MusicSource) {}
uint64_t FramesOut() { return 0; }

} // namespace plat::audio

fluid_log_function_t fluid_set_log_function(int, fluid_log_function_t, void*) { return nullptr; }
fluid_settings_t* new_fluid_settings() { return nullptr; }
void delete_fluid_settings(fluid_settings_t*) {}
int fluid_settings_setint(fluid_settings_t*, const char*, int) { return FLUID_FAILED; }
int fluid_settings_setnum(fluid_settings_t*, const char*, double) { return FLUID_FAILED; }
int fluid_settings_setstr(fluid_settings_t*, const char*, const char*) { return FLUID_FAILED; }
fluid_synth_t* new_fluid_synth(fluid_settings_t*) { return nullptr; }
void delete_fluid_synth(fluid_synth_t*) {}
int fluid_synth_sfload(fluid_synth_t*, const char*, int) { return FLUID_FAILED; }
int fluid_synth_system_reset(fluid_synth_t*) { return FLUID_FAILED; }
int fluid_synth_all_sounds_off(fluid_synth_t*, int) { return FLUID_FAILED; }
int fluid_synth_write_s16(fluid_synth_t*, int, void*, int, int, void*, int, int) {
  return FLUID_FAILED;
}
void fluid_synth_add_sfloader(fluid_synth_t*, fluid_sfloader_t*) {}
fluid_sfloader_t* new_fluid_defsfloader(fluid_settings_t*) { return nullptr; }
int fluid_sfloader_set_callbacks(fluid_sfloader_t*, fluid_sfloader_callback_open_t,
                                 fluid_sfloader_callback_read_t, fluid_sfloader_callback_seek_t,
                                 fluid_sfloader_callback_tell_t, fluid_sfloader_callback_close_t) {
  return FLUID_FAILED;
}
fluid_player_t* new_fluid_player(fluid_synth_t*) { return nullptr; }
void delete_fluid_player(fluid_player_t*) {}
int fluid_player_add_mem(fluid_player_t*, const void*, size_t) { return FLUID_FAILED; }
int fluid_player_play(fluid_player_t*) { return FLUID_FAILED; }
int fluid_player_stop(fluid_player_t*) { return FLUID_FAILED; }
int fluid_player_get_total_ticks(fluid_player_t*) { return 0; }
int fluid_player_set_tick_callback(fluid_player_t*, handle_midi_tick_func_t, void*) {
  return FLUID_FAILED;
}
