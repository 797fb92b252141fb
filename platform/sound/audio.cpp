// One output stream for both the effects and the music: its thread renders the music source,
// adds the one effect that plays on top, and hands each block to the device (output_device.h),
// which holds the thread until it has room for the next. A general mixer would bring a decoder
// for every format it knows and buffers for channels the game never uses.
//
// Silence costs nothing: once neither the effect nor the music has sounded for a moment the
// device is closed and the output thread ends, and both come back when something is to be
// heard. The closing and opening are done by a keeper thread of its own that sleeps until
// asked: the output thread cannot wait for its own end, and the program's thread should not
// wait for the sound server.
#include "platform/sound/audio.h"

#include "platform/backend.h"
#include "platform/sound/interpolation.h"
#include "platform/sound/output_device.h"
#include "platform/sound/wave.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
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

// The effect that plays, converted to the output's format as it plays. The audio thread mixes it
// under EffectLock, and nothing else is ever taken while that lock is held.
std::mutex EffectLock;
EffectStream Current;

// The device and its keeper. DeviceLock is held while the device opens or closes (never by the
// audio thread). KeeperLock guards the requests and Running, and nothing else is ever taken
// while it is held, so any thread may ask, whatever it holds.
std::mutex DeviceLock;
std::unique_ptr<OutputDevice> Device; // under DeviceLock; null while the output sleeps
std::thread Player;                   // the audio thread, under DeviceLock
std::atomic<bool> PlayerStops{false}; // asked of the audio thread before its device closes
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

// One block: the music, the effect added on top, counted, and the quiet watched.
void Fill(int16_t* block, int frames) {
  const uint64_t stirs = Stirs.load();
  MusicSource s = Source.load();
  bool sounding = false;
  if (!s)
    std::memset(block, 0, static_cast<size_t>(frames) * 4);
  else
    sounding = s(block, frames);
  {
    std::lock_guard<std::mutex> lock(EffectLock);
    sounding = sounding || Current.Playing();
    Current.MixInto(block, frames);
  }
  Frames.fetch_add(static_cast<uint64_t>(frames));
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

// The audio thread: a block filled, then handed to the device, which holds the thread until
// there is room for the next, until the keeper asks it to stop.
void Play(OutputDevice* device) {
  ::pthread_setname_np(::pthread_self(), "dm-audio");
  // A file or pipe whose reader has gone fails the write, which ends the device, rather than
  // ending the program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  std::vector<int16_t> block(static_cast<size_t>(FramesPerBlock) * 2);
  std::unique_ptr<OutputDevice> lost; // stands in for a device that went away
  while (!PlayerStops.load()) {
    Fill(block.data(), FramesPerBlock);
    if (!device->Write(block.data(), FramesPerBlock)) {
      // The device went away: the blocks go on at its pace, unheard, so that the music's end
      // still comes; the next opening looks for a device again.
      lost = PacedNullDevice(device->Rate(), FramesPerBlock);
      device = lost.get();
    }
  }
}

// Opens the device and starts its thread, with DeviceLock held; false when it cannot be.
bool OpenDevice() {
  // The device's own rate is taken the first time (the synthesiser renders at it); later
  // openings ask for that one.
  const bool first = TheState != State::Open;
  Device = OpenOutputDevice(first ? 44100 : TheFrequency.load(), !first, FramesPerBlock);
  if (!Device) return false;
  TheFrequency = Device->Rate();
  QuietBlocks = 0; // the audio thread of the device before has ended
  StirsBefore = Stirs.load();
  PlayerStops = false;
  Player = std::thread(Play, Device.get());
  return true;
}

void CloseDevice() {
  if (!Device) return;
  PlayerStops = true;
  Player.join(); // after the block it is writing
  Device.reset();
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
  ::pthread_setname_np(::pthread_self(), "dm-audio-keeper");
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
      else if (!Device)
        failed = !OpenDevice();
    }
    if (failed) {
      // Silent, as a machine without a device is: the effect is over at once, and the next
      // start tries again.
      {
        std::lock_guard<std::mutex> effect(EffectLock);
        Current.Stop();
      }
      lock.lock();
      Running = false;
      continue;
    }
    lock.lock();
  }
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
  return BackendHasAudioOutput(); // the loader threads ask too
}

bool Available() {
  // Once decided, answered without the device's lock, which the keeper holds while the device
  // closes.
  if (State s = TheState; s != State::Untried) return s == State::Open;
  // The first call may come from the music loader while the program's thread already asks:
  // one of them opens the output, the other waits for it.
  std::lock_guard<std::mutex> lock(DeviceLock);
  if (TheState == State::Untried) {
    bool opened = false;
    if (Wanted()) {
      // Quietly silent when there is no device: the game never mentions its sound hardware.
      MutedErrors muted;
      opened = OpenDevice();
    }
    if (!opened) {
      TheState = State::Unavailable;
      return false;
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

int Frequency() { return TheFrequency; }

bool PlayEffect(const WaveSound& wave, bool loop) {
  if (!Available()) return false;
  EffectStream effect(wave, TheFrequency, loop);
  if (!effect.Playing()) {
    StopEffect();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(EffectLock);
    std::swap(Current, effect);
  }
  Stir();
  return true; // the sound it replaced is freed here, outside the lock
}

void StopEffect() {
  if (TheState != State::Open) return;
  EffectStream old;
  std::lock_guard<std::mutex> lock(EffectLock);
  std::swap(Current, old);
}

bool EffectPlaying() {
  if (TheState != State::Open) return false;
  std::lock_guard<std::mutex> lock(EffectLock);
  return Current.Playing();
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
