// Opt-in timestamps of marked events, for the benchmarks that watch the desktop program from
// outside: with DICEMERE_TRACE_FILE set, each mark appends one line
//   <monotonic ms> <process CPU ms> <thread CPU ms> <event> [<value>...]
// to that file. Unset, a mark costs one test of a flag and the program behaves the same.
#pragma once

namespace plat {

extern const bool TraceEnabled;
void TraceWrite(const char* event, long a, long b);

inline void TraceMark(const char* event, long a = -1, long b = -1) {
  if (TraceEnabled) TraceWrite(event, a, b);
}

} // namespace plat
