#!/usr/bin/env python3
"""Runs every benchmark of the game and prints one table: each figure, how it was measured, its
target, and pass or fail. Figures are ratios taken within one run (the machine is shared and
noisy); each is the median of several runs, with the spread (min..max) of those runs.

  run_bench.py BUILD_DIR [--games N] [--pairs N] [--reps N] [--no-profile]"""

import argparse
import importlib
import concurrent.futures
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import baseline  # noqa: E402
import qt_driver  # noqa: E402
from table import Row, at_least, at_most, render, report, summary  # noqa: E402

# One headless game against the computer before the drawing was reworked: 1.70 billion
# instructions (callgrind, seed 3) and 12.8 games per second on the machine it was measured on.
# The games target is ten times the old rate; the instructions were a tenth at first and are now
# held to 45 million, half of what the reworked drawing took. Games per second depend on the
# machine, so the old drawing is built and timed in the same run (baseline.py) and the target is
# the ratio; the absolute figure is the target only when the old drawing cannot be built.
INSTRUCTIONS_TARGET = 45e6
GAMES_RATIO_TARGET = 10
GAMES_PER_S_TARGET = 128
# Peak RSS after a whole desktop game, as a multiple of a minimal Qt window's.
MEMORY_TARGET = 1.45


def game_script(turns=12):
    s = "menu 101\ndialog ok\ndialog ok 102\ndialog ok Anna\nclick 80 350\n"
    for k in range(turns):
        s += "click 400 %d\nclick 80 350\n" % (80 + 24 * k)
        if k + 1 < turns:  # the click handing back waits for the computer's turn to end
            s += "wait 500\nclick 80 350\n"
    return s


def headless(build, reps):
    """The paint figures; whole games are timed beside the old drawing (baseline.py), or on
    their own when it cannot be built. side: the ratios of those games, or None."""
    paint = baseline.benchmark_runs(build, "--benchmark_filter=BM_PaintVsCopy",
                                    "--benchmark_repetitions=%d" % reps)
    side = baseline.side_by_side(build, reps)
    games = side[1] if side else [baseline.whole_game(build) for _ in range(reps)]
    return {"ratio": [b["ratio"] for b in paint], "paint_ms": [b["paint_ms"] for b in paint],
            "copy_ms": [b["copy_ms"] for b in paint],
            "games_per_s": [b["games_per_s"] for b in games],
            "ended": [b["ended"] for b in games], "side": side[0] if side else None}


def function_name(signature):
    """A function's name without its parameter list (the last bracketed group)."""
    s = signature.strip()
    if s.endswith(")"):
        depth = 0
        for i in range(len(s) - 1, -1, -1):
            depth += {")": 1, "(": -1}.get(s[i], 0)
            if depth == 0:
                return s[:i]
    return s


def profile(build, dist, work):
    """Instruction counts of one whole game in dm-replay: the three functions that cost most."""
    script = os.path.join(work, "game.script")
    with open(script, "w") as f:
        f.write(game_script())
    out = os.path.join(work, "callgrind.out")
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                          os.path.join(build, "dm-replay"), "--seed", "3",
                          "--drive-c", os.path.join(work, "drive_c"), script],
                         cwd=dist, capture_output=True, text=True, check=True)
    if '"caption":"Game Over"' not in run.stdout:
        sys.stderr.write("the profiled game did not reach its end: no instruction count\n")
        return None
    ann = subprocess.run(["callgrind_annotate", "--threshold=100", out],
                         capture_output=True, text=True, check=True).stdout
    total, top = None, []
    for line in ann.splitlines():
        m = re.match(r"\s*([\d,]+) \(100\.0%\)\s+PROGRAM TOTALS", line)
        if m:
            total = int(m.group(1).replace(",", ""))
        m = re.match(r"\s*([\d,]+) \(\s*([\d.]+)%\)\s+[^:\s]*:(.*?)(?: \[[^\]]*\])?$", line)
        if m and total and len(top) < 3:
            top.append((float(m.group(2)), function_name(m.group(3))))
    return total, top


def run_games(dist, n, work):
    def one(i):
        w = os.path.join(work, "game%d" % i)
        os.makedirs(w, exist_ok=True)
        r = subprocess.run([sys.executable, os.path.join(HERE, "qt_driver.py"), "game", dist, w],
                           capture_output=True, text=True, timeout=900)
        if r.returncode != 0:
            sys.stderr.write("game session %d failed:\n%s\n" % (i, r.stderr[-2000:]))
            return None
        return json.loads(r.stdout)

    with concurrent.futures.ThreadPoolExecutor(max_workers=n) as ex:
        return [g for g in ex.map(one, range(n)) if g]


class Context:
    """What a rows_*.py module gets: the build, its dist folder, a scratch folder, the options."""

    def __init__(self, build, dist, work, args):
        self.build, self.dist, self.work, self.args = build, dist, work, args


