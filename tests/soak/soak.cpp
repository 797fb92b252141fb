// dm-soak: plays many games in-process on the headless backend with random seats, names and
// input, checks the game's rules after every message and the top-ten file after every game,
// and prints what it did.
//
//   dm-soak [--games N] [--seed S] [--jobs J] [--max-steps N] [--dist DIR] [--failures DIR]
//
// Each session (a program run: the window created, played in, then dropped or quit) is fixed by
// its own seed, and its input is kept as a dm-replay script; a session that breaks a rule or
// leaves a game unfinished writes that script into the failures folder.
#include "core/invariants.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/headless_entry.h"
#include "platform/files/byte_order.h"
#include "platform/files/dosfile.h"
#include "records/topten.h"
#include "core/yacht_window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifndef DM_DIST_DIR
#define DM_DIST_DIR "."
#endif

namespace fs = std::filesystem;

namespace {

// What a worker counted; the parent adds them up.
struct Figures {
  long Games = 0;      // games started
  long Ended = 0;      // played to their last score
  long Restarted = 0;  // cut short by a new game, "Play again" or the end of the program
  long Unfinished = 0; // still going after the step cap
  long Sessions = 0;
  long Quits = 0;    // sessions the player ended through Quit or Close
  long Steps = 0;    // inputs sent
  long Messages = 0; // messages dispatched
  long Boxes = 0;
  long Dialogs = 0;
  long FileChecks = 0;
  long BadFiles = 0;
  long Violations = 0;
  long BadEnds = 0;   // a game that ended with an open category or a wrong total
  long Modes[5] = {}; // finished games by game mode
};

struct Options {
  long Games = 10000;
  uint64_t Seed = 1;
  int Jobs = 1;
  long MaxSteps = 6000;
  fs::path Dist = DM_DIST_DIR;
  fs::path Failures = ".";
};

uint64_t Mix(uint64_t x) { // splitmix64: independent session seeds from one base
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The headless backend with a random player behind its boxes and dialogs. Every answer is
// given as the script line dm-replay would read, and written into the session's script.
class SoakBackend : public plat::HeadlessBackend {
public:
  SoakBackend(int64_t seconds, std::mt19937_64& rng, std::string& script, Figures& f)
      : HeadlessBackend(seconds), Rng(rng), Script(script), F(f) {}

  int MessageBox(plat::Window* owner, const std::string& text, const std::string& caption,
                 UINT type) override {
    ++F.Boxes;
    // Reports are told apart by their caption; the fixed messages by their text as well.
    bool report = caption == "Game Over" || caption == "High Scorers" || caption == "About" ||
                  caption.empty() || text.find('\t') != std::string::npos;
    std::string first = text.substr(0, text.find('\n'));
    ++BoxTexts[report && !caption.empty()             ? caption
               : caption.empty() && first.size() < 40 ? "(no caption): " + first
               : report                               ? "(no caption)"
                                                      : caption + ": " + first];
    const char* answer = "ok";
    if ((type & MB_TYPEMASK) == MB_YESNO) {
      // The quit question is mostly declined, so that sessions are long.
      answer = Chance(caption == "Quit" ? 0.03 : 0.5) ? "yes" : "no";
    } else {
      static const char* const any[] = {"ok", "cancel", "yes", "no"};
      answer = Chance(0.8) ? "ok" : any[Pick(4)];
    }
    Line(std::string("answer ") + answer);
    return HeadlessBackend::MessageBox(owner, text, caption, type);
  }

  void RunDialog(plat::Window* owner, plat::DialogModel& dialog) override {
    ++F.Dialogs;
    bool edit = false;
    for (const auto& c : dialog.Controls()) edit |= c.Kind == plat::ControlKind::Edit;
    if (Chance(0.06)) {
      Line("dialog cancel");
    } else if (!edit) {
      // Mostly a seating that can be played, now and then a disabled button (a button the
      // dialog does not have is a malformed line).
      int id = dialog.Template().Id == 108 ? 101 + Pick(5) : 101;
      if (Chance(0.05)) {
        std::vector<int> buttons;
        for (const auto& c : dialog.Controls())
          if (c.Kind == plat::ControlKind::AutoRadioButton) buttons.push_back(c.Id);
        if (!buttons.empty()) id = buttons[Pick(static_cast<int>(buttons.size()))];
      }
      Line("dialog ok " + std::to_string(id));
    } else {
      std::string name = RandomName();
      if (name.empty()) {
        // The script cannot type an empty name; the dialog gets one all the same.
        Script += "dialog ok # (an empty name)\n";
        QueueDialog({IDOK, std::string()});
      } else {
        Line("dialog ok " + name);
      }
    }
    HeadlessBackend::RunDialog(owner, dialog);
  }

  // Runs a script line and keeps it.
  void Line(const std::string& line) {
    Script += line;
    Script += '\n';
    if (!RunLine(line)) {
      std::fprintf(stderr, "dm-soak: bad line %s: %s\n", line.c_str(),
                   ScriptError() ? ScriptError()->c_str() : "?");
      std::abort();
    }
  }

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(Rng) < p; }
  int Pick(int n) { return static_cast<int>(Rng() % static_cast<uint64_t>(n)); }

  std::string RandomName() {
    switch (Pick(6)) {
    case 0: return "";
    case 1: return "Eightchr";          // fills the field to its zero
    case 2: return "Longer than eight"; // cut by the box's limit
    default: {
      static const char letters[] =
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-'!";
      int n = 1 + Pick(8);
      std::string s;
      for (int i = 0; i < n; ++i) s += letters[Pick(sizeof letters - 1)];
      if (s[0] == ' ') s[0] = 'x'; // the script reader drops one leading space
      return s;
    }
    }
  }

  std::map<std::string, long> BoxTexts;

private:
  std::mt19937_64& Rng;
  std::string& Script;
  Figures& F;
};

class Worker {
public:
  Worker(const Options& o, int index, long games) : O(o), Index(index), Target(games) {}

