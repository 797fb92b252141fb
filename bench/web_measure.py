#!/usr/bin/env python3
"""One visit to the web page in headless Chromium: how long it takes to show the first board,
what it transfers, a five-dice roll's wall time and the page's CPU over a computer turn.
Prints one JSON object.   usage: web_measure.py SITE"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
from browser import Browser  # noqa: E402
import play_game  # noqa: E402


def main():
    page = Browser(sys.argv[1])
    try:
        page.open("?seed=3")
        out = {"first_board_ms": page.eval("dicemere.firstBoardMs()"),
               "bytes": page.eval("""performance.getEntriesByType('navigation').concat(
                   performance.getEntriesByType('resource'))
                   .filter((e) => !e.name.includes('/music/'))
                   .reduce((n, e) => n + (e.transferSize || e.encodedBodySize || 0), 0)""")}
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
        out["messages"] = page.messages
    finally:
        page.close()
    print(json.dumps(out))


if __name__ == "__main__":
    main()