def extra_rows(ctx):
    """The rows of every bench/rows_*.py module, in the order of their names."""
    rows = []
    for name in sorted(os.listdir(HERE)):
        if name.startswith("rows_") and name.endswith(".py"):
            module = importlib.import_module(name[:-3])
            rows += module.rows(ctx)
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--games", type=int, default=5)
    ap.add_argument("--pairs", type=int, default=7)
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--no-profile", action="store_true")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    dist = os.path.join(build, "dist")

    with tempfile.TemporaryDirectory(prefix="dm-bench-") as work:
        print("headless benchmarks, beside the old drawing ...", file=sys.stderr)
        h = headless(build, a.reps)
        print("start-up pairs ...", file=sys.stderr)
        st = qt_driver.startup(dist, os.path.join(build, "bench"), a.pairs)
        print("%d whole games on the desktop backend (a few minutes) ..." % a.games, file=sys.stderr)
        games = run_games(dist, a.games, work) if a.games > 0 else []
        prof = None
        if not a.no_profile:
            print("instruction profile of one headless game ...", file=sys.stderr)
            prof = profile(build, dist, work)
        more = extra_rows(Context(build, dist, work, a))

    min_rss = statistics.median(st["min_rss_kb"])
    roll = summary([statistics.median(g["rolls"]) for g in games if g["rolls"]])
    flight = summary([statistics.median(g["flights"]) for g in games if g["flights"]])
    pause = summary([statistics.median(t["cpu"] for t in g["computer_turns"])
                     for g in games if g["computer_turns"]])
    pause_main = summary([statistics.median(t["thread_cpu"] for t in g["computer_turns"])
                          for g in games if g["computer_turns"]])
    mem = summary([g["peak_rss_kb"] / min_rss for g in games if g["peak_rss_kb"]])
    dm_rss = summary([g["peak_rss_kb"] / 1024 for g in games if g["peak_rss_kb"]])

    rows = [
        Row("roll overhead", "five-dice roll handler, Qt/Xvfb, real click / 1150 ms of pauses",
            roll, at_most(1.02)),
        Row("flight overhead", "one die's flight handler (sound off), Qt/Xvfb / 150 ms",
            flight, at_most(1.05)),
        Row("pause cost", "process CPU s / wall s over a whole computer turn, Qt/Xvfb",
            pause, at_most(0.05)),
        Row("  (main thread)", "the game thread alone: CPU s / wall s, same turns (no audio thread)",
            pause_main, report()),
        Row("paint cost", "full repaint of a board in play / one 632x434 framebuffer copy, headless",
            summary(h["ratio"]), report(), digits=1),
        Row("  (absolute)", "ms per full repaint, Release",
            summary(h["paint_ms"]), at_most(2.0, "<= 2 ms")),
        Row("start-up", "exec (C launcher) to first board paint shown: dm / minimal Qt window, Xvfb",
            summary(st["ratio"]), at_most(1.3), digits=2),
        Row("memory", "peak RSS of dm after a full game / minimal Qt window (%.1f MB)"
            % (min_rss / 1024), mem, at_most(MEMORY_TARGET), digits=2),
        Row("headless games", "whole games vs the computer per second, in-process, virtual clock,"
            " / the same with the drawing of 52aa60f, in turn", summary(h["side"]),
            at_least(GAMES_RATIO_TARGET), digits=1) if h["side"] is not None else
        Row("headless games", "whole games vs the computer per second (the drawing of 52aa60f"
            " could not be built)", summary(h["games_per_s"]), at_least(GAMES_PER_S_TARGET),
            digits=1),
        Row("  (absolute)", "games per second, in-process, virtual clock",
            summary(h["games_per_s"]), report(), digits=1),
        Row("  (finished)", "share of those games that filled both sheets",
            summary(h["ended"]), at_least(1.0), digits=2),
        Row("game instructions", "one headless game in dm-replay, callgrind (seed 3), millions",
            prof[0] if prof else None, at_most(INSTRUCTIONS_TARGET, "<= %.0f M"
                                               % (INSTRUCTIONS_TARGET / 1e6)),
            digits=1, scale=1e-6, skipped=a.no_profile),
    ] + more
    print(render(rows))
    print()
    print("start-up: dm %s ms, minimal window %s ms; dm peak RSS %s MB"
          % (Row("", "", summary(st["dm_ms"]), report(), digits=1).measured(),
             Row("", "", summary(st["min_ms"]), report(), digits=1).measured(),
             Row("", "", dm_rss, report(), digits=1).measured()))
    if prof:
        total, top = prof
        print("headless game, instructions (callgrind, one game, seed 3): %d" % total)
        for pct, name in top:
            print("  %5.1f%%  %s" % (pct, name))
    return 1 if any(r.failed() for r in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