  int Run() {
    Drive = fs::temp_directory_path() /
            ("dm-soak-" + std::to_string(::getpid()) + "-" + std::to_string(Index));
    fs::remove_all(Drive);
    fs::create_directories(Drive);
    plat::SetDriveCRoot(Drive);
    plat::SetAfterDispatchHook([this](const MSG&) { AfterMessage(); });
    for (uint64_t n = 0; F.Games < Target; ++n)
      RunSession(Mix(O.Seed * 1000003u + static_cast<uint64_t>(Index) * 7919u + n));
    plat::SetAfterDispatchHook(nullptr);
    std::error_code ec;
    fs::remove_all(Drive, ec);
    return 0;
  }

  Figures F;
  std::map<std::string, long> BoxTexts;

private:
  void AfterMessage() {
    ++F.Messages;
    if (!W || plat::DispatchDepth() != 0 || Broken) return;
    std::string broken = CheckInvariants(*W);
    if (broken.empty()) return;
    ++F.Violations;
    Broken = true;
    Finding("rule broken: " + broken);
  }

  void Finding(const std::string& what) {
    fs::path file = O.Failures / ("soak-" + std::to_string(SessionSeed) + ".script");
    std::ofstream(file) << "#! --seed " << StartSeconds << "\n" << Script;
    std::fprintf(stderr, "dm-soak: %s (session %llu, step %ld; script %s)\n", what.c_str(),
                 static_cast<unsigned long long>(SessionSeed), SessionSteps, file.c_str());
  }

  void Pump() {
    MSG msg;
    while (plat::PeekMessage(msg)) plat::DispatchMessage(msg);
  }

  bool Alive() const { return W && IsWindow(W->GetHandle()) && !plat::QuitRequested(); }

