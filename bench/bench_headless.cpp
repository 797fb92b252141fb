// In-process figures on the headless backend: the cost of one full paint of a board in play,
// against one copy of its framebuffer measured in the same run, and whole games against the
// computer per second with a scripted player on the virtual clock.
#include "platform/backends/headless/headless.h"
#include "platform/backends/headless_entry.h"
#include "platform/files/dosfile.h"
#include "platform/gdi/gdi.h"
#include "platform/win/window.h"
#include "core/yacht_window.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The player sits in seat 1 against the computer and fills the sheet from the top with the
// first roll of each turn; each cup click after that hands over to the computer, which plays
// its whole turn, or hands back and rolls. Lines without a wait between them happen at one
// moment, so the click that hands back waits until the computer's turn is over.
std::string GameScript(int turns) {
  std::string s = "menu 101\ndialog ok\ndialog ok 102\ndialog ok Anna\nclick 80 350\n";
  for (int k = 0; k < turns; ++k) {
    s += "click 400 " + std::to_string(80 + 24 * k) + "\n";
    s += "click 80 350\n";                              // the computer's turn
    if (k + 1 < turns) s += "wait 500\nclick 80 350\n"; // back to the player, who rolls
  }
  return s;
}

// One program run on the headless backend: the window is created and the script played; the
// window stays until the session ends.
class Session {
public:
  Session(long seed, const std::string& script) : In(script) {
    plat::ResetMessageQueue();
    plat::HeadlessBackend& b = plat::InstallHeadlessBackend(seed);
    b.SetScript(&In);
    plat::SetRecorder([](const std::string&) {});
    RegisterGameResources();
    App = std::make_unique<TYachtApp>();
    App->Run();
  }
  ~Session() {
    App.reset();
    plat::ResetMessageQueue();
    plat::SetRecorder(nullptr);
  }
  TYachtWindow& Window() { return *static_cast<TYachtWindow*>(App->GetMainWindow()); }

private:
  std::istringstream In;
  std::unique_ptr<TYachtApp> App;
};

// The top-ten file goes to a folder of this run, not the user's.
void UseScratchDriveC() {
  struct Scratch {
    fs::path Root = fs::temp_directory_path() / ("dm-bench-" + std::to_string(getpid()));
    Scratch() { fs::create_directories(Root); }
    ~Scratch() {
      std::error_code ignored;
      fs::remove_all(Root, ignored);
    }
  };
  static const Scratch scratch;
  plat::SetDriveCRoot(scratch.Root.string());
}

void BM_PaintVsCopy(benchmark::State& state) {
  UseScratchDriveC();
  // Three turns in: dice on the table, scores and totals on the sheet.
  std::string script = GameScript(12);
  script = script.substr(0, script.find("click 400 152"));
  Session session(3, script);
  TYachtWindow& w = session.Window();
  HWND h = w.GetHandle();
  const std::vector<uint32_t>& pixels = h->Client.Pixels;
  std::vector<uint32_t> copy(pixels.size());
  using Clock = std::chrono::steady_clock;
  double paintNs = 0, copyNs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    auto t1 = Clock::now();
    std::memcpy(copy.data(), pixels.data(), pixels.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    paintNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    copyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["paint_ms"] = paintNs / n / 1e6;
  state.counters["copy_ms"] = copyNs / n / 1e6;
  state.counters["ratio"] = paintNs / copyNs;
  state.counters["fb_bytes"] = static_cast<double>(pixels.size() * sizeof(uint32_t));
}
BENCHMARK(BM_PaintVsCopy)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_WholeGame(benchmark::State& state) {
  UseScratchDriveC();
  const std::string script = GameScript(12);
  long seed = 1;
  long ended = 0;
  for (auto _ : state) {
    Session session(seed++, script);
    const TYachtWindow& w = session.Window();
    bool full = !w.GameInProgress;
    for (int seat = 0; seat <= 1; ++seat)
      for (int c = 1; c <= 12; ++c) full = full && w.ScoreSheets[seat].Scores[c] >= 0;
    ended += full;
  }
  state.counters["games_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ended"] = static_cast<double>(ended) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
