// The output devices. ALSA is linked: its library needs nothing but the C library, and its
// default device reaches PipeWire or PulseAudio through their plugins where those are installed.
// PulseAudio's own client library is loaded only when a server's socket is there: it brings a
// dozen libraries (the sound file codecs among them) that a machine without the server never
// needs, and it still finds the server where ALSA's default has no plugin to it and the card is
// the server's.
#include "platform/sound/output_device.h"

#include <alsa/asoundlib.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::audio {
namespace {

// The test devices: the pace of a device that plays each block in `blockNs` nanoseconds, kept
// against the clock so that a late block is made up for by the next one's shorter sleep.
class Pace {
public:
  explicit Pace(int64_t blockNs) : BlockNs(blockNs) {}
  void Block() {
    if (BlockNs <= 0) return;
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // A device starts playing with what it is given first; one that fell far behind (a machine
    // that held the thread away) plays on from now rather than in a burst.
    if (NextNs == 0 || NextNs < nowNs - BlockNs) NextNs = nowNs;
    NextNs += BlockNs;
    timespec until{static_cast<time_t>(NextNs / 1000000000),
                   static_cast<long>(NextNs % 1000000000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
  }

private:
  int64_t BlockNs;
  int64_t NextNs = 0;
};

// The pace of the test devices: DICEMERE_AUDIO_BLOCK_MS, or the block's own playing time.
int64_t BlockNanoseconds(int rate, int blockFrames) {
  if (const char* env = std::getenv("DICEMERE_AUDIO_BLOCK_MS"); env && *env) {
    char* end = nullptr;
    long ms = std::strtol(env, &end, 10);
    if (*end == 0 && ms >= 0 && ms <= 60000) return static_cast<int64_t>(ms) * 1000000;
  }
  return static_cast<int64_t>(blockFrames) * 1000000000 / rate;
}

class NullDevice : public OutputDevice {
public:
  NullDevice(int rate, int blockFrames) : Paced(BlockNanoseconds(rate, blockFrames)) {
    TheRate = rate;
  }
  bool Write(const int16_t*, int) override {
    Paced.Block();
    return true;
  }

private:
  Pace Paced;
};

// The frames, as they are, appended to a file: the whole output since the program first opened
// it, so that frame N of the frame count is at byte 4 N.
class FileDevice : public OutputDevice {
public:
  static std::unique_ptr<OutputDevice> Open(const char* path, int rate, int blockFrames) {
    static std::atomic<bool> opened{false};
    // Not held by a FIFO that nobody reads: its opening fails instead.
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK;
    if (!opened.exchange(true)) flags |= O_TRUNC;
    int fd = ::open(path, flags, 0644);
    if (fd < 0) return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<OutputDevice>(new FileDevice(fd, rate, blockFrames));
  }
  ~FileDevice() override { ::close(Fd); }
  bool Write(const int16_t* frames, int count) override {
    const auto* p = reinterpret_cast<const uint8_t*>(frames);
    size_t left = static_cast<size_t>(count) * 4;
    while (left > 0) {
      ssize_t n = ::write(Fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      left -= static_cast<size_t>(n);
    }
    Paced.Block();
    return true;
  }

private:
  FileDevice(int fd, int rate, int blockFrames)
      : Fd(fd), Paced(BlockNanoseconds(rate, blockFrames)) {
    TheRate = rate;
  }
  int Fd;
  Pace Paced;
};

// ALSA's complaints (every card it could not find, at each opening while there is none): the
// game says nothing about its sound hardware.
void Unheard(const char*, int, const char*, int, const char*, ...) {}

class AlsaDevice : public OutputDevice {
public:
  static std::unique_ptr<OutputDevice> Open(const char* name, int rate, bool exactRate,
                                            int blockFrames) {
    static const bool quiet = snd_lib_error_set_handler(Unheard) == 0;
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    std::unique_ptr<AlsaDevice> d(new AlsaDevice(pcm));
    if (!d->Configure(rate, exactRate, blockFrames)) return nullptr;
    return d;
  }
  ~AlsaDevice() override {
    snd_pcm_drop(Pcm);
    snd_pcm_close(Pcm);
  }
  bool Write(const int16_t* frames, int count) override {
    while (count > 0) {
      snd_pcm_sframes_t n = snd_pcm_writei(Pcm, frames, static_cast<snd_pcm_uframes_t>(count));
      if (n < 0) {
        // An underrun (the machine held this thread away) or a suspended card starts afresh;
        // anything else means the device is gone.
        if (snd_pcm_recover(Pcm, static_cast<int>(n), 1) < 0) return false;
        continue;
      }
      frames += n * 2;
      count -= static_cast<int>(n);
    }
    return true;
  }

private:
  explicit AlsaDevice(snd_pcm_t* pcm) : Pcm(pcm) {}

  // Two blocks of buffer, the device asking for one block at a time: one wakeup a block.
  bool Configure(int rate, bool exactRate, int blockFrames) {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    unsigned int r = static_cast<unsigned int>(rate);
    snd_pcm_uframes_t period = static_cast<snd_pcm_uframes_t>(blockFrames);
    snd_pcm_uframes_t buffer = period * 2;
    int dir = 0;
    if (snd_pcm_hw_params_any(Pcm, hw) < 0 ||
        snd_pcm_hw_params_set_access(Pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(Pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
        snd_pcm_hw_params_set_channels(Pcm, hw, 2) < 0)
      return false;
    // After the first opening the rate is the one the music was made for; ALSA's plug layer
    // converts when the card has gone over to another.
    if (exactRate ? snd_pcm_hw_params_set_rate(Pcm, hw, r, 0) < 0
                  : snd_pcm_hw_params_set_rate_near(Pcm, hw, &r, &dir) < 0)
      return false;
    snd_pcm_hw_params_set_period_size_near(Pcm, hw, &period, &dir);
    snd_pcm_hw_params_set_buffer_size_near(Pcm, hw, &buffer);
    if (snd_pcm_hw_params(Pcm, hw) < 0) return false;
    snd_pcm_hw_params_get_period_size(hw, &period, &dir);
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(Pcm, sw) < 0 ||
        snd_pcm_sw_params_set_avail_min(Pcm, sw, period) < 0 ||
        snd_pcm_sw_params_set_start_threshold(Pcm, sw, 1) < 0 || snd_pcm_sw_params(Pcm, sw) < 0)
      return false;
    TheRate = static_cast<int>(r);
    return true;
  }

  snd_pcm_t* Pcm;
};

// PulseAudio's client library, loaded when it is first wanted and kept.
struct PulseLibrary {
  decltype(&pa_mainloop_new) MainloopNew = nullptr;
  decltype(&pa_mainloop_get_api) MainloopApi = nullptr;
  decltype(&pa_mainloop_iterate) Iterate = nullptr;
  decltype(&pa_mainloop_free) MainloopFree = nullptr;
  decltype(&pa_context_new) ContextNew = nullptr;
  decltype(&pa_context_connect) Connect = nullptr;
  decltype(&pa_context_get_state) ContextState = nullptr;
  decltype(&pa_context_disconnect) Disconnect = nullptr;
  decltype(&pa_context_unref) ContextUnref = nullptr;
  decltype(&pa_stream_new) StreamNew = nullptr;
  decltype(&pa_stream_connect_playback) ConnectPlayback = nullptr;
  decltype(&pa_stream_get_state) StreamState = nullptr;
  decltype(&pa_stream_writable_size) Writable = nullptr;
  decltype(&pa_stream_get_buffer_attr) BufferAttr = nullptr;
  decltype(&pa_stream_write) StreamWrite = nullptr;
  decltype(&pa_stream_disconnect) StreamDisconnect = nullptr;
  decltype(&pa_stream_unref) StreamUnref = nullptr;
  bool Loaded = false;
};

template <typename F> bool Find(void* so, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(so, name));
  return f != nullptr;
}

const PulseLibrary& Pulse() {
  static const PulseLibrary lib = [] {
    PulseLibrary l;
    void* so = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!so) return l;
    l.Loaded =
        Find(so, "pa_mainloop_new", l.MainloopNew) &&
        Find(so, "pa_mainloop_get_api", l.MainloopApi) &&
        Find(so, "pa_mainloop_iterate", l.Iterate) &&
        Find(so, "pa_mainloop_free", l.MainloopFree) && Find(so, "pa_context_new", l.ContextNew) &&
        Find(so, "pa_context_connect", l.Connect) &&
        Find(so, "pa_context_get_state", l.ContextState) &&
        Find(so, "pa_context_disconnect", l.Disconnect) &&
        Find(so, "pa_context_unref", l.ContextUnref) && Find(so, "pa_stream_new", l.StreamNew) &&
        Find(so, "pa_stream_connect_playback", l.ConnectPlayback) &&
        Find(so, "pa_stream_get_state", l.StreamState) &&
        Find(so, "pa_stream_writable_size", l.Writable) &&
        Find(so, "pa_stream_get_buffer_attr", l.BufferAttr) &&
        Find(so, "pa_stream_write", l.StreamWrite) &&
        Find(so, "pa_stream_disconnect", l.StreamDisconnect) &&
        Find(so, "pa_stream_unref", l.StreamUnref);
    return l;
  }();
  return lib;
}

// Whether a PulseAudio-protocol server is there to be asked: one named in the environment, or
// the user's own socket.
bool PulseServerThere() {
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st;
  return ::stat((std::string(runtime) + "/pulse/native").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A playback stream on the server, its main loop run by the audio thread itself inside Write:
// the thread sleeps in the loop's poll until the server asks for more, about two wakeups a
// block (the simple client and ALSA's plugin each run a loop thread of their own beside it:
// three to five a block in all).
class PulseDevice : public OutputDevice {
public:
  static std::unique_ptr<OutputDevice> Open(int rate, int blockFrames) {
    const PulseLibrary& lib = Pulse();
    if (!lib.Loaded) return nullptr;
    std::unique_ptr<PulseDevice> d(new PulseDevice(rate));
    d->Loop = lib.MainloopNew();
    if (!d->Loop) return nullptr;
    d->Context = lib.ContextNew(lib.MainloopApi(d->Loop), "Dicemere");
    if (!d->Context || lib.Connect(d->Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      return nullptr;
    for (;;) {
      pa_context_state_t state = lib.ContextState(d->Context);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state) || lib.Iterate(d->Loop, 1, nullptr) < 0) return nullptr;
    }
    pa_sample_spec sample{};
    sample.format = PA_SAMPLE_S16NE;
    sample.rate = static_cast<uint32_t>(rate);
    sample.channels = 2;
    d->Stream = lib.StreamNew(d->Context, "Game", &sample, nullptr);
    if (!d->Stream) return nullptr;
    // As ALSA's: the server holds two blocks in all and asks for one at a time.
    const uint32_t block = static_cast<uint32_t>(blockFrames) * 4;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = block * 2;
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = block;
    attr.fragsize = static_cast<uint32_t>(-1);
    if (lib.ConnectPlayback(d->Stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) <
        0)
      return nullptr;
    for (;;) {
      pa_stream_state_t state = lib.StreamState(d->Stream);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state) || lib.Iterate(d->Loop, 1, nullptr) < 0) return nullptr;
    }
    const pa_buffer_attr* granted = lib.BufferAttr(d->Stream);
    d->Chunk = granted ? std::min(block, granted->tlength) : block;
    return d;
  }
  ~PulseDevice() override {
    const PulseLibrary& lib = Pulse();
    if (Stream) {
      lib.StreamDisconnect(Stream);
      lib.StreamUnref(Stream);
    }
    if (Context) {
      lib.Disconnect(Context);
      lib.ContextUnref(Context);
    }
    if (Loop) lib.MainloopFree(Loop);
  }
  bool Write(const int16_t* frames, int count) override {
    const PulseLibrary& lib = Pulse();
    const auto* p = reinterpret_cast<const uint8_t*>(frames);
    size_t left = static_cast<size_t>(count) * 4;
    while (left > 0) {
      size_t room = lib.Writable(Stream);
      if (room == static_cast<size_t>(-1)) return false;
      // Written a block at a time (or as much as the server holds, when that is less): the
      // server asks in pieces, and each piece written wakes the thread once more.
      if (room < std::min(left, Chunk)) {
        // Asleep until the server asks for more (or goes away).
        if (lib.Iterate(Loop, 1, nullptr) < 0 || !PA_STREAM_IS_GOOD(lib.StreamState(Stream)))
          return false;
        continue;
      }
      size_t n = std::min(room, left);
      if (lib.StreamWrite(Stream, p, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return false;
      p += n;
      left -= n;
    }
    // Sent now, not when the next block is written.
    lib.Iterate(Loop, 0, nullptr);
    return true;
  }

private:
  // The server converts any rate, so the one asked for is the one played.
  explicit PulseDevice(int rate) { TheRate = rate; }
  pa_mainloop* Loop = nullptr;
  pa_context* Context = nullptr;
  pa_stream* Stream = nullptr;
  size_t Chunk = 0;
};

} // namespace

std::unique_ptr<OutputDevice> OpenOutputDevice(int rate, bool exactRate, int blockFrames) {
  const char* env = std::getenv("DICEMERE_AUDIO_OUTPUT");
  const std::string chosen = env ? env : "";
  if (chosen == "null") return PacedNullDevice(rate, blockFrames);
  if (chosen.rfind("file:", 0) == 0)
    return chosen.size() > 5 ? FileDevice::Open(chosen.c_str() + 5, rate, blockFrames) : nullptr;
  if (chosen.rfind("alsa:", 0) == 0)
    return AlsaDevice::Open(chosen.c_str() + 5, rate, exactRate, blockFrames);
  if (!chosen.empty()) return nullptr;
  if (PulseServerThere())
    if (auto d = PulseDevice::Open(rate, blockFrames)) return d;
  return AlsaDevice::Open("default", rate, exactRate, blockFrames);
}

std::unique_ptr<OutputDevice> PacedNullDevice(int rate, int blockFrames) {
  return std::make_unique<NullDevice>(rate, blockFrames);
}

} // namespace plat::audio
