// DOS paths mapped to host paths: a path on drive C: (with its letter or from its root) never
// leads outside the drive's folder, and a name DOS refuses is refused.
#include "fuzz_common.h"
#include "platform/files/dosfile.h"

#include <filesystem>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path root = fuzz::Scratch() / "drive_c";
  static bool made = [&] {
    fs::create_directories(root / "WINDOWS");
    fs::create_directories(root / "Dicemr" / "Sub");
    return true;
  }();
  (void)made;
  std::string dos(reinterpret_cast<const char*>(data), size);
  auto host = plat::MapDosPath(dos);
  if (!host) return 0;
  bool onDrive =
      (dos.size() >= 2 && dos[1] == ':') || (!dos.empty() && (dos[0] == '\\' || dos[0] == '/'));
  if (onDrive) {
    fs::path normal = host->lexically_normal();
    auto rel = normal.lexically_relative(root.lexically_normal());
    if (rel.empty() || *rel.begin() == "..") fuzz::Fail("a path on drive C: outside its folder");
  }
  for (char c : dos)
    if (static_cast<unsigned char>(c) < 0x20 || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      fuzz::Fail("a forbidden character accepted");
  return 0;
}
