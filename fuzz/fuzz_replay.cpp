// The replay script: every line run by the headless backend's interpreter against a small window
// that takes the input, and the input handled. A malformed line must be refused, never crash.
#include "fuzz_common.h"
#include "platform/win/window.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch();
  static std::unique_ptr<TFrameWindow> window;
  window.reset();
  plat::ResetMessageQueue();
  plat::HeadlessBackend& b = plat::InstallHeadlessBackend(0);
  plat::SetRecorder([](const std::string&) {});
  b.ShotDirectory = (fuzz::Scratch() / "shots").string();
  window = std::make_unique<TFrameWindow>(nullptr, "fuzz");
  window->Attr.W = 24;
  window->Attr.H = 16;
  window->Create();
  HWND target = window->GetHandle();
  b.SetTarget([target] { return target; });
  b.SetDumpHandler([] { return std::string("{}"); });

  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  for (int n = 0; n < 200 && std::getline(in, line); ++n) {
    // A screenshot goes where the script names it: keep them all in one file of the scratch.
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "shot") line = "shot fuzz.png";
    if (!b.RunLine(line)) {
      if (!b.ScriptError()) fuzz::Fail("a refused line without a reason");
      break;
    }
    MSG msg;
    for (int m = 0; m < 1000 && plat::PeekMessage(msg); ++m) plat::DispatchMessage(msg);
  }
  return 0;
}
