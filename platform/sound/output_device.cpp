// The output devices. ALSA is linked: its library needs nothing but the C library, and its
// default device reaches PipeWire or PulseAudio through their plugins where those are installed.
// PulseAudio's own client library is loaded only when a server's socket is there: it brings a
// dozen libraries (the sound file codecs among them) that a machine without the server never
// needs, and it still finds the server where ALSA's default has no plugin to it and the card is
// the server's.
#include "platform/sound/output_device.h"

#include <alsa/asoundlib.h>
#include <pulse/simple.h>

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

class AlsaDevice : public OutputDevice {
public:
  static std::unique_ptr<OutputDevice> Open(const char* name, int rate, bool exactRate,
                                            int blockFrames) {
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

// PulseAudio's simple client, loaded when it is first wanted and kept.
struct PulseLibrary {
  decltype(&pa_simple_new) New = nullptr;
  decltype(&pa_simple_write) Write = nullptr;
  decltype(&pa_simple_free) Free = nullptr;
  bool Loaded = false;
};

const PulseLibrary& Pulse() {
  static const PulseLibrary lib = [] {
    PulseLibrary l;
    void* so = ::dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!so) return l;
    l.New = reinterpret_cast<decltype(l.New)>(::dlsym(so, "pa_simple_new"));
    l.Write = reinterpret_cast<decltype(l.Write)>(::dlsym(so, "pa_simple_write"));
    l.Free = reinterpret_cast<decltype(l.Free)>(::dlsym(so, "pa_simple_free"));
    l.Loaded = l.New && l.Write && l.Free;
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

class PulseDevice : public OutputDevice {
public:
  static std::unique_ptr<OutputDevice> Open(int rate, int blockFrames) {
    const PulseLibrary& lib = Pulse();
    if (!lib.Loaded) return nullptr;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16NE;
    spec.rate = static_cast<uint32_t>(rate);
    spec.channels = 2;
    // As ALSA's: the server holds two blocks and asks for one at a time.
    const uint32_t block = static_cast<uint32_t>(blockFrames) * 4;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = block * 2;
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = block;
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* s = lib.New(nullptr, "Dicemere", PA_STREAM_PLAYBACK, nullptr, "Game", &spec, nullptr,
                           &attr, &error);
    if (!s) return nullptr;
    return std::unique_ptr<OutputDevice>(new PulseDevice(s, rate));
  }
  ~PulseDevice() override { Pulse().Free(S); }
  bool Write(const int16_t* frames, int count) override {
    int error = 0;
    return Pulse().Write(S, frames, static_cast<size_t>(count) * 4, &error) == 0;
  }

private:
  // The server converts any rate, so the one asked for is the one played.
  PulseDevice(pa_simple* s, int rate) : S(s) { TheRate = rate; }
  pa_simple* S;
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
