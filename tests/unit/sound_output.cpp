// The real audio output into a file (the mixed samples, faster than real time): an effect played
// from memory comes out, and the sequencer plays the game's music to its end and posts the
// notification exactly there.
#include "platform/backends/headless/headless.h"
#include "platform/backends/headless_entry.h"
#include "platform/sound/audio.h"
#include "platform/sound/mci.h"
#include "platform/sound/rendering.h"
#include "platform/sound/wave.h"
#include "platform/files/game_files.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What the device writes, gathered from a FIFO under the output file's name. The reader sleeps
// in its read while nothing comes, so it wakes only for what the device writes. Never destroyed:
// the device may write until the program exits.
class Capture {
public:
  explicit Capture(const fs::path& fifo) {
    ::mkfifo(fifo.c_str(), 0600);
    // Open for writing too, so that the reading never ends when the device closes.
    Fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    std::thread([this] {
      std::vector<uint8_t> buf(1 << 16);
      for (;;) {
        ssize_t n = ::read(Fd, buf.data(), buf.size());
        if (n < 0 && errno != EINTR) return;
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(Lock);
        Bytes.insert(Bytes.end(), buf.begin(), buf.begin() + n);
      }
    }).detach();
  }
  size_t Size() {
    std::lock_guard<std::mutex> lock(Lock);
    return Bytes.size();
  }
  std::vector<int16_t> Samples(size_t from, size_t to) {
    std::lock_guard<std::mutex> lock(Lock);
    to = std::min(to, Bytes.size()) & ~size_t{1};
    std::vector<int16_t> s(to > from ? (to - from) / 2 : 0);
    if (!s.empty()) std::memcpy(s.data(), Bytes.data() + from, s.size() * 2);
    return s;
  }

private:
  int Fd = -1;
  std::mutex Lock;
  std::vector<uint8_t> Bytes;
};

class Output : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Raw = fs::temp_directory_path() / ("dm-audio-" + std::to_string(::getpid()) + ".raw");
    Out = new Capture(Raw);
    ::setenv("DICEMERE_AUDIO", "1", 1);
    ::setenv("DICEMERE_AUDIO_OUTPUT", ("file:" + Raw.string()).c_str(), 1);
    ::setenv("DICEMERE_AUDIO_BLOCK_MS", "1", 1); // about ninety times faster than real time
    plat::InstallHeadlessBackend(0);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove(Raw, ec);
  }
  // Signed 16-bit stereo frames written since `from` (a byte offset), and the loudest of them.
  static size_t Bytes() { return Out->Size(); }
  static int Loudest(size_t from, size_t to) {
    int peak = 0;
    for (int16_t x : Out->Samples(from, to)) peak = std::max(peak, std::abs(static_cast<int>(x)));
    return peak;
  }
  // The byte offset of the first sample at least `level` loud at or after `from`; `to` if none.
  static size_t FirstLoud(size_t from, size_t to, int level) {
    std::vector<int16_t> s = Out->Samples(from, to);
    for (size_t i = 0; i < s.size(); ++i)
      if (std::abs(static_cast<int>(s[i])) >= level) return from + (i & ~size_t{1}) * 2;
    return to;
  }
  // Waits (for at most a minute) until the device has taken `frames` more frames.
  static void WaitFrames(uint64_t frames) {
    uint64_t until = plat::audio::FramesOut() + frames;
    for (int i = 0; i < 6000 && plat::audio::FramesOut() < until; ++i) Sleep(10);
  }
  // Waits (for at most a minute) until the device has taken no frame for a quarter of a second;
  // answers whether it came to rest.
  static bool WaitForRest() {
    uint64_t before = plat::audio::FramesOut();
    for (int i = 0; i < 240; ++i) {
      Sleep(250);
      uint64_t now = plat::audio::FramesOut();
      if (now == before) return true;
      before = now;
    }
    return false;
  }
  // Whether the capture holds every frame the output counted, each once, from the first (so
  // that frame N of the count is at byte 4 N), once it has caught up: each block is written just
  // after it is counted.
  static bool CaptureHoldsTheCount() {
    for (int i = 0; i < 1000; ++i, Sleep(1))
      if (Bytes() == plat::audio::FramesOut() * 4) return true;
    return false;
  }
  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  static fs::path Raw;
  static Capture* Out;
};
fs::path Output::Raw;
Capture* Output::Out = nullptr;

