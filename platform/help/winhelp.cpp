// WinHelp: finds the help file the way the help system searches for it, refuses one it cannot
// show with its own message, and hands the rest to the backend's viewer.
#include "platform/help/winhelp.h"

#include "platform/backend.h"
#include "platform/files/dosfile.h"
#include "platform/help/helpfile.h"
#include "platform/win/window.h"

#include <nlohmann/json.hpp>
#include <filesystem>
#include <optional>
#include <string>

namespace {

bool HasDirectory(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

// A name with a directory is taken as it stands; a bare name is looked for in the current
// directory and then in the Windows directory, where a help file shared by programs lives.
std::optional<std::filesystem::path> FindHelpFile(const std::string& name) {
  std::error_code ec;
  auto usable = [&](const std::optional<std::filesystem::path>& p) {
    return p && std::filesystem::is_regular_file(*p, ec);
  };
  auto here = plat::MapDosPath(name);
  if (usable(here) || HasDirectory(name)) return usable(here) ? here : std::nullopt;
  char windows[300] = {};
  UINT n = GetWindowsDirectory(windows, sizeof windows);
  if (n == 0 || n >= sizeof windows) return std::nullopt;
  std::string dir = windows;
  if (dir.back() != '\\') dir += '\\';
  auto there = plat::MapDosPath(dir + name);
  return usable(there) ? there : std::nullopt;
}

} // namespace

BOOL WinHelp(HWND owner, const char* helpFile, UINT command, DWORD data) {
  std::string name = helpFile ? helpFile : "";
  plat::Record(plat::Json{{"help", plat::JsonText(name)}, {"command", command}});
  if (command == HELP_QUIT) {
    // The viewer closes whether or not the file is still there.
    plat::TheBackend().WinHelp(owner, "", name, HELP_QUIT, data);
    return TRUE;
  }
  auto path = name.empty() ? std::nullopt : FindHelpFile(name);
  auto file = path ? plat::help::Load(path->string()) : std::nullopt;
  if (!file || !file->Valid()) {
    std::string text = "Cannot open the help file \"" + name + "\".\n\n" +
                       (path ? "The file is damaged or is not a help file."
                             : "Make sure that the file is in the program's directory or in the "
                               "Windows directory.");
    MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return plat::TheBackend().WinHelp(owner, path->string(), name, command, data) ? TRUE : FALSE;
}
