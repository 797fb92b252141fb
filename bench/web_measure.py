#!/usr/bin/env python3
"""Visits to the web page in headless Chromium: how long it takes to show the first board (on
the desktop and on a phone's screen), what it transfers before it, the WebAssembly memory it
starts with, a five-dice roll's wall time and the page's CPU over a computer turn.
Prints one JSON object.   usage: web_measure.py SITE"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
from browser import Browser  # noqa: E402
import play_game  # noqa: E402


# What the page fetched up to now: the music too, if it had been fetched (it should not be).
BYTES = """performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
    .reduce((n, e) => n + (e.transferSize || e.encodedBodySize || 0), 0)"""


def main():
    page = Browser(sys.argv[1])
    try:
        # A phone first, in a context of its own (nothing cached), then the desktop's visit.
        phone = page.new_tab()
        phone.emulate(390, 844, scale=3, mobile=True, touch=True)
        phone.open("?seed=3")
        out = {"phone_first_board_ms": phone.eval("dicemere.firstBoardMs()"),
               "phone_bytes": phone.eval(BYTES)}
        page.open("?seed=3")
        out.update({"first_board_ms": page.eval("dicemere.firstBoardMs()"),
                    "bytes": page.eval(BYTES),
                    "memory_at_start": page.eval("Module.HEAPU8.length")})
        play_game.choose_menu(page, 101)
        for line in ("dialog ok", "dialog ok 102", "dialog ok Anna"):
            play_game.answer_dialog(page, line)
        page.settle()
        page.mouse(*page.board_point(80, 350))
        page.settle()
        out["roll_ms"] = page.eval("dicemere.busyMs()")
        page.mouse(*page.board_point(400, 80))
        page.settle()
        page.call("Performance.enable", timeDomain="threadTicks")
        before = {m["name"]: m["value"] for m in page.call("Performance.getMetrics")["metrics"]}
        page.mouse(*page.board_point(80, 350))  # the computer's turn
        page.settle(timeout=120)
        after = {m["name"]: m["value"] for m in page.call("Performance.getMetrics")["metrics"]}
        wall = page.eval("dicemere.busyMs()") / 1000.0
        cpu = after["TaskDuration"] - before["TaskDuration"]
        out["turn_cpu_ratio"] = cpu / wall if wall > 0 else None
        out["turn_wall_s"] = wall
        out["memory_after_turn"] = page.eval("Module.HEAPU8.length")
        out["messages"] = page.messages + phone.messages
    finally:
        page.close()
    print(json.dumps(out))


if __name__ == "__main__":
    main()
