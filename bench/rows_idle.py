"""The idle rows: what the desktop program costs while nobody plays, with the music on, after
"Music off", and the minimal Qt window beside it. Each run starts the program on its own virtual
display, lets it settle, and reads every thread's run time (schedstat, in nanoseconds) and
voluntary context switches (each a wakeup of a thread that slept) before and after a short idle
span.

  rows_idle.py BUILD_DIR [RUNS]    the rows on their own"""

import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import qt_driver  # noqa: E402
from table import Row, at_most, render, report, summary  # noqa: E402

IDLE_S = 4.0    # the span measured: long enough for a dozen blocks of the output
SETTLE_S = 1.5  # after the board (or the command), before the span
MUSIC_OFF = 5
RUNS = 3


def threads(pid):
    """{tid: (name, run time in ns, voluntary switches)} of every thread of the process."""
    out = {}
    base = "/proc/%d/task" % pid
    for tid in os.listdir(base):
        try:
            with open(os.path.join(base, tid, "schedstat")) as f:
                ns = int(f.read().split()[0])
            with open(os.path.join(base, tid, "comm")) as f:
                name = f.read().strip()
            switches = 0
            with open(os.path.join(base, tid, "status")) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        switches = int(line.split(":")[1])
        except (FileNotFoundError, ProcessLookupError):
            continue  # a thread that ended meanwhile
        out[int(tid)] = (name, ns, switches)
    return out


def idle(pid):
    """CPU ms per 30 s and wakeups per second of the whole process over IDLE_S, and the
    threads that woke (name: wakeups)."""
    before = threads(pid)
    time.sleep(IDLE_S)
    after = threads(pid)
    cpu_ns, wakes, who = 0, 0, {}
    for tid, (name, ns, sw) in after.items():
        _, ns0, sw0 = before.get(tid, (name, 0, 0))
        cpu_ns += ns - ns0
        wakes += sw - sw0
        if sw > sw0:
            who[name] = who.get(name, 0) + sw - sw0
    # Threads that ended during the span count with what they did before their end: unknown,
    # so a thread's end is itself reported.
    for tid, (name, _, _) in before.items():
        if tid not in after:
            who[name + " (ended)"] = who.get(name + " (ended)", 0)
    return {"cpu_ms_30s": cpu_ns / 1e6 * 30.0 / IDLE_S, "wakeups_s": wakes / IDLE_S, "who": who}


def child_pid(proc):
    with open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)) as f:
        return int(f.read().split()[0])


def game_run(dist):
    """The game idle with its music, then after "Music off"."""
    g = qt_driver.Game(dist, tempfile.mkdtemp(prefix="dm-idle-"))
    try:
        pid = child_pid(g.proc)
        time.sleep(SETTLE_S)
        on = idle(pid)
        g.command(3, 1, MUSIC_OFF)
        time.sleep(SETTLE_S)
        off = idle(pid)
        return on, off
    finally:
        g.close()


def minimal_run(benchdir):
    x = qt_driver.Xvfb()
    try:
        with tempfile.TemporaryDirectory() as work:
            trace = os.path.join(work, "min")
            proc, _, _ = qt_driver.launch(os.path.join(benchdir, "minimal_qt"), x.display, trace,
                                          work, {"DICEMERE_BENCH_STAY": "1"})
            try:
                t = qt_driver.Trace(trace)
                t.wait(lambda: t.shown, 30, proc.poll)
                time.sleep(SETTLE_S)
                return idle(child_pid(proc))
            finally:
                qt_driver.stop_child(proc)
    finally:
        x.close()


def measure(build, runs=RUNS):
    dist = os.path.join(build, "dist")
    on, off, mini = [], [], []
    for _ in range(runs):
        a, b = game_run(dist)
        on.append(a)
        off.append(b)
        mini.append(minimal_run(os.path.join(build, "bench")))
    return on, off, mini


def rows_of(on, off, mini):
    cpu = lambda runs: summary([r["cpu_ms_30s"] for r in runs])
    wake = lambda runs: summary([r["wakeups_s"] for r in runs])
    span = "over %g s idle, scaled to 30 s, Qt/Xvfb" % IDLE_S
    return [
        Row("idle CPU, music on", "process CPU ms " + span, cpu(on), at_most(100), digits=1),
        Row("idle CPU, Music off", "process CPU ms " + span, cpu(off), at_most(1), digits=2),
        Row("idle CPU, minimal window", "process CPU ms " + span, cpu(mini), report(), digits=2),
        Row("idle wakeups, music on", "voluntary context switches per s, all threads",
            wake(on), at_most(12), digits=1),
        Row("idle wakeups, Music off", "voluntary context switches per s, all threads",
            wake(off), at_most(0), digits=2),
        Row("idle wakeups, minimal window", "voluntary context switches per s, all threads",
            wake(mini), report(), digits=2),
    ]


def rows(ctx):
    print("idle, music on and off, and the minimal window ...", file=sys.stderr)
    return rows_of(*measure(ctx.build))


def main():
    build = os.path.abspath(sys.argv[1])
    on, off, mini = measure(build, int(sys.argv[2]) if len(sys.argv) > 2 else RUNS)
    print(render(rows_of(on, off, mini)))
    for label, runs in (("music on", on), ("Music off", off), ("minimal window", mini)):
        print("%s: threads that woke: %s" % (label, [r["who"] for r in runs]))


if __name__ == "__main__":
    main()
