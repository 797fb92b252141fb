// SDL2_mixer as the output of both the effects and the music.
#include "platform/sound/audio.h"

#include "platform/backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>

namespace plat::audio {
namespace {

enum class State { Untried, Open, Unavailable };
// Read by any thread (the effects, the music loader, the audio thread's source); changed only by
// the opening, under its mutex.
std::atomic<State> TheState{State::Untried};
std::atomic<int> TheFrequency{44100};
Mix_Chunk* Current = nullptr;
std::atomic<MusicSource> Source{nullptr};
std::atomic<uint64_t> Frames{0};

void MusicHook(void*, Uint8* stream, int len) {
  MusicSource s = Source.load();
  if (!s)
    std::memset(stream, 0, static_cast<size_t>(len));
  else
    s(reinterpret_cast<int16_t*>(stream), len / 4);
  Frames.fetch_add(static_cast<uint64_t>(len / 4));
}

void CloseAtExit() {
  if (TheState != State::Open) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_HaltChannel(-1);
  if (Current) Mix_FreeChunk(Current);
  Current = nullptr;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  TheState = State::Unavailable;
}

// The sound libraries complain on the error stream when they find no device (ALSA lists every
// card it could not find); the game says nothing about its sound hardware, so the opening is
// made with that stream muted.
class MutedErrors {
public:
  MutedErrors() {
    Saved = ::dup(2);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Saved >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~MutedErrors() {
    if (Saved < 0) return;
    ::dup2(Saved, 2);
    ::close(Saved);
  }

private:
  int Saved;
};

} // namespace

bool Wanted() {
  if (const char* env = std::getenv("DICEMERE_AUDIO"); env && *env)
    return std::strcmp(env, "0") != 0;
  return HasBackend() && TheBackend().HasAudioOutput();
}

bool Available() {
  // The first call may come from the start-up's warm-up thread while the program's thread
  // already asks: one of them opens the output, the other waits for it.
  static std::mutex opening;
  std::lock_guard<std::mutex> lock(opening);
  if (TheState == State::Untried) {
    TheState = State::Unavailable;
    if (!Wanted()) return false;
    // Quietly silent when there is no device: the game never mentions its sound hardware.
    {
      MutedErrors muted;
      // The program's own window system decides what a termination signal does, not the
      // sound library.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
      }
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    if (format != AUDIO_S16SYS || channels != 2) {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    TheFrequency = freq;
    Mix_AllocateChannels(1);
    Mix_HookMusic(MusicHook, nullptr);
    TheState = State::Open;
    std::atexit(CloseAtExit);
  }
  return TheState == State::Open;
}

void ThreadDone() { SDL_TLSCleanup(); }

int Frequency() {
  return TheFrequency;
}

bool PlayEffect(const std::vector<uint8_t>& wavImage, bool loop) {
  if (!Available()) return false;
  StopEffect();
  SDL_RWops* rw = SDL_RWFromConstMem(wavImage.data(), static_cast<int>(wavImage.size()));
  if (!rw) return false;
  Current = Mix_LoadWAV_RW(rw, 1); // converted into memory of its own
  if (!Current) return false;
  return Mix_PlayChannel(0, Current, loop ? -1 : 0) == 0;
}

void StopEffect() {
  if (TheState != State::Open) return;
  Mix_HaltChannel(0);
  if (Current) Mix_FreeChunk(Current);
  Current = nullptr;
}

bool EffectPlaying() {
  return TheState == State::Open && Current && Mix_Playing(0) != 0;
}

// Takes no lock: the caller may hold one that the audio thread takes inside the source.
void SetMusicSource(MusicSource source) { Source.store(source); }

uint64_t FramesOut() { return Frames.load(); }

} // namespace plat::audio
