// What the fuzz targets share: a scratch folder of their own and a quiet headless platform.
#pragma once

#include "platform/backend.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/headless_entry.h"
#include "platform/files/dosfile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A folder for this process, emptied at start; the working directory moves into it, so that
// bare DOS names land there.
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("dm-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d / "drive_c");
    std::filesystem::create_directories(d / "cwd");
    std::filesystem::current_path(d / "cwd");
    plat::SetDriveCRoot(d / "drive_c");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return d;
  }();
  return dir;
}

// A headless backend that records nothing.
inline plat::HeadlessBackend& Quiet() {
  static plat::HeadlessBackend& b = [&]() -> plat::HeadlessBackend& {
    plat::HeadlessBackend& h = plat::InstallHeadlessBackend(0);
    plat::SetRecorder([](const std::string&) {});
    return h;
  }();
  return b;
}

// Stops the run with a message: libFuzzer keeps the input that did it.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

} // namespace fuzz
