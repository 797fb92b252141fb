// The trace file of the benchmarks: appended line by line and flushed at once, so that a driver
// in another process can follow it while the program runs.
#include "platform/win/trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace plat {

namespace {

std::FILE* OpenTrace() {
  const char* path = std::getenv("DICEMERE_TRACE_FILE");
  return path && *path ? std::fopen(path, "a") : nullptr;
}

std::FILE* TraceFile() {
  static std::FILE* file = OpenTrace();
  return file;
}

double Ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

const bool TraceEnabled = [] {
  const char* path = std::getenv("DICEMERE_TRACE_FILE");
  return path && *path;
}();

void TraceWrite(const char* event, long a, long b) {
  std::FILE* f = TraceFile();
  if (!f) return;
  double wall = Ms(CLOCK_MONOTONIC), cpu = Ms(CLOCK_PROCESS_CPUTIME_ID),
         thread = Ms(CLOCK_THREAD_CPUTIME_ID);
  std::fprintf(f, "%.3f %.3f %.3f %s", wall, cpu, thread, event);
  if (a >= 0) std::fprintf(f, " %ld", a);
  if (b >= 0) std::fprintf(f, " %ld", b);
  std::fputc('\n', f);
  std::fflush(f);
}

} // namespace plat
