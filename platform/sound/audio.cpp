// One SDL audio device as the output of both the effects and the music: its callback renders the
// music source and adds the one effect that plays on top. A general mixer would bring a decoder
// for every format it knows and buffers for channels the game never uses.
#include "platform/sound/audio.h"

#include "platform/backend.h"
#include "platform/sound/wave.h"

#include <SDL.h>

#include <algorithm>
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
SDL_AudioDeviceID Device = 0; // set before TheState becomes Open
std::atomic<MusicSource> Source{nullptr};
std::atomic<uint64_t> Frames{0};

// The effect that plays, already in the output's format. The audio thread reads it under
// EffectLock, and nothing else is ever taken while that lock is held.
struct Effect {
  std::vector<uint8_t> Bytes; // signed 16-bit stereo at the output's rate
  size_t Pos = 0;
  bool Loop = false;
  bool Playing = false;
};
std::mutex EffectLock;
Effect Current;

void Fill(void*, Uint8* stream, int len) {
  MusicSource s = Source.load();
  if (!s)
    std::memset(stream, 0, static_cast<size_t>(len));
  else
    s(reinterpret_cast<int16_t*>(stream), len / 4);
  {
    std::lock_guard<std::mutex> lock(EffectLock);
    Effect& e = Current;
    size_t done = 0, want = static_cast<size_t>(len);
    while (e.Playing && done < want) {
      size_t n = std::min(want - done, e.Bytes.size() - e.Pos);
      // Added with clipping at full volume, as a mixer's channel at its default volume is.
      SDL_MixAudioFormat(stream + done, e.Bytes.data() + e.Pos, AUDIO_S16SYS,
                         static_cast<Uint32>(n), SDL_MIX_MAXVOLUME);
      done += n;
      e.Pos += n;
      if (e.Pos >= e.Bytes.size()) {
        e.Pos = 0;
        e.Playing = e.Loop;
      }
    }
  }
  Frames.fetch_add(static_cast<uint64_t>(len / 4));
}

void CloseAtExit() {
  if (TheState != State::Open) return;
  SDL_CloseAudioDevice(Device); // waits for the callback to return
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

// The effect's samples in the output's format (converted and resampled by SDL); empty when SDL
// cannot convert them.
std::vector<uint8_t> Convert(const WaveSound& w) {
  SDL_AudioFormat from = w.Bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  SDL_AudioCVT cvt;
  int rate = TheFrequency;
  if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(w.Channels), static_cast<int>(w.Rate),
                        AUDIO_S16SYS, 2, rate) < 0)
    return {};
  if (w.SampleBytes > static_cast<size_t>(INT32_MAX / std::max(cvt.len_mult, 1))) return {};
  cvt.len = static_cast<int>(w.SampleBytes);
  std::vector<uint8_t> buf(static_cast<size_t>(cvt.len) * static_cast<size_t>(cvt.len_mult));
  std::memcpy(buf.data(), w.Samples, w.SampleBytes);
  if (cvt.needed) {
    cvt.buf = buf.data();
    if (SDL_ConvertAudio(&cvt) != 0) return {};
    buf.resize(static_cast<size_t>(cvt.len_cvt));
  }
  // The conversion asks for room for its widest step (for the game's 11 kHz 8-bit mono effects
  // 64 times their size, four times what it leaves): only the result is kept while it plays.
  const size_t whole = buf.size() & ~size_t{3}; // whole output frames
  return std::vector<uint8_t>(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(whole));
}

} // namespace

bool Wanted() {
  if (const char* env = std::getenv("DICEMERE_AUDIO"); env && *env)
    return std::strcmp(env, "0") != 0;
  return BackendHasAudioOutput(); // the loader threads ask too
}

bool Available() {
  // The first call may come from the music loader while the program's thread already asks:
  // one of them opens the output, the other waits for it.
  static std::mutex opening;
  std::lock_guard<std::mutex> lock(opening);
  if (TheState == State::Untried) {
    TheState = State::Unavailable;
    if (!Wanted()) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Fill;
    // Quietly silent when there is no device: the game never mentions its sound hardware.
    {
      MutedErrors muted;
      // The program's own window system decides what a termination signal does, not the
      // sound library.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      // The device's own rate is taken (the synthesiser renders at it); SDL converts the
      // format and the channels when the hardware wants others.
      Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      if (Device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
      }
    }
    TheFrequency = have.freq;
    TheState = State::Open;
    SDL_PauseAudioDevice(Device, 0);
    std::atexit(CloseAtExit);
  }
  return TheState == State::Open;
}

void ThreadDone() { SDL_TLSCleanup(); }

int Frequency() { return TheFrequency; }

bool PlayEffect(const WaveSound& wave, bool loop) {
  if (!Available()) return false;
  std::vector<uint8_t> bytes = Convert(wave);
  if (bytes.empty()) {
    StopEffect();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(EffectLock);
    Current.Bytes.swap(bytes);
    Current.Pos = 0;
    Current.Loop = loop;
    Current.Playing = true;
  }
  return true; // the sound it replaced is freed here, outside the lock
}

void StopEffect() {
  if (TheState != State::Open) return;
  std::vector<uint8_t> old;
  std::lock_guard<std::mutex> lock(EffectLock);
  Current.Playing = false;
  Current.Pos = 0;
  Current.Bytes.swap(old);
}

bool EffectPlaying() {
  if (TheState != State::Open) return false;
  std::lock_guard<std::mutex> lock(EffectLock);
  return Current.Playing;
}

// Takes no lock: the caller may hold one that the audio thread takes inside the source.
void SetMusicSource(MusicSource source) { Source.store(source); }

uint64_t FramesOut() { return Frames.load(); }

} // namespace plat::audio
