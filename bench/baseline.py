"""The game as it drew before its pictures were converted once (commit 52aa60f), built beside the
bench's own build, and whole headless games of the two taken in turn: how many times faster the
drawing is now, with both sides slowed alike by whatever else the machine is doing.

Both sides play the same game: the old tree is built with today's bench_headless.cpp. Without the
commit (a shallow clone) or when it does not build, there is no figure and the caller says so."""

import io
import json
import os
import shutil
import statistics
import subprocess
import sys
import tarfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

COMMIT = "52aa60f78644b9091c6b3fe2aea397aef5fabced"


def build(build_dir):
    """The old tree's build folder (made once, kept in build_dir/baseline), or None."""
    top = os.path.join(build_dir, "baseline")
    out = os.path.join(top, "build")
    stamp = os.path.join(top, "built-" + COMMIT)
    if os.path.exists(stamp):
        return out
    try:
        have = subprocess.run(["git", "cat-file", "-e", COMMIT + "^{commit}"], cwd=ROOT,
                              capture_output=True).returncode == 0
    except OSError:  # no git: a tree unpacked from an archive
        have = False
    if not have:
        sys.stderr.write("baseline: commit %s is not in this clone\n" % COMMIT[:7])
        return None
    shutil.rmtree(top, ignore_errors=True)
    src = os.path.join(top, "src")
    os.makedirs(src)
    tree = subprocess.run(["git", "archive", COMMIT], cwd=ROOT, capture_output=True,
                          check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tree)) as t:
        t.extractall(src)
    shutil.copy(os.path.join(HERE, "bench_headless.cpp"), os.path.join(src, "bench"))
    # The main window's declaration lived in shell/ then; today's benchmark looks in core/.
    if not os.path.exists(os.path.join(src, "core", "yacht_window.h")):
        with open(os.path.join(src, "core", "yacht_window.h"), "w") as f:
            f.write('#pragma once\n#include "shell/yacht_window.h"\n')
    steps = [["cmake", "-S", src, "-B", out, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
              "-DDICEMERE_BENCH=ON", "-DDICEMERE_TESTS=OFF", "-DDICEMERE_SANITIZE=OFF",
              # Today's compiler warns where the old tree's did not; its warnings are not ours.
              "-DDICEMERE_WERROR=OFF", "-DCMAKE_CXX_FLAGS=-w"],
             ["cmake", "--build", out, "--target", "bench_headless", "dmdist"]]
    for step in steps:
        r = subprocess.run(step, capture_output=True, text=True)
        if r.returncode != 0:
            # ninja's FAILED lines and the errors under them, not the tail of the log
            lines = (r.stdout + r.stderr).splitlines()
            said = [l for l in lines if "FAILED" in l or "error" in l] or lines[-20:]
            sys.stderr.write("baseline: %s failed:\n%s\n" % (step[1], "\n".join(said)[-2000:]))
            return None
    open(stamp, "w").close()
    return out


def benchmark_runs(build_dir, *args):
    """The iterations Google Benchmark reports for bench_headless of build_dir with args."""
    out = subprocess.run([os.path.join(build_dir, "bench", "bench_headless"),
                          "--benchmark_format=json", *args],
                         cwd=os.path.join(build_dir, "dist"), capture_output=True, text=True,
                         check=True).stdout
    return [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]


def whole_game(build_dir):
    """One BM_WholeGame run of the build in build_dir: games_per_s, ended and the rest."""
    return benchmark_runs(build_dir, "--benchmark_filter=BM_WholeGame")[0]


def side_by_side(build_dir, rounds):
    """Each round runs the old build, then today's: the ratios of today's games per second to
    the old drawing's and today's runs, or None when the old build cannot be had."""
    old = build(build_dir)
    if not old:
        return None
    ratios, today = [], []
    for _ in range(rounds):
        before = whole_game(old)["games_per_s"]
        today.append(whole_game(build_dir))
        ratios.append(today[-1]["games_per_s"] / before)
    return ratios, today


if __name__ == "__main__":
    r = side_by_side(os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 5)
    print("n/a" if r is None else "median %.1f, %s" % (statistics.median(r[0]),
                                                         " ".join("%.1f" % x for x in r[0])))
