#!/usr/bin/env python3
"""The coach's panel in the page: off on a first visit, switched on by the page's control
outside the game's window, remembered on the next visit. With it on, the first turn of a game
draws every board exactly as dm-replay does, and the panel shows the very pixels dm-replay's
picture of the coach's window has after the same turn.

usage: coach.py SITE DM_REPLAY DIST SCRIPT WORKDIR"""
import base64
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from browser import Browser, PageError  # noqa: E402
import play_game  # noqa: E402
import png  # noqa: E402


def canvas_pixels(page, ident):
    w, h, data = page.eval(f"""(() => {{ const c = document.getElementById('{ident}');
        const t = document.createElement('canvas'); t.width = c.width; t.height = c.height;
        const g = t.getContext('2d', {{ willReadFrequently: true }}); g.drawImage(c, 0, 0);
        const d = g.getImageData(0, 0, c.width, c.height).data;
        let s = ''; for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
        return [c.width, c.height, btoa(s)]; }})()""")
    return w, h, base64.b64decode(data)


def panel_shown(page):
    return page.eval("!document.getElementById('coach').hidden")


def main():
    site, replay, dist, script, work = sys.argv[1:6]
    work = os.path.abspath(work)
    os.makedirs(work, exist_ok=True)
    options, groups = play_game.read_script(script)
    seed = options[options.index("--seed") + 1] if "--seed" in options else "1"
    shots, boxes = play_game.run_replay(os.path.abspath(replay), dist, options, groups, work)
    # The coach's window after the same turn, as dm-replay draws it.
    lines = [l for g in groups for l in g]
    with open(os.path.join(work, "coach.script"), "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([os.path.abspath(replay), *options, "--shots", work, "--drive-c",
                    os.path.join(work, "coach-drive-c"), "--coach-shot", "coach.png",
                    os.path.join(work, "coach.script")],
                   capture_output=True, text=True, cwd=dist, check=True)
    want = png.read_rgb(os.path.join(work, "coach.png"))

    problems = []
    page = Browser(site)
    try:
        page.open(f"?seed={seed}")
        if page.eval("document.getElementById('coach-switch').checked") or panel_shown(page):
            problems.append("the coach is on at a first visit")
        page.click_element("#coach-switch")
        # The program starts the coach with the next message it handles: a move over the board.
        page.mouse(*page.board_point(300, 200), kind="move")
        page.wait_for("!document.getElementById('coach').hidden", what="the coach's panel")
        if page.eval("localStorage.getItem('dicemere.coach')") != "on":
            problems.append("the switch is not remembered")

        page.open(f"?seed={seed}")  # the next visit, the same browser profile
        page.wait_for("!document.getElementById('coach').hidden", what="the remembered coach")
        if not page.eval("document.getElementById('coach-switch').checked"):
            problems.append("the switch is off on the next visit")
        differing = play_game.play(page, groups, shots, boxes, work)
        if differing:
            problems.append(f"{differing} boards differ from the replay's with the coach on")
        page.settle()
        got = canvas_pixels(page, "coach-board")
        if got[:2] != want[:2]:
            problems.append(f"the panel is {got[0]}x{got[1]}, the replay's window {want[0]}x{want[1]}")
        elif got[2] != want[2]:
            play_game.write_png(os.path.join(work, "coach.page.png"), *got)
            n = sum(1 for i in range(0, len(got[2]), 3) if got[2][i:i + 3] != want[2][i:i + 3])
            problems.append(f"the panel differs from the replay's picture in {n} pixels "
                            f"(written to {work}/coach.page.png)")
        page.screenshot(os.path.join(work, "page.png"))
        page.click_element("#coach-switch")
        if panel_shown(page):
            problems.append("the switch did not hide the panel")
        problems += page.messages
    except PageError as e:
        problems.append(str(e))
    finally:
        page.close()
    for p in problems:
        print(p)
    if problems:
        sys.exit(1)
    print(f"the coach is off at first, on by its switch and on again at the next visit; "
          f"{len(groups)} steps with it on: every board and the panel equal the replay's")


if __name__ == "__main__":
    main()
