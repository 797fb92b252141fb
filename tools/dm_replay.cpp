// dm-replay: runs the real game (or the installer) on the headless backend from a script and
// prints one JSON line per observable effect.
//
//   dm-replay [--seed N] [--shots DIR] [--drive-c DIR] [--palette-display] [--computer-trace]
//             [--coach] [--coach-shot FILE] [--check-invariants] [--frames] [--installer]
//             [SCRIPT]
//
// --coach prints each decision judged against best play; --coach-shot FILE also writes the
// coach's window as it is at the end as a PNG picture (in the --shots folder when relative).
//
// Script lines (# starts a comment): click X Y, move X Y, menu N, keys TEXT, paint, close,
// notify, wait MS, answer ok|yes|no|cancel|escape, answer key LETTER, dialog ok [VALUE],
// dialog cancel, dump, shot FILE.
// Instead of X Y, click and move take a named target of the board: cup, die N (1 to 5, where
// that die lies now), row NAME (a category as the sheet names it: row Choice, row Full House).
#include "coach/window/coach_window.h"
#include "computer/trace.h"
#include "core/decisions.h"
#include "core/invariants.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/headless_entry.h"
#include "platform/gdi/png.h"
#include "core/yacht_window.h"
#include "platform/win/fatal.h"
#include "tools/coach_json.h"
#include "tools/replay_json.h"

#ifdef DM_HAVE_INSTALLER
#include "installer/install_main.h"
#endif

#include <cerrno>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <strings.h>
#include <string>