  void RunSession(uint64_t seed) {
    SessionSeed = seed;
    SessionSteps = 0;
    Broken = false;
    Script.clear();
    std::mt19937_64 rng(seed);
    StartSeconds = static_cast<int64_t>(rng() % 2000000000u);
    ++F.Sessions;

    plat::ResetMessageQueue();
    auto owned = std::make_unique<SoakBackend>(StartSeconds, rng, Script, F);
    SoakBackend* b = owned.get();
    plat::SetBackend(std::move(owned));
    plat::SetRecorder([](const std::string&) {});
    RegisterGameResources();
    auto app = std::make_unique<TYachtApp>();
    app->InitMainWindow();
    W = static_cast<TYachtWindow*>(app->GetMainWindow());
    CheckFileAgainstTable("at start");
    W->Create();
    Pump();

    // A session plays a few games, then the program is left (dropped or quit).
    long gamesHere = 1 + b->Pick(12);
    long startedHere = 0;
    bool inGame = false;
    long gameSteps = 0;
    while (Alive() && F.Games < Target) {
      if (!inGame) {
        if (startedHere >= gamesHere) break;
        if (StartGame(*b)) {
          inGame = true;
          gameSteps = 0;
          ++startedHere;
        }
        continue;
      }
      bool restart = false;
      Step(*b, restart);
      ++gameSteps;
      if (!Alive()) {
        ++F.Restarted;
        inGame = false;
        break;
      }
      if (restart) {
        ++F.Restarted;
        if (W->GameInProgress) {
          ++F.Games;
          ++startedHere;
          gameSteps = 0;
        } else {
          inGame = false;
        }
        continue;
      }
      if (!W->GameInProgress) {
        GameEnded();
        inGame = false;
        continue;
      }
      if (gameSteps >= O.MaxSteps) {
        ++F.Unfinished;
        Finding("a game did not end within " + std::to_string(O.MaxSteps) + " inputs");
        inGame = false;
        break;
      }
    }
    if (inGame) ++F.Restarted;
    for (auto& [text, n] : b->BoxTexts) BoxTexts[text] += n;
    W = nullptr;
    app.reset();
    plat::ResetMessageQueue();
    plat::SetRecorder(nullptr);
  }

  // Starts a game through the menu, as a player would (with random dialog endings).
  bool StartGame(SoakBackend& b) {
    if (b.Chance(0.1)) { // something before the game: a click answered with a box, a report ...
      bool restart = false;
      Step(b, restart);
      return false;
    }
    bool again = W->GameSetUp && b.Chance(0.3);
    Send(b, again ? "menu 102" : "menu 101");
    if (!Alive() || !W->GameInProgress) return false;
    ++F.Games;
    return true;
  }

  void Send(SoakBackend& b, const std::string& line) {
    ++F.Steps;
    ++SessionSteps;
    b.Line(line);
    Pump();
  }

  // One random input of a player in the middle of a game. Sets restart when it started another
  // game.
  void Step(SoakBackend& b, bool& restart) {
    auto click = [&](int x, int y) {
      Send(b, "click " + std::to_string(x) + " " + std::to_string(y));
    };
    int r = b.Pick(1000);
    if (r < 260) { // the cup
      click(30 + b.Pick(101), 274 + b.Pick(151));
    } else if (r < 470) { // a die on the table, or where one lay
      const Die& d = W->Dice[1 + b.Pick(NumDice)];
      int place = d.Place >= 1 && d.Place <= NumPlaces ? d.Place : 1 + b.Pick(NumPlaces);
      click(PlaceCorners[place][0] + b.Pick(51), PlaceCorners[place][1] + b.Pick(51));
    } else if (r < 720) { // a row of the sheet, mostly an open one
      int c = 1 + b.Pick(NumCategories);
      if (b.Chance(0.7) && W->CurrentPlayer >= 0 && W->CurrentPlayer < NumSeats) {
        std::vector<int> open;
        for (int k = 1; k <= NumCategories; ++k)
          if (W->ScoreSheets[W->CurrentPlayer].Scores[k] == -1) open.push_back(k);
        if (!open.empty()) c = open[b.Pick(static_cast<int>(open.size()))];
      }
      click(335 + b.Pick(286), RowTop(c) + b.Pick(20));
    } else if (r < 790) { // anywhere, now and then far outside
      if (b.Chance(0.05))
        click(b.Pick(65536) - 32768, b.Pick(65536) - 32768);
      else
        click(b.Pick(700) - 30, b.Pick(540) - 30);
    } else if (r < 870) {
      Send(b, "move " + std::to_string(b.Pick(660) - 10) + " " + std::to_string(b.Pick(500) - 10));
    } else if (r < 895) {
      static const char* const words[] = {"roll5", "r", "o", "l", "5", "xyz", "Roll5", "rol"};
      std::string k = words[b.Pick(8)];
      if (b.Chance(0.3)) k = std::string(1, static_cast<char>(33 + b.Pick(94)));
      if (k == "#") k = "%";
      Send(b, "keys " + k);
    } else if (r < 950) { // the corrections
      Send(b, b.Chance(0.5) ? "menu 106" : "menu 107");
    } else if (r < 985) {
      static const UINT commands[] = {132, 133, 4, 5, 103, 104, 134, 127};
      Send(b, "menu " + std::to_string(commands[b.Pick(8)]));
    } else if (r < 992) {
      static const char* const other[] = {"paint", "notify", "wait 2000", "menu 999", "menu 0"};
      Send(b, other[b.Pick(5)]);
    } else if (r < 997) {
      Send(b, b.Chance(0.5) ? "menu 126" : "close");
      if (!Alive()) ++F.Quits;
    } else if (b.Chance(0.08)) { // a new game in the middle of this one
      bool wasOn = W->GameInProgress;
      Send(b, b.Chance(0.5) ? "menu 101" : "menu 102");
      restart = wasOn || W->GameInProgress;
    }
  }

