// One SDL audio device as the output of both the effects and the music: its callback renders the
// music source and adds the one effect that plays on top. A general mixer would bring a decoder
// for every format it knows and buffers for channels the game never uses.
//
// Silence costs nothing: SDL's audio thread goes on waking for every block while its device is
// paused, so once neither the effect nor the music has sounded for a moment the device is closed
// (its thread ends), and opened again when something is to be heard. The closing and opening are
// done by a keeper thread of their own that sleeps until asked: the audio thread cannot close its
// own device, and the program's thread should not wait for the sound server.
#include "platform/sound/audio.h"

#include "platform/backend.h"
#include "platform/sound/wave.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace plat::audio {
namespace {

enum class State { Untried, Open, Unavailable };
// Read by any thread (the effects, the music loader, the audio thread's source); changed only by
// the first opening, under DeviceLock. Open: the output exists, though its device may sleep.
std::atomic<State> TheState{State::Untried};
std::atomic<int> TheFrequency{44100};
std::atomic<MusicSource> Source{nullptr};
std::atomic<uint64_t> Frames{0};

// Frames in one block of the output. The music's end is seen in the block where it falls, so
// the block is the notice's grain: 4096 frames (93 ms at 44.1 kHz, under eleven wakeups a
// second) keep the piece's length within a tenth of a second.
constexpr int FramesPerBlock = 4096;
// The quiet the output plays before its device goes to sleep: long enough for a sound that
// follows another (a roll's clatter, then the pen) not to open it anew.
constexpr int QuietBlocksBeforeSleep = 6;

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

// The device and its keeper. DeviceLock is held while the device opens or closes (never by the
// audio thread). KeeperLock guards the requests and Running, and nothing else is ever taken
// while it is held, so any thread may ask, whatever it holds.
std::mutex DeviceLock;
SDL_AudioDeviceID Device = 0; // under DeviceLock; 0 while the device sleeps
std::mutex KeeperLock;
std::condition_variable KeeperCall;
bool Running = false;    // the device is open, or its opening is decided
bool WakeAsked = false;  // something is to be heard
bool SleepAsked = false; // the audio thread heard quiet, when Stirs stood at QuietStirs
bool Quit = false;
uint64_t QuietStirs = 0;
std::thread Keeper;
// Counts every start of something to hear (an effect, the music): the keeper closes the device
// only when nothing started since the quiet was heard.
std::atomic<uint64_t> Stirs{0};
// The audio thread's own: quiet blocks since the last sound or start, and the count of starts
// the block before saw.
int QuietBlocks = 0;
uint64_t StirsBefore = 0;

void Fill(void*, Uint8* stream, int len) {
  const uint64_t stirs = Stirs.load();
  MusicSource s = Source.load();
  bool sounding = false;
  if (!s)
    std::memset(stream, 0, static_cast<size_t>(len));
  else
    sounding = s(reinterpret_cast<int16_t*>(stream), len / 4);
  {
    std::lock_guard<std::mutex> lock(EffectLock);
    Effect& e = Current;
    sounding = sounding || e.Playing;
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
  // A start since the block before counts as a sound: it may be the music, about to begin.
  QuietBlocks = sounding || stirs != StirsBefore ? 0 : QuietBlocks + 1;
  StirsBefore = stirs;
  if (QuietBlocks == QuietBlocksBeforeSleep) {
    std::lock_guard<std::mutex> lock(KeeperLock);
    SleepAsked = true;
    QuietStirs = stirs;
    KeeperCall.notify_one();
  }
}

// Opens the device, with DeviceLock held; false when it cannot be.
bool OpenDevice() {
  SDL_AudioSpec want{}, have{};
  want.freq = TheState == State::Open ? TheFrequency.load() : 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = FramesPerBlock;
  want.callback = Fill;
  QuietBlocks = 0; // the audio thread of the device before has ended
  StirsBefore = Stirs.load();
  // The device's own rate is taken the first time (the synthesiser renders at it); SDL converts
  // the format and the channels when the hardware wants others, and, on a later opening, the
  // rate too.
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                               TheState == State::Open ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (Device == 0) return false;
  TheFrequency = have.freq;
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

void CloseDevice() {
  if (Device == 0) return;
  SDL_CloseAudioDevice(Device); // waits for the callback to return; the audio thread ends
  Device = 0;
}

// What an effect or the music does when it starts: the sleeping device is woken.
void Stir() {
  Stirs.fetch_add(1);
  std::lock_guard<std::mutex> lock(KeeperLock);
  if (Running) return;
  Running = true;
  WakeAsked = true;
  KeeperCall.notify_one();
}

void Keep() {
  std::unique_lock<std::mutex> lock(KeeperLock);
  for (;;) {
    KeeperCall.wait(lock, [] { return Quit || WakeAsked || SleepAsked; });
    if (Quit) break;
    bool wake = std::exchange(WakeAsked, false);
    bool sleep = std::exchange(SleepAsked, false) && !wake && QuietStirs == Stirs.load();
    if (!wake && !sleep) continue;
    if (sleep) Running = false; // from here on, a start asks for a new opening
    lock.unlock();
    bool failed = false;
    {
      std::lock_guard<std::mutex> device(DeviceLock);
      if (sleep)
        CloseDevice();
      else if (Device == 0)
        failed = !OpenDevice();
    }
    if (failed) {
      // Silent, as a machine without a device is: the effect is over at once, and the next
      // start tries again.
      {
        std::lock_guard<std::mutex> effect(EffectLock);
        Current.Playing = false;
      }
      lock.lock();
      Running = false;
      continue;
    }
    lock.lock();
  }
  lock.unlock();
  ThreadDone();
}

void CloseAtExit() {
  if (TheState != State::Open) return;
  {
    std::lock_guard<std::mutex> lock(KeeperLock);
    Quit = true;
    KeeperCall.notify_one();
  }
  if (Keeper.joinable()) Keeper.join();
  std::lock_guard<std::mutex> device(DeviceLock);
  CloseDevice();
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
  std::lock_guard<std::mutex> lock(DeviceLock);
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
      if (!OpenDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
      }
    }
    {
      std::lock_guard<std::mutex> keeper(KeeperLock);
      Running = true;
    }
    TheState = State::Open;
    Keeper = std::thread(Keep);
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
  Stir();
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

// Takes no lock but the keeper's: the caller may hold one that the audio thread takes inside
// the source.
void SetMusicSource(MusicSource source) {
  Source.store(source);
  if (source && TheState == State::Open) Stir();
}

void MusicStarts() {
  if (TheState == State::Open) Stir();
}

uint64_t FramesOut() { return Frames.load(); }

int BlockFrames() { return FramesPerBlock; }

} // namespace plat::audio