// The threads of the process, by id.
std::set<std::string> Threads() {
  std::set<std::string> ids;
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    ids.insert(task.path().filename().string());
  return ids;
}

// The voluntary context switches of every thread of the process but those in `others` (the
// test's own, and a sanitizer's): each is a wakeup of a thread that slept.
long WakeupsOfThreadsBut(const std::set<std::string>& others) {
  long sum = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (others.count(task.path().filename().string())) continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sum += std::stol(line.substr(24));
  }
  return sum;
}

// An effect played from memory comes out; once it has been stopped (a looping one) or has
// played to its end, and the output has played silence for a moment, the device sleeps and no
// thread of the output wakes any more; the next effect wakes it and comes out too.
TEST_F(Output, AnEffectComesOutAndTheSilenceAfterItWakesNoThread) {
  std::ifstream in("pen.wav", std::ios::binary);
  std::vector<uint8_t> pen((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(pen.size(), 1000u);
  plat::SoundBufferExtent extent = plat::SetSoundBufferExtent(pen.data(), pen.size());
  // The threads before the output's first opening (ctest runs each test in a process of its
  // own): the test's own, and under ThreadSanitizer its background thread, which wakes ten times
  // a second whatever the program does.
  const std::set<std::string> before = Threads();
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "a looping effect, stopped" : "an effect played to its end");
    // Taken before the sound starts: the device runs faster than real time, and a loaded
    // machine may keep this thread away while a whole effect comes out.
    size_t from = Bytes();
    ASSERT_TRUE(
        sndPlaySound(pen.data(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY | (loop ? SND_LOOP : 0)));
    if (loop) {
      // Counted in frames the device took, not in time: a busy machine may hold it back.
      WaitFrames(2 * 44100);
      sndPlaySound(nullptr, 0);
    }
    ASSERT_TRUE(WaitForRest()) << "the output never went to sleep";
    size_t to = Bytes();
    ASSERT_GT(to, from);
    EXPECT_GT(Loudest(from, to), 4000);
    EXPECT_TRUE(CaptureHoldsTheCount())
        << Bytes() / 4 << " frames out, " << plat::audio::FramesOut() << " counted";
    if (!loop) {
      // At the output's rate, as long as it is: its loud part spans four times the frames of
      // the 11 kHz original's (within the few that the interpolation's ringing adds or takes).
      std::optional<plat::WaveSound> wave = plat::ParseWave(pen.data(), pen.size());
      ASSERT_TRUE(wave && wave->Rate == 11025 && wave->Bits == 8 && wave->Channels == 1);
      size_t first = wave->SampleBytes, last = 0;
      for (size_t i = 0; i < wave->SampleBytes; ++i)
        if (std::abs(wave->Samples[i] - 128) >= 24) first = std::min(first, i), last = i;
      std::vector<int16_t> out = Out->Samples(from, to);
      size_t outFirst = out.size(), outLast = 0;
      for (size_t i = 0; i < out.size(); ++i)
        if (std::abs(static_cast<int>(out[i])) >= 24 * 256)
          outFirst = std::min(outFirst, i), outLast = i;
      ASSERT_LT(first, last);
      ASSERT_LT(outFirst, outLast);
      EXPECT_NEAR(static_cast<double>(outLast / 2 - outFirst / 2),
                  static_cast<double>(last - first) * 4, 64);
    }
    // The output's last blocks before it slept were silence.
    const size_t quiet = static_cast<size_t>(plat::audio::BlockFrames()) * 4 * 4;
    EXPECT_LT(Loudest(to - quiet, to), 50);
    // Asleep: over two seconds no frame is taken and no other thread wakes.
    uint64_t frames = plat::audio::FramesOut();
    long wakeups = WakeupsOfThreadsBut(before);
    Sleep(2000);
    EXPECT_EQ(plat::audio::FramesOut(), frames);
    EXPECT_EQ(WakeupsOfThreadsBut(before) - wakeups, 0);
  }
}

class Listener : public TMci {
public:
  LRESULT MciNotify(WPARAM code, LPARAM device) override {
    Codes.push_back(code);
    Devices.push_back(device);
    return 1;
  }
  std::vector<WPARAM> Codes;
  std::vector<LPARAM> Devices;
};

// Whether the synthesiser's library is mapped into this process.
bool SynthesiserMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libfluidsynth") != std::string::npos) return true;
  return false;
}

