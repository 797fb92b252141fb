// The program manager's command language: any execute text parsed, and carried out by the
// stand-in program manager in a scratch set of menu folders. Whatever the names say, every file
// it makes stays inside those folders.
#include "fuzz_common.h"
#include "platform/dde/progman.h"

#include <filesystem>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path base = fuzz::Scratch() / "menus";
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto commands = plat::progman::ParseCommands(text, &error);
  if (!commands && error.empty()) fuzz::Fail("a refused text without a reason");
  if (commands) {
    for (const auto& c : *commands) {
      plat::progman::Slug(c.Name);
      for (const auto& a : c.Args) {
        plat::progman::QuoteExecArgument(a);
        plat::progman::EscapeValue(a);
        for (char ch : plat::progman::Slug(a))
          if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-'))
            fuzz::Fail("a slug with another character");
      }
    }
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  plat::progman::Folders f{base / "data/applications", base / "data/desktop-directories",
                           base / "config/menus/applications-merged", base / "data/icons"};
  plat::progman::ProgramManager pm(f);
  if (!pm.Ready()) fuzz::Fail("the scratch folders cannot be made");
  pm.Execute(text);
  // Nothing beside the folders it was given.
  for (const auto& e : fs::directory_iterator(fuzz::Scratch()))
    if (e.path().filename() != "menus" && e.path().filename() != "drive_c" &&
        e.path().filename() != "cwd")
      fuzz::Fail("a file outside the menu folders");
  for (const auto& e : fs::directory_iterator(base))
    if (e.path().filename() != "data" && e.path().filename() != "config")
      fuzz::Fail("a file outside the menu folders");
  return 0;
}
