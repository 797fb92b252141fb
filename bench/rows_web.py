"""The web page's rows: the page built from this bench's build, then one visit in headless
Chromium (measured by bench/web_measure.py under Debian's Python, which has the DevTools
client's websocket module)."""

import json
import os
import subprocess
import sys

from table import Row, at_most

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))


def measure(ctx):
    env = dict(os.environ, DICEMERE_WEB_HOST=ctx.build)
    build = subprocess.run([os.path.join(ROOT, "web.sh"), "--build"], cwd=ROOT, env=env,
                           capture_output=True, text=True)
    if build.returncode != 0:
        sys.stderr.write("the web page did not build:\n" + build.stderr[-2000:] + "\n")
        return {}
    r = subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "bench", "web_measure.py"),
                        os.path.join(ROOT, "build-web", "site")], capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write("the web page could not be measured:\n" + (r.stdout + r.stderr)[-2000:] + "\n")
        return {}
    return json.loads(r.stdout.splitlines()[-1])


def rows(ctx):
    print("the web page in headless Chromium ...", file=sys.stderr)
    m = measure(ctx)
    get = m.get
    ratio = lambda a, b: get(a) / b if get(a) is not None else None
    return [
        Row("web roll", "five-dice roll in the page, real click to waiting again / 1150 ms",
            ratio("roll_ms", 1150.0), at_most(1.03)),
        Row("web pause cost", "page main-thread CPU s / wall s over a computer turn, Chromium",
            get("turn_cpu_ratio"), at_most(0.05)),
        Row("web first board", "navigation to the first board on the canvas, fresh profile",
            ratio("first_board_ms", 1000.0), at_most(1.5), unit=" s"),
        Row("web first board, phone", "the same on a 390 x 844 phone screen (scale 3, touch)",
            ratio("phone_first_board_ms", 1000.0), at_most(1.5), unit=" s"),
        Row("web bytes", "bytes the page transfers to its first board (compressed as served)",
            ratio("bytes", 1e6), at_most(0.7), unit=" MB"),
        Row("web memory", "WebAssembly memory at the first board, MiB (it grows when needed)",
            ratio("memory_at_start", 1048576.0), at_most(8.0), unit=" MiB"),
    ]
