#!/usr/bin/env python3
"""Runs every benchmark of the game and prints one table: each figure, how it was measured, its
target, and pass or fail. Figures are ratios taken within one run (the machine is shared and
noisy); each is the median of several runs, with the spread (min..max) of those runs.

  run_bench.py BUILD_DIR [--games N] [--pairs N] [--reps N] [--no-profile]"""

import argparse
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
import qt_driver  # noqa: E402


def game_script(turns=12):
    s = "menu 101\ndialog ok\ndialog ok 102\ndialog ok Anna\nclick 80 350\n"
    for k in range(turns):
        s += "click 400 %d\nclick 80 350\n" % (80 + 24 * k)
        if k + 1 < turns:
            s += "click 80 350\n"
    return s


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values), len(values)


def headless(build, dist, reps):
    out = subprocess.run([os.path.join(build, "bench", "bench_headless"),
                          "--benchmark_repetitions=%d" % reps, "--benchmark_format=json"],
                         cwd=dist, capture_output=True, text=True, check=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    paint = [b for b in runs if b["name"].startswith("BM_PaintVsCopy")]
    games = [b for b in runs if b["name"].startswith("BM_WholeGame")]
    return {"ratio": [b["ratio"] for b in paint], "paint_ms": [b["paint_ms"] for b in paint],
            "copy_ms": [b["copy_ms"] for b in paint],
            "games_per_s": [b["games_per_s"] for b in games],
            "ended": [b["ended"] for b in games]}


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
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                    os.path.join(build, "dm-replay"), "--seed", "3",
                    "--drive-c", os.path.join(work, "drive_c"), script],
                   cwd=dist, capture_output=True, check=True)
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


def fmt(s, digits=3):
    if s is None:
        return "n/a"
    med, lo, hi, n = s
    f = "%%.%df" % digits
    return (f + " (" + f + ".." + f + ", n=%d)") % (med, lo, hi, n)


def verdict(s, limit):
    if s is None:
        return "FAIL (not measured)"
    return "pass" if s[0] <= limit else "FAIL"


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
        print("headless benchmarks ...", file=sys.stderr)
        h = headless(build, dist, a.reps)
        print("start-up pairs ...", file=sys.stderr)
        st = qt_driver.startup(dist, os.path.join(build, "bench"), a.pairs)
        print("%d whole games on the desktop backend (a few minutes) ..." % a.games, file=sys.stderr)
        games = run_games(dist, a.games, work) if a.games > 0 else []
        prof = None
        if not a.no_profile:
            print("instruction profile of one headless game ...", file=sys.stderr)
            prof = profile(build, dist, work)

    min_rss = statistics.median(st["min_rss_kb"])
    roll = summary([statistics.median(g["rolls"]) for g in games if g["rolls"]])
    flight = summary([statistics.median(g["flights"]) for g in games if g["flights"]])
    pause = summary([statistics.median(t["cpu"] for t in g["computer_turns"])
                     for g in games if g["computer_turns"]])
    pause_main = summary([statistics.median(t["thread_cpu"] for t in g["computer_turns"])
                          for g in games if g["computer_turns"]])
    mem = summary([g["peak_rss_kb"] / min_rss for g in games if g["peak_rss_kb"]])
    dm_rss = summary([g["peak_rss_kb"] / 1024 for g in games if g["peak_rss_kb"]])
    start = summary(st["ratio"])
    paint = summary(h["ratio"])
    paint_ms = summary(h["paint_ms"])
    gps = summary(h["games_per_s"])

    rows = [
        ("roll overhead", "five-dice roll handler, Qt/Xvfb, real click / 1150 ms of pauses",
         fmt(roll), "<= 1.02", verdict(roll, 1.02)),
        ("flight overhead", "one die's flight handler (sound off), Qt/Xvfb / 150 ms",
         fmt(flight), "<= 1.05", verdict(flight, 1.05)),
        ("pause cost", "process CPU s / wall s over a whole computer turn, Qt/Xvfb",
         fmt(pause), "<= 0.05", verdict(pause, 0.05)),
        ("  (main thread)", "the game thread alone: CPU s / wall s, same turns (no audio thread)",
         fmt(pause_main), "report", "-"),
        ("paint cost", "full repaint of a board in play / one 632x434 framebuffer copy, headless",
         fmt(paint, 1), "report", "-"),
        ("  (absolute)", "ms per full repaint, Release",
         fmt(paint_ms), "<= 2 ms", verdict(paint_ms, 2.0)),
        ("start-up", "process start to first board paint shown: dm / minimal Qt window, Xvfb",
         fmt(start, 2), "<= 1.5", verdict(start, 1.5)),
        ("memory", "peak RSS of dm after a full game / minimal Qt window (%.1f MB)" % (min_rss / 1024),
         fmt(mem, 2), "<= 1.5", verdict(mem, 1.5)),
        ("headless games", "whole games vs the computer per second, in-process, virtual clock",
         fmt(gps, 2), "report", "-"),
    ]
    w = [max(len(r[i]) for r in rows + [("figure", "measured as", "median (min..max, runs)",
                                           "target", "result")]) for i in range(5)]
    head = ("figure", "measured as", "median (min..max, runs)", "target", "result")
    line = lambda r: "| " + " | ".join(c.ljust(w[i]) for i, c in enumerate(r)) + " |"
    print(line(head))
    print("|" + "|".join("-" * (x + 2) for x in w) + "|")
    for r in rows:
        print(line(r))
    print()
    print("start-up: dm %s ms, minimal window %s ms; dm peak RSS %s MB"
          % (fmt(summary(st["dm_ms"]), 1), fmt(summary(st["min_ms"]), 1), fmt(dm_rss, 1)))
    if prof:
        total, top = prof
        print("headless game, instructions (callgrind, one game, seed 3): %d" % total)
        for pct, name in top:
            print("  %5.1f%%  %s" % (pct, name))
    failed = [r for r in rows if r[4].startswith("FAIL")]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