  void GameEnded() {
    ++F.Ended;
    if (W->GameMode >= 0 && W->GameMode <= 4) ++F.Modes[W->GameMode];
    std::vector<int> seats;
    if (W->GameMode == 0) seats = {1, 0};
    for (int s = 1; s <= W->GameMode; ++s) seats.push_back(s);
    for (int s : seats) {
      int sum = 0;
      for (int c = 1; c <= NumCategories; ++c) {
        int v = W->ScoreSheets[s].Scores[c];
        if (v < 0) {
          ++F.BadEnds;
          Finding("a game ended with an open category");
          return;
        }
        sum += v;
      }
      if (sum != W->ScoreSheets[s].Total || sum > 288) {
        ++F.BadEnds;
        Finding("a game ended with a wrong total");
        return;
      }
    }
    CheckFileAgainstTable("after a game");
  }

  // The top-ten file must be a whole 121-byte image of the table the game holds, its entries in
  // order of score, every name ending inside its field.
  void CheckFileAgainstTable(const char* when) {
    ++F.FileChecks;
    auto host = plat::MapDosPath(W->ScoreFilePath);
    std::string why;
    std::vector<uint8_t> bytes;
    if (!host) {
      why = "no host path";
    } else {
      std::ifstream in(*host, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
      if (bytes.size() != records::TopScoreFileBytes) why = "size " + std::to_string(bytes.size());
    }
    if (why.empty()) {
      records::TopScoreImage image = records::SerialiseTopScores(W->TopScoreTable);
      if (std::memcmp(image.data(), bytes.data(), image.size()) != 0)
        why = "differs from the table";
      if (std::memcmp(bytes.data(), records::TopScoreTag, 8) != 0) why = "lost its tag";
      int16_t last = 32767;
      for (int e = 1; e <= 10 && why.empty(); ++e) {
        const uint8_t* rec = bytes.data() + e * records::TopScoreRecordBytes;
        if (std::memchr(rec, 0, NameSize) == nullptr) why = "a name without its end";
        int16_t score = static_cast<int16_t>(plat::Le16(rec + 9));
        if (score > last || score < 0 || score > 288) why = "entries out of order";
        last = score;
      }
    }
    if (!why.empty()) {
      ++F.BadFiles;
      Finding(std::string("the top-ten file ") + when + ": " + why);
    }
  }

  const Options& O;
  int Index;
  long Target;
  fs::path Drive;
  TYachtWindow* W = nullptr;
  uint64_t SessionSeed = 0;
  int64_t StartSeconds = 0;
  long SessionSteps = 0;
  bool Broken = false;
  std::string Script;
};

void Add(Figures& to, const Figures& f) {
  to.Games += f.Games;
  to.Ended += f.Ended;
  to.Restarted += f.Restarted;
  to.Unfinished += f.Unfinished;
  to.Sessions += f.Sessions;
  to.Quits += f.Quits;
  to.Steps += f.Steps;
  to.Messages += f.Messages;
  to.Boxes += f.Boxes;
  to.Dialogs += f.Dialogs;
  to.FileChecks += f.FileChecks;
  to.BadFiles += f.BadFiles;
  to.Violations += f.Violations;
  to.BadEnds += f.BadEnds;
  for (int m = 0; m < 5; ++m) to.Modes[m] += f.Modes[m];
}

int Usage() {
  std::cerr << "usage: dm-soak [--games N] [--seed S] [--jobs J] [--max-steps N] [--dist DIR]\n"
               "               [--failures DIR]\n";
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) return Usage();
    ++i;
    char* end = nullptr;
    if (a == "--games")
      o.Games = std::strtol(v, &end, 10);
    else if (a == "--seed")
      o.Seed = std::strtoull(v, &end, 10);
    else if (a == "--jobs")
      o.Jobs = static_cast<int>(std::strtol(v, &end, 10));
    else if (a == "--max-steps")
      o.MaxSteps = std::strtol(v, &end, 10);
    else if (a == "--dist")
      o.Dist = v;
    else if (a == "--failures")
      o.Failures = v;
    else
      return Usage();
    if (end && *end) return Usage();
  }
  if (o.Games < 1 || o.Jobs < 1 || o.MaxSteps < 1) return Usage();
  o.Jobs = static_cast<int>(std::min<long>(o.Jobs, o.Games));
  o.Failures = fs::absolute(o.Failures);
  fs::create_directories(o.Failures);
  // The game reads its sound, music and help files by bare name, as from its own folder.
  std::error_code ec;
  fs::current_path(o.Dist, ec);
  if (ec) {
    std::cerr << "dm-soak: cannot enter " << o.Dist << "\n";
    return 2;
  }

