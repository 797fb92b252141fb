// The game's entry in the web page: the game's files in the page's file system, drive C: in
// the browser's storage, the web backend, then the game as on the desktop.
#include "coach/window/coach_window.h"
#include "platform/backends/web/web_backend.h"
#include "platform/files/dosfile.h"
#include "core/yacht_window.h"
#include "platform/win/fatal.h"
#include "platform/win/window.h"
#include "shell/state_json.h"

#include <nlohmann/json.hpp>

#include <emscripten.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

TYachtApp* App = nullptr; // while the game runs

// clang-format off
EM_JS(int, HostSeed, (), { return Module.host.seed(); });
EM_JS(void, HostGameEnded, (int code), { Module.host.gameEnded(code); });
EM_JS(int, HostCoachWanted, (), { return Module.host.coachWanted() ? 1 : 0; });
EM_JS(void, HostGameInProgress, (int playing), { Module.host.gameInProgress(playing !== 0); });
// clang-format on

} // namespace

// The game's state as dm-replay's dump line shows it ({"state":{...}}, or {"state":null}
// before the game's window is there): the page tells a screen reader from it, in words, what
// an action changed. It only reads the game's fields, between two of the game's messages.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dicemere_state() {
  static std::string text;
  auto* w = App ? dynamic_cast<TYachtWindow*>(App->GetMainWindow()) : nullptr;
  text = plat::DumpJson(w ? StateJson(*w) : plat::Json{{"state", nullptr}});
  return text.c_str();
}

int main() {
  // The game reads its pictures' neighbours, sounds, music and help by bare name from the
  // folder it was started in.
  std::error_code ec;
  std::filesystem::current_path("/game", ec);
  plat::SetDriveCRoot("/drive_c");
  plat::SetBackend(std::make_unique<plat::web::WebBackend>(HostSeed()));
  int code = plat::RunReportingFatal("dm.exe", [] {
    RegisterGameResources();
    TYachtApp app;
    App = &app;
    struct Forget {
      ~Forget() {
        App = nullptr;
        plat::SetAfterDispatchHook(nullptr);
      }
    } forget; // however the game ends
    // The coach starts once the page's switch asks for it (remembered from an earlier visit, or
    // switched on now), after the board's window exists: the page shows the first window as
    // the board and the coach's beside it. Switched off, the page only hides its panel.
    coach::Coach coach;
    bool coaching = false;
    // The page asks before it is left while a game is under way: it is told when one starts
    // and ends (looked at after each message, a box's loop's ones too).
    bool playing = false;
    plat::SetAfterDispatchHook([&](const MSG&) {
      auto* w = dynamic_cast<TYachtWindow*>(app.GetMainWindow());
      const bool now = w && w->GameInProgress;
      if (now != playing) HostGameInProgress(now ? 1 : 0);
      playing = now;
      if (coaching || plat::DispatchDepth() != 0 || !app.GetMainWindow() ||
          !app.GetMainWindow()->GetHandle() || !HostCoachWanted())
        return;
      coaching = true;
      coach.Start();
    });
    const int result = app.Run();
    plat::SetAfterDispatchHook(nullptr);
    coach.Stop();
    return result;
  });
  plat::SetBackend(nullptr);
  HostGameEnded(code);
  return code;
}