namespace {

// The middle of a named part of the board, from the game's own layout and the dice's places.
std::optional<POINT> BoardTarget(const TYachtWindow* w, const std::string& name, std::string& why) {
  std::istringstream in(name);
  std::string what;
  in >> what;
  std::string rest;
  std::getline(in >> std::ws, rest);
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  if (what == "cup" && rest.empty())
    return POINT{(CupArea.Left + CupArea.Right) / 2, (CupArea.Top + CupArea.Bottom) / 2};
  if (what == "die") {
    char* end = nullptr;
    const long n = std::strtol(rest.c_str(), &end, 10);
    if (rest.empty() || *end || n < 1 || n > NumDice) {
      why = "expected die 1 to 5";
      return std::nullopt;
    }
    const TablePlace& p = w->TablePlaces[w->Dice[n].Place];
    return POINT{p.X + DieSize / 2, p.Y + DieSize / 2};
  }
  if (what == "row") {
    for (int c = 1; c <= NumCategories; ++c) {
      // The label's name: its text before the rule of underscores.
      std::string label(SheetLabels[c].Text, SheetLabels[c].Length);
      label = label.substr(0, label.find('_'));
      while (!label.empty() && label.back() == ' ') label.pop_back();
      if (strcasecmp(rest.c_str(), label.c_str()) == 0)
        return POINT{(ScoreColumnLeft + ScoreColumnRight) / 2, RowTop(c) + RowHeight / 2};
    }
    why = "no category named \"" + rest + "\"";
    return std::nullopt;
  }
  why = "expected two coordinates or cup, die N, row NAME";
  return std::nullopt;
}

// The exit status of a run stopped by a broken game rule (a malformed script gives 2).
constexpr int InvariantBrokenStatus = 3;

int Usage() {
  std::cerr
      << "usage: dm-replay [--seed N] [--shots DIR] [--drive-c DIR] [--palette-display]\n"
         "                 [--computer-trace] [--coach] [--coach-shot FILE] [--check-invariants]\n"
         "                 [--frames] [--installer] [SCRIPT]\n";
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  long seed = 1;
  std::string shots, script, driveC, coachShot;
  bool installer = false, paletteDisplay = false, checkInvariants = false, computerTrace = false,
       coachOn = false, frames = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--seed") {
      const char* v = value();
      char* end = nullptr;
      errno = 0;
      if (!v || !*v || (seed = std::strtol(v, &end, 10), *end) || errno == ERANGE || seed < 0)
        return Usage();
    } else if (a == "--shots") {
      const char* v = value();
      if (!v) return Usage();
      shots = v;
    } else if (a == "--drive-c") {
      const char* v = value();
      if (!v) return Usage();
      driveC = v;
    } else if (a == "--computer-trace") {
      computerTrace = true;
    } else if (a == "--coach") {
      coachOn = true;
    } else if (a == "--coach-shot") {
      const char* v = value();
      if (!v) return Usage();
      coachShot = v;
      coachOn = true;
    } else if (a == "--check-invariants") {
      checkInvariants = true;
    } else if (a == "--frames") {
      frames = true;
    } else if (a == "--installer") {
      installer = true;
    } else if (a == "--palette-display") {
      paletteDisplay = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return Usage();
    } else if (script.empty()) {
      script = a;
    } else {
      return Usage();
    }
  }

  std::ifstream file;
  std::istream* in = &std::cin;
  if (!script.empty() && script != "-") {
    file.open(script);
    if (!file) {
      std::cerr << "dm-replay: cannot open " << script << "\n";
      return 2;
    }
    in = &file;
  }
  if (!driveC.empty()) plat::SetDriveCRoot(driveC);
  plat::SetDisplayStaticColours(paletteDisplay ? 20 : -1);

  // The start-up seed is the low 16 bits of the clock's seconds: start the clock at N.
  plat::HeadlessBackend& backend = plat::InstallHeadlessBackend(seed);
  backend.SetScript(in);
  backend.ShotDirectory = shots;
  backend.RecordPauses = frames;
  // A dialog the script cannot answer ends the run at once: cancelling it would go on with
  // whatever the program does then, which is not what the script says.
  backend.SetScriptEnd([&backend] {
    std::fflush(stdout);
    std::cerr << "dm-replay: " << backend.ScriptError().value_or("") << "\n";
    std::cerr.flush();
    std::_Exit(2);
  });
  plat::SetRecorder([](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  });
  if (computerTrace)
    computer::SetDecisionObserver(
        [](const computer::DecisionNote& note) { plat::Record(ComputerTraceJson(note)); });
  // The coach judges every seat's decisions as they are taken, in its window as on the
  // desktop; the game runs the same without.
  coach::Coach coach;

  int status = 0;
  try {
    if (installer) {
#ifdef DM_HAVE_INSTALLER
      status = InstallerMain();
#else
      std::cerr << "dm-replay: this build has no installer\n";
      return 2;
#endif
    } else {
      RegisterGameResources();
      TYachtApp app;
      if (coachOn)
        coach.Start([](const coach::Judged& judged) { plat::Record(CoachJson(judged)); });
      backend.SetTargetResolver([&app](const std::string& name, std::string& why) {
        auto* w = dynamic_cast<TYachtWindow*>(app.GetMainWindow());
        return w ? BoardTarget(w, name, why) : std::nullopt;
      });
      backend.SetDumpHandler([&app]() {
        auto* w = dynamic_cast<TYachtWindow*>(app.GetMainWindow());
        return plat::DumpJson(w ? StateJson(*w) : plat::Json{{"state", nullptr}});
      });
      if (checkInvariants) {
        // After every message of the outer loop: a box or dialog dispatches inside the handler
        // that opened it, where the game may be half-way through a change.
        plat::SetAfterDispatchHook([&app](const MSG&) {
          if (plat::DispatchDepth() != 0) return;
          auto* w = dynamic_cast<TYachtWindow*>(app.GetMainWindow());
          if (!w) return;
          std::string broken = CheckInvariants(*w);
          if (broken.empty()) return;
          std::printf("%s\n",
                      plat::DumpJson(plat::Json{{"invariant", plat::JsonText(broken)}}).c_str());
          std::fflush(stdout);
          std::_Exit(InvariantBrokenStatus);
        });
      }
      status = app.Run();
      if (!coachShot.empty() && coach.Window() && coach.Window()->Pixels()) {
        std::filesystem::path p = coachShot;
        if (!shots.empty() && p.is_relative()) p = std::filesystem::path(shots) / p;
        if (!plat::WritePng(*coach.Window()->Pixels(), p.string()))
          std::cerr << "dm-replay: cannot write the coach's picture " << p.string() << "\n";
      }
      coach.Stop();
      plat::SetAfterDispatchHook(nullptr);
      backend.SetDumpHandler(nullptr);
      backend.SetTargetResolver(nullptr);
    }
  } catch (...) { return plat::ReportFatal("dm-replay"); }
  std::fflush(stdout);
  if (backend.ScriptError()) {
    std::cerr << "dm-replay: " << *backend.ScriptError() << "\n";
    return 2;
  }
  return status;
}
