"""The coach's rows: the solver's start-up and one position's answer (bench_coach, Google
Benchmark), each against the time a player would notice."""

import json
import os
import subprocess
import sys

from table import Row, at_most, summary


def measure(ctx):
    prog = os.path.join(ctx.build, "bench", "bench_coach")
    r = subprocess.run([prog, "--benchmark_format=json", "--benchmark_repetitions=%d" % ctx.args.reps],
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write("bench_coach failed:\n" + r.stderr[-2000:] + "\n")
        return {}
    runs = [b for b in json.loads(r.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    # real_time per iteration, in each benchmark's own unit (ms for the start, us for a query)
    return {name: [b["real_time"] for b in runs if b["name"].startswith(name)]
            for name in ("BM_SolverStart", "BM_PositionQuery")}


def rows(ctx):
    print("the coach's solver ...", file=sys.stderr)
    m = measure(ctx)
    return [
        Row("coach start-up", "the solver's 4,096 values between turns worked out, ms, Release",
            summary(m.get("BM_SolverStart", [])), at_most(500.0), digits=1, unit=" ms"),
        Row("coach query", "every action of one position (roll 1, empty sheet), us, Release",
            summary(m.get("BM_PositionQuery", [])), at_most(1000.0), digits=1, unit=" us"),
    ]