  auto started = std::chrono::steady_clock::now();
  Figures total;
  std::map<std::string, long> boxes;
  bool workerFailed = false;
  if (o.Jobs == 1) {
    Worker w(o, 0, o.Games);
    w.Run();
    total = w.F;
    boxes = w.BoxTexts;
  } else {
    // Workers are processes: the platform holds one application, one queue and one backend.
    std::vector<std::pair<pid_t, int>> children;
    for (int j = 0; j < o.Jobs; ++j) {
      int fds[2];
      if (::pipe(fds) != 0) return 2;
      std::fflush(nullptr);
      pid_t pid = ::fork();
      if (pid == 0) {
        ::close(fds[0]);
        long share = o.Games / o.Jobs + (j < o.Games % o.Jobs ? 1 : 0);
        Worker w(o, j, share);
        w.Run();
        std::ostringstream out;
        out.write(reinterpret_cast<const char*>(&w.F), sizeof w.F);
        for (auto& [text, n] : w.BoxTexts) out << n << '\t' << text << '\n';
        std::string s = out.str();
        for (size_t at = 0; at < s.size();) {
          ssize_t n = ::write(fds[1], s.data() + at, s.size() - at);
          if (n <= 0) break;
          at += static_cast<size_t>(n);
        }
        ::close(fds[1]);
        std::exit(0); // through exit, so that a leak checker looks at the worker too
      }
      ::close(fds[1]);
      children.emplace_back(pid, fds[0]);
    }
    for (auto [pid, fd] : children) {
      std::string s;
      char buf[4096];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
      ::close(fd);
      int status = 0;
      ::waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || s.size() < sizeof(Figures)) {
        std::fprintf(stderr, "dm-soak: worker %d failed (status %d)\n", static_cast<int>(pid),
                     status);
        workerFailed = true;
        continue;
      }
      Figures f;
      std::memcpy(&f, s.data(), sizeof f);
      Add(total, f);
      std::istringstream rest(s.substr(sizeof f));
      for (std::string line; std::getline(rest, line);) {
        auto tab = line.find('\t');
        if (tab != std::string::npos) boxes[line.substr(tab + 1)] += std::atol(line.c_str());
      }
    }
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("games %ld: ended %ld, cut short %ld, unfinished %ld\n", total.Games, total.Ended,
              total.Restarted, total.Unfinished);
  std::printf("finished by mode: vs computer %ld, one %ld, two %ld, three %ld, four %ld\n",
              total.Modes[0], total.Modes[1], total.Modes[2], total.Modes[3], total.Modes[4]);
  std::printf("sessions %ld (quit by the player %ld), inputs %ld, messages %ld, boxes %ld, "
              "dialogs %ld\n",
              total.Sessions, total.Quits, total.Steps, total.Messages, total.Boxes, total.Dialogs);
  std::printf("top-ten file checks %ld, bad %ld; bad game ends %ld; rule violations %ld\n",
              total.FileChecks, total.BadFiles, total.BadEnds, total.Violations);
  std::printf("boxes seen:\n");
  for (auto& [text, n] : boxes) std::printf("  %8ld  %s\n", n, text.c_str());
  std::printf("time %.1f s with %d job%s\n", seconds, o.Jobs, o.Jobs == 1 ? "" : "s");
  bool ok = !workerFailed && total.Unfinished == 0 && total.BadFiles == 0 && total.BadEnds == 0 &&
            total.Violations == 0 && total.Games >= o.Games;
  std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
  return ok ? 0 : 1;
}
