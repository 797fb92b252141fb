// The game's entry in the web page: the game's files in the page's file system, drive C: in
// the browser's storage, the web backend, then the game as on the desktop.
#include "platform/backends/web/web_backend.h"
#include "platform/files/dosfile.h"
#include "core/yacht_window.h"
#include "platform/win/fatal.h"

#include <emscripten.h>

#include <filesystem>
#include <memory>

namespace {

// clang-format off
EM_JS(int, HostSeed, (), { return Module.host.seed(); });
EM_JS(void, HostGameEnded, (int code), { Module.host.gameEnded(code); });
// clang-format on

} // namespace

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
    return app.Run();
  });
  plat::SetBackend(nullptr);
  HostGameEnded(code);
  return code;
}
