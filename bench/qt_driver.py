#!/usr/bin/env python3
"""Drives the desktop program on its own virtual X display with real clicks and keys, and reads
the program's trace file (DICEMERE_TRACE_FILE) to time what it did.

  qt_driver.py startup DIST BENCHDIR PAIRS      start-up and memory against the minimal window
  qt_driver.py game DIST WORK                   one whole game against the computer

Each prints one JSON object on standard output."""

import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CUP = (80, 350)
# Centres of the twenty table places: a click there hits the die lying on the place.
PLACES = [(25, 25), (80, 21), (155, 29), (220, 17), (30, 90), (95, 76), (150, 89), (210, 87),
          (20, 150), (80, 146), (145, 164), (200, 147), (20, 224), (95, 206), (155, 224),
          (230, 207), (155, 285), (210, 301), (150, 344), (225, 360)]
WM_PAINT, WM_COMMAND, WM_LBUTTONDOWN = 15, 273, 513
SOUND_OFF = 133
ROLL_PAUSES_MS = 8 * 50 + 5 * 3 * 50  # shake frames, then three pauses in each die's rise
FLIGHT_PAUSES_MS = 3 * 50


class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        with os.fdopen(r, "rb") as f:
            while not number.endswith(b"\n"):
                c = f.read(1)
                if not c:
                    raise RuntimeError("Xvfb did not start")
                number += c
        self.display = ":" + number.decode().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Trace:
    """Follows the trace file; spans of the outermost handlers, with wall and CPU times."""

    def __init__(self, path):
        self.path = path
        self.pos = 0
        self.stack = []
        self.spans = []   # (message, wparam, wall0, wall1, cpu0, cpu1, thread0, thread1)
        self.shown = []   # wall times of finished client paints
        self.events = 0

    def poll(self):
        try:
            with open(self.path) as f:
                f.seek(self.pos)
                data = f.read()
        except FileNotFoundError:
            return
        end = data.rfind("\n")
        if end < 0:
            return
        self.pos += len(data[:end + 1].encode())
        for line in data[:end].split("\n"):
            p = line.split()
            wall, cpu, thread, event = float(p[0]), float(p[1]), float(p[2]), p[3]
            self.events += 1
            if event == "begin":
                self.stack.append((int(p[4]), int(p[5]) if len(p) > 5 else 0, wall, cpu, thread))
            elif event == "end" and self.stack:
                msg, wp, w0, c0, t0 = self.stack.pop()
                if not self.stack:
                    self.spans.append((msg, wp, w0, wall, c0, cpu, t0, thread))
            elif event == "shown":
                self.shown.append(wall)

    def wait(self, test, timeout, alive=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.poll()
            r = test()
            if r:
                return r
            if alive and alive() is not None:
                break
            time.sleep(0.01)
        raise TimeoutError("the program did not do what was expected in time")


def xdo(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout


def find_window(display, title, timeout=20, other_than=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ids = xdo(display, "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$").split()
        ids = [i for i in ids if i != other_than]
        if ids:
            return ids[-1]
        time.sleep(0.05)
    raise TimeoutError("no window " + title)


def geometry(display, wid):
    g = {}
    for line in xdo(display, "getwindowgeometry", "--shell", wid).split():
        k, v = line.split("=")
        g[k] = int(v)
    return g


def peak_rss_kb(time_file):
    with open(time_file) as f:
        for line in f:
            if "Maximum resident set size" in line:
                return int(line.split(":")[1])
    return None


def launch(program, display, trace, work, extra_env=None):
    """Starts the program under /usr/bin/time (for its peak memory); answers the process, the
    start time (the trace's clock, ms) and time's report file. The start is taken by the bench's
    C launcher just before it becomes the program, when it is built beside the program's
    folder; else just before the process is made, with the cost of making it counted in."""
    env = dict(os.environ, DISPLAY=display, DICEMERE_TRACE_FILE=trace,
               DICEMERE_DRIVE_C=os.path.join(work, "drive_c"),
               XDG_DATA_HOME=os.path.join(work, "data"), DICEMERE_AUDIO_OUTPUT="null")
    env.pop("QT_QPA_PLATFORM", None)
    env.update(extra_env or {})
    time_file = trace + ".time"
    log = open(trace + ".log", "w")
    program = os.path.abspath(program)
    launcher = os.path.join(os.path.dirname(os.path.dirname(program)), "bench", "exec_at")
    start_file = trace + ".start"
    start = time.monotonic() * 1000.0  # the same clock as the trace's
    via = [launcher, start_file] if os.access(launcher, os.X_OK) else []
    proc = subprocess.Popen(["/usr/bin/time", "-v", "-o", time_file] + via + [program],
                            env=env, stdout=log, stderr=log, cwd=os.path.dirname(program))
    if via:
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with open(start_file) as f:
                    text = f.read()
                if text.endswith("\n"):
                    start = float(text)
                    break
            except FileNotFoundError:
                pass
            time.sleep(0.002)
        else:
            raise TimeoutError("the launcher did not start the program")
    return proc, start, time_file


def stop_child(proc):
    """Ends the program that /usr/bin/time runs, so that time still reports on it."""
    try:
        with open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)) as f:
            for pid in f.read().split():
                os.kill(int(pid), signal.SIGKILL)  # at once, whatever it would do on SIGTERM
    except (FileNotFoundError, ProcessLookupError):
        pass
    proc.wait(timeout=30)


def first_board_shown(trace):
    """The first client paint finished after the game's first WM_PAINT handler ended."""
    paints = [s for s in trace.spans if s[0] == WM_PAINT]
    if not paints:
        return None
    after = [t for t in trace.shown if t >= paints[0][3]]
    return after[0] if after else None


def startup(dist, benchdir, pairs):
    """Alternates the minimal window and the game; each pair is one ratio."""
    x = Xvfb()
    out = {"dm_ms": [], "min_ms": [], "ratio": [], "min_rss_kb": [], "dm_start_rss_kb": []}
    try:
        with tempfile.TemporaryDirectory() as work:
            for i in range(pairs):
                t_min = os.path.join(work, "min%d" % i)
                proc, start, tf = launch(os.path.join(benchdir, "minimal_qt"), x.display, t_min, work)
                proc.wait(timeout=30)
                tr = Trace(t_min)
                tr.poll()
                m = tr.shown[0] - start
                out["min_rss_kb"].append(peak_rss_kb(tf))

                t_dm = os.path.join(work, "dm%d" % i)
                proc, start, tf = launch(os.path.join(dist, "dm.exe"), x.display, t_dm, work)
                tr = Trace(t_dm)
                shown = tr.wait(lambda: first_board_shown(tr), 30, proc.poll)
                d = shown - start
                stop_child(proc)
                out["dm_start_rss_kb"].append(peak_rss_kb(tf))
                out["dm_ms"].append(d)
                out["min_ms"].append(m)
                out["ratio"].append(d / m)
    finally:
        x.close()
    return out


class Game:
    def __init__(self, dist, work):
        self.x = Xvfb()
        self.d = self.x.display
        self.work = work
        self.trace_path = os.path.join(work, "trace")
        self.proc, self.start, self.time_file = launch(os.path.join(dist, "dm.exe"), self.d,
                                                       self.trace_path, work)
        self.t = Trace(self.trace_path)
        self.t.wait(lambda: first_board_shown(self.t), 30, self.proc.poll)
        self.main = find_window(self.d, "Dicemere V3.0")
        g = geometry(self.d, self.main)
        self.menu = g["HEIGHT"] - 434

    def close(self):
        try:
            if self.proc.poll() is None:
                stop_child(self.proc)
        finally:
            self.x.close()

    def spans_since(self, n):
        return self.t.spans[n:]

    def click(self, x, y, message=WM_LBUTTONDOWN, timeout=120):
        """A real click at a client point; answers the span of its handler."""
        n = len(self.t.spans)
        xdo(self.d, "mousemove", str(x), str(y + self.menu), "click", "1")
        return self.t.wait(lambda: next((s for s in self.spans_since(n) if s[0] == message), None),
                           timeout, self.proc.poll)

    def command(self, bar_steps, item_downs, wparam, wait=True):
        """A menu command from the keyboard: Play opened with a click, the arrows to the popup
        and its item, Enter."""
        n = len(self.t.spans)
        xdo(self.d, "mousemove", "15", str(self.menu // 2), "click", "1")
        time.sleep(0.3)
        for _ in range(bar_steps):
            xdo(self.d, "key", "Right")
            time.sleep(0.1)
        for _ in range(item_downs):
            xdo(self.d, "key", "Down")
            time.sleep(0.1)
        xdo(self.d, "key", "Return")
        if not wait:
            return None
        return self.t.wait(lambda: next((s for s in self.spans_since(n)
                                         if s[0] == WM_COMMAND and s[1] == wparam), None),
                           20, self.proc.poll)

    def dialog_click(self, title, ux, uy, other_than=None):
        wid = find_window(self.d, title, other_than=other_than)
        time.sleep(0.3)
        g = geometry(self.d, wid)
        xdo(self.d, "mousemove", str(g["X"] + ux * g["WIDTH"] // 142),
            str(g["Y"] + uy * g["HEIGHT"] // 92), "click", "1")
        return wid

    def new_game(self):
        xdo(self.d, "mousemove", "15", str(self.menu // 2), "click", "1")
        time.sleep(0.3)
        xdo(self.d, "mousemove", "40", str(self.menu + 10), "click", "1")
        self.dialog_click("Choose an option", 57, 63)
        seating = find_window(self.d, "Number of players")
        time.sleep(0.3)
        g = geometry(self.d, seating)
        xdo(self.d, "mousemove", str(g["X"] + 5 * g["WIDTH"] // 142 + 8),
            str(g["Y"] + 22 * g["HEIGHT"] // 92), "click", "1")
        time.sleep(0.2)
        self.dialog_click("Number of players", 47, 78)
        find_window(self.d, "Enter Name:")
        time.sleep(0.3)
        n = len(self.t.spans)
        xdo(self.d, "key", "Return")
        # The menu command's handler ends when the last dialog has gone and the board is reset.
        self.t.wait(lambda: any(s[0] == WM_COMMAND and s[1] == 101 for s in self.spans_since(0)),
                    20, self.proc.poll)

    def play(self):
        rolls, flights, flights_sound, turns = [], [], [], []
        self.new_game()
        time.sleep(0.5)
        for k in range(12):
            if k == 6:
                self.command(2, 1, SOUND_OFF)
                time.sleep(0.3)
            sound_on = k < 6
            s = self.click(*CUP)  # the first roll (after the hand-back from the computer)
            if k == 0:
                rolls.append((s[3] - s[2]) / ROLL_PAUSES_MS)
            flown = 0
            for (px, py) in PLACES:
                s = self.click(px + 25, py + 25)
                if s[3] - s[2] > FLIGHT_PAUSES_MS / 2:
                    flown += 1
                    (flights_sound if sound_on else flights).append((s[3] - s[2]) / FLIGHT_PAUSES_MS)
                if flown == 5:
                    break
            s = self.click(*CUP)  # the five dice rolled again
            if flown == 5:
                rolls.append((s[3] - s[2]) / ROLL_PAUSES_MS)
            self.click(400, 80 + 24 * k)  # the score
            if k < 11:
                s = self.click(*CUP)  # the computer's whole turn
                wall = s[3] - s[2]
                turns.append({"wall_ms": wall, "cpu": (s[5] - s[4]) / wall,
                              "thread_cpu": (s[7] - s[6]) / wall, "sound": sound_on})
        # The computer's last turn ends the game: its report boxes are answered with Enter.
        n = len(self.t.spans)
        xdo(self.d, "mousemove", str(CUP[0]), str(CUP[1] + self.menu), "click", "1")
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            self.t.poll()
            if any(s[0] == WM_LBUTTONDOWN for s in self.spans_since(n)):
                break
            time.sleep(1.0)
            xdo(self.d, "key", "Return")
        else:
            raise TimeoutError("the game did not end")
        time.sleep(0.5)
        self.command(5, 0, 126, wait=False)  # Quit: its box is answered below
        find_window(self.d, "Quit")
        time.sleep(0.3)
        xdo(self.d, "key", "Return")
        self.proc.wait(timeout=30)
        return {"rolls": rolls, "flights": flights, "flights_sound_on": flights_sound,
                "computer_turns": turns, "peak_rss_kb": peak_rss_kb(self.time_file),
                "exit": self.proc.returncode}


def main():
    if sys.argv[1] == "startup":
        print(json.dumps(startup(sys.argv[2], sys.argv[3], int(sys.argv[4]))))
    elif sys.argv[1] == "game":
        os.makedirs(sys.argv[3], exist_ok=True)
        g = Game(sys.argv[2], sys.argv[3])
        try:
            print(json.dumps(g.play()))
        finally:
            g.close()


if __name__ == "__main__":
    main()