// The game's piece plays from the build's rendering of it, without the synthesiser; the same
// piece with one byte changed (its first track's name, which sounds nothing) has no rendering and
// is synthesised. Both end at the very same frame after they began.
TEST_F(Output, TheSequencerPlaysThePieceToItsEndAndSaysSoExactlyThere) {
  std::ifstream in("zelvo.mid", std::ios::binary);
  std::vector<uint8_t> piece((std::istreambuf_iterator<char>(in)), {});
  const std::string name = "Zelvo";
  auto at = std::search(piece.begin(), piece.end(), name.begin(), name.end());
  ASSERT_NE(at, piece.end());
  at[4] = 'a';
  fs::path drive = fs::temp_directory_path() / ("dm-audio-c-" + std::to_string(::getpid()));
  fs::create_directories(drive);
  std::ofstream(drive / "ZELVO.MID", std::ios::binary)
      .write(reinterpret_cast<const char*>(piece.data()),
             static_cast<std::streamsize>(piece.size()));
  ::setenv("DICEMERE_DRIVE_C", drive.c_str(), 1);

  struct Case {
    const char* Element;
    bool Rendered;
  };
  std::vector<uint64_t> lengths;
  for (Case c : {Case{"zelvo.mid", true}, Case{"C:\\ZELVO.MID", false}}) {
    SCOPED_TRACE(c.Element);
    Listener listener;
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "sequencer";
    open.lpstrElementName = c.Element;
    MCIERROR r = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, &open);
    if (r == MCIERR_CANNOT_LOAD_DRIVER) GTEST_SKIP() << "no General MIDI soundfont installed";
    ASSERT_EQ(r, 0u);
    MCI_PLAY_PARMS play;
    play.dwCallback = listener.GetCallback();
    play.dwFrom = 0;
    size_t start = Bytes();
    ASSERT_EQ(mciSendCommand(open.wDeviceID, MCI_PLAY, MCI_NOTIFY | MCI_FROM, &play), 0u);
    for (int i = 0; i < 30000 && listener.Codes.empty(); ++i) {
      MSG msg;
      while (plat::PeekMessage(msg)) plat::DispatchMessage(msg);
      if (listener.Codes.empty()) Sleep(2);
    }
    ASSERT_EQ(listener.Codes.size(), 1u);
    EXPECT_EQ(listener.Codes[0], MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(listener.Devices[0], static_cast<LPARAM>(open.wDeviceID));
    EXPECT_EQ(SynthesiserMapped(), !c.Rendered);
    // The piece is 36 bars of four beats at 96 a minute: 90 seconds from its first note (struck
    // on the first beat; the output may still have been opening when the play was asked for),
    // and the notification comes with the block where they end, not when the last notes have
    // died away (the synthesiser's player itself calls the piece done seconds later). Both
    // ends are positions in the output, so a busy machine delaying this thread changes nothing.
    size_t size = Bytes();
    size_t first = FirstLoud(start, size, 200);
    ASSERT_LT(first, size) << "no music came out";
    ASSERT_TRUE(plat::audio::Available());
    ASSERT_TRUE(CaptureHoldsTheCount());
    uint64_t onset = first / 4;
    uint64_t end = plat::MciEndOfPieceFrame();
    ASSERT_GT(end, onset);
    // The pass begins with a block of the output, its first note on its first frame: the
    // block the onset falls in is where it began. (The onset itself is not exact: the
    // rendering's coding smears a note's attack a little ahead of it.)
    const uint64_t block = static_cast<uint64_t>(plat::audio::BlockFrames());
    lengths.push_back(end - onset / block * block);
    double seconds = static_cast<double>(end - onset) / 44100.0;
    EXPECT_GE(seconds, 89.9);
    EXPECT_LE(seconds, 90.1);
    EXPECT_GT(Loudest(first, first + 44100 * 4 * 10), 2000); // the music, not a murmur

    // Played again and closed at once: the pending request is reported as aborted.
    ASSERT_EQ(mciSendCommand(open.wDeviceID, MCI_PLAY, MCI_NOTIFY | MCI_FROM, &play), 0u);
    EXPECT_EQ(mciSendCommand(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, nullptr), 0u);
    MSG msg;
    while (plat::PeekMessage(msg)) plat::DispatchMessage(msg);
    ASSERT_EQ(listener.Codes.size(), 2u);
    EXPECT_EQ(listener.Codes[1], MCI_NOTIFY_ABORTED);
  }
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_EQ(lengths[0], lengths[1]);
  ::unsetenv("DICEMERE_DRIVE_C");
  std::error_code ec;
  fs::remove_all(drive, ec);
}

