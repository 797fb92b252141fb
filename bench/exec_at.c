// The start-up rows' launcher: notes the monotonic clock (in the trace's milliseconds) in FILE,
// then becomes PROGRAM. Start-up is timed from here, so neither the bench's own interpreter
// starting a process nor the memory-measuring wrapper counts in the program's time.
//   exec_at FILE PROGRAM [ARGUMENTS...]
#include <stdio.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: exec_at FILE PROGRAM [ARGUMENTS...]\n", stderr);
    return 2;
  }
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  FILE* f = fopen(argv[1], "w");
  if (!f) return 2;
  fprintf(f, "%.3f\n", (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6);
  fclose(f);
  execv(argv[2], argv + 2);
  perror("exec_at");
  return 127;
}
