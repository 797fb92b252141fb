/*
 * Rebuilds the folder list on every lookup, so a changed working directory or a folder added
 * meanwhile counts from the next search on.
 */
#include "platform/files/game_files.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace plat {
namespace {

// Guards the added folders; held while they are copied out, not during FindGameFile's disk checks.
std::mutex Lock;
std::vector<std::string>& Added() {
  static std::vector<std::string> folders;
  return folders;
}

} // namespace

std::vector<std::string> GameFileFolders() {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  auto add = [&found](const fs::path& dir) {
    // Folders are compared as text, so "/a" and "/a/" count as two.
    if (!dir.empty() && std::find(found.begin(), found.end(), dir.string()) == found.end())
      found.push_back(dir.string());
  };
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) add(self.parent_path());
  fs::path here = fs::current_path(ec);
  if (!ec) add(here);
  std::lock_guard<std::mutex> hold(Lock);
  for (const auto& f : Added()) add(f);
  return found;
}

void AddGameFileFolder(const std::string& folder) {
  std::lock_guard<std::mutex> hold(Lock);
  Added().push_back(folder);
}

std::string FindGameFile(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const std::string& dir : GameFileFolders()) {
    fs::path p = fs::path(dir) / file;
    // With ec given, a folder that cannot be examined is passed over instead of throwing.
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

} // namespace plat
