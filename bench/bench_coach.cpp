// The coach's solver: its start-up (the 4,096 values between turns worked out) and the answer
// for one position, timed on the costliest kind: roll 1 of an empty sheet, where every keep
// needs the values of rolls 2 and 3 first.
#include "coach/solver.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SolverStart(benchmark::State& state) {
  double value = 0;
  for (auto _ : state) {
    coach::Solver solver;
    value = solver.TurnStart(coach::AllOpen);
    benchmark::DoNotOptimize(value);
  }
  state.counters["empty_sheet"] = value;
}
BENCHMARK(BM_SolverStart)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PositionQuery(benchmark::State& state) {
  const coach::Solver solver;
  // A walk through many hands, so that no one position's answer is all that is timed.
  std::vector<coach::Position> positions;
  for (int code = 0; code < 7776; code += 7) {
    coach::Position p{coach::AllOpen, 1, {}};
    for (int i = 0, c = code; i < NumDice; ++i, c /= 6) p.Dice[i] = c % 6 + 1;
    positions.push_back(p);
  }
  size_t next = 0;
  for (auto _ : state) {
    coach::Choice best = solver.Best(positions[next]);
    benchmark::DoNotOptimize(best);
    next = (next + 1) % positions.size();
  }
}
BENCHMARK(BM_PositionQuery)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
