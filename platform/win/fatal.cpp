// Fatal errors, reported alike by every entry.
#include "platform/win/fatal.h"

#include "platform/win/window.h"

#include <cstdio>
#include <exception>

namespace plat {

int ReportFatal(const char* name) {
  std::fflush(stdout); // a replay's records come first, then why it stopped
  try {
    throw;
  } catch (const TXGdi& e) {
    std::fprintf(stderr, "%s: a picture could not be made: %s\n", name, e.why().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
  } catch (...) { std::fprintf(stderr, "%s: an unknown error stopped the program\n", name); }
  return 1;
}

int RunReportingFatal(const char* name, const std::function<int()>& program) {
  try {
    return program();
  } catch (...) { return ReportFatal(name); }
}

} // namespace plat