// What lies under a rendering's name is read only when it is a regular file: a FIFO there
// would hold the program's thread when the piece is opened (the first paint). The piece is
// then the synthesiser's, as when there is no rendering.
TEST(Rendering, AFifoUnderItsNameIsNoRendering) {
  const fs::path folder = fs::temp_directory_path() / ("dm-fifo-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  ASSERT_EQ(::mkfifo((folder / "fifo.ogg").c_str(), 0666), 0);
  plat::AddGameFileFolder(folder.string());
  auto found = std::async(std::launch::async, [] {
    return plat::FindRendering("FIFO.MID", std::vector<uint8_t>(100, 1)).has_value();
  });
  bool answered = found.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!answered) ::close(::open((folder / "fifo.ogg").c_str(), O_WRONLY)); // let it go
  EXPECT_TRUE(answered) << "looking for the rendering waited on the FIFO";
  EXPECT_FALSE(found.get());
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// A rendering played at a rate other than its own is resampled as it plays: it sounds all
// through, as long as the piece is at that rate, as loud, and its end is reported in the block
// where it falls at that rate.
TEST(Rendering, AtAnotherRateItSoundsToItsEndAndEndsInThatBlock) {
  std::ifstream in("zelvo.mid", std::ios::binary);
  std::vector<uint8_t> midi((std::istreambuf_iterator<char>(in)), {});
  auto rendering = plat::FindRendering("zelvo.mid", midi);
  ASSERT_TRUE(rendering);
  constexpr int Block = 4096;
  struct Played {
    uint64_t EndBlock = 0;    // the block whose Render reported the end
    uint64_t Frames = 0;      // frames up to the end of that block
    double Loudness = 0;      // RMS over the whole piece
    uint64_t QuietBlocks = 0; // blocks before the end without any sound
  };
  auto play = [&](int rate) {
    plat::RenderedPiece piece(*rendering, rate);
    EXPECT_TRUE(piece.Start());
    std::vector<int16_t> block(Block * 2);
    Played p;
    double sum = 0;
    for (uint64_t b = 0; b < 100000; ++b) {
      bool ended = piece.Render(block.data(), Block);
      int peak = 0;
      for (int16_t x : block) {
        sum += static_cast<double>(x) * x;
        peak = std::max(peak, std::abs(static_cast<int>(x)));
      }
      // The last bar's notes die away before the end is counted: only the body is asked to sound.
      if (peak < 50 && b * Block < static_cast<uint64_t>(rate) * 85) ++p.QuietBlocks;
      if (ended) {
        p.EndBlock = b;
        p.Frames = (b + 1) * Block;
        p.Loudness = std::sqrt(sum / static_cast<double>(p.Frames * 2));
        break;
      }
    }
    return p;
  };
  const Played own = play(rendering->Rate);
  ASSERT_GT(own.EndBlock, 0u);
  for (int rate : {48000, 32000, 22050}) {
    SCOPED_TRACE(rate);
    const Played other = play(rate);
    const uint64_t end = (rendering->EndFrame * static_cast<uint64_t>(rate) +
                          static_cast<uint64_t>(rendering->Rate) / 2) /
                         static_cast<uint64_t>(rendering->Rate);
    EXPECT_EQ(other.EndBlock, end / Block);
    EXPECT_EQ(other.QuietBlocks, 0u);
    EXPECT_NEAR(other.Loudness, own.Loudness, own.Loudness * 0.05);
  }
  EXPECT_EQ(own.QuietBlocks, 0u);
}

// A device that goes away while the output is open (here the reader of the output's FIFO, gone
// after the first block): the program lives on, and so does the output, unheard, at the pace it
// had, so that a looping effect is still stopped and the output still goes to sleep after it.
TEST(LostOutput, TheOutputGoesOnUnheardAtItsPace) {
  if (plat::audio::FramesOut() > 0)
    GTEST_SKIP() << "another test of this process opened the output";
  const fs::path fifo =
      fs::temp_directory_path() / ("dm-lost-" + std::to_string(::getpid()) + ".raw");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::setenv("DICEMERE_AUDIO", "1", 1);
  ::setenv("DICEMERE_AUDIO_OUTPUT", ("file:" + fifo.string()).c_str(), 1);
  ::setenv("DICEMERE_AUDIO_BLOCK_MS", "10", 1);
  plat::InstallHeadlessBackend(0);
  std::ifstream in("pen.wav", std::ios::binary);
  std::vector<uint8_t> pen((std::istreambuf_iterator<char>(in)), {});
  plat::SoundBufferExtent extent = plat::SetSoundBufferExtent(pen.data(), pen.size());
  ASSERT_TRUE(sndPlaySound(pen.data(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_LOOP));
  // The first block comes; then the reader goes, and the next writes fail.
  std::vector<uint8_t> buf(4096 * 4);
  for (int i = 0; i < 1000 && ::read(reader, buf.data(), buf.size()) <= 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::close(reader);
  const auto start = std::chrono::steady_clock::now();
  const uint64_t from = plat::audio::FramesOut();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const uint64_t blocks = (plat::audio::FramesOut() - from) / 4096;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Still counted, at ten milliseconds a block (not as fast as it can go, not stopped).
  EXPECT_GE(blocks, 20u);
  EXPECT_LE(static_cast<double>(blocks), ms / 10 + 2);
  EXPECT_TRUE(plat::audio::EffectPlaying());
  sndPlaySound(nullptr, 0);
  uint64_t before = 0;
  for (int i = 0; i < 100 && plat::audio::FramesOut() != before; ++i) {
    before = plat::audio::FramesOut();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_EQ(plat::audio::FramesOut(), before) << "the output never went to sleep";
  std::error_code ec;
  fs::remove(fifo, ec);
}

// The same output through ALSA, into its file plugin (which writes what the device is given and
// takes it as fast as it comes): the device is set up and written to as a card is, and every
// frame counted while an effect plays and the quiet after it reaches it once, at each opening
// after a sleep, where the rate must be the first opening's.
TEST(AlsaOutput, EveryFrameCountedReachesTheDeviceAtEachOpening) {
  if (plat::audio::FramesOut() > 0)
    GTEST_SKIP() << "another test of this process opened the output";
  const fs::path raw =
      fs::temp_directory_path() / ("dm-alsa-" + std::to_string(::getpid()) + ".raw");
  ::setenv("DICEMERE_AUDIO", "1", 1);
  ::setenv("DICEMERE_AUDIO_OUTPUT", ("alsa:file:FILE=" + raw.string() + ",FORMAT=raw").c_str(), 1);
  plat::InstallHeadlessBackend(0);
  std::ifstream in("pen.wav", std::ios::binary);
  std::vector<uint8_t> pen((std::istreambuf_iterator<char>(in)), {});
  plat::SoundBufferExtent extent = plat::SetSoundBufferExtent(pen.data(), pen.size());
  // Asleep once no frame has been counted for a quarter of a second.
  auto rest = [] {
    uint64_t before = plat::audio::FramesOut();
    for (int i = 0; i < 240; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      uint64_t now = plat::audio::FramesOut();
      if (now == before) return;
      before = now;
    }
  };
  // Opened, and asleep after its quiet: each effect below opens the device afresh.
  ASSERT_TRUE(plat::audio::Available());
  EXPECT_EQ(plat::audio::Frequency(), 44100);
  rest();
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    const uint64_t from = plat::audio::FramesOut();
    ASSERT_TRUE(sndPlaySound(pen.data(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY));
    rest();
    // The plugin's file starts afresh at each opening.
    std::ifstream out(raw, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(out)), {});
    EXPECT_EQ(bytes.size(), (plat::audio::FramesOut() - from) * 4);
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      peak = std::max(
          peak, std::abs(static_cast<int>(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8))));
    EXPECT_GT(peak, 4000);
  }
  std::error_code ec;
  fs::remove(raw, ec);
}

} // namespace
