#!/usr/bin/env python3
"""Plays a replay script in the web page by real clicks and keys in headless Chromium, and
checks after every step that the board on the canvas is dm-replay's screenshot of the same
moment, pixel for pixel, that every box says what the replay's box says, and that the page
writes no error or warning to its console.

usage: play_game.py SITE DM_REPLAY DIST SCRIPT WORKDIR
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from browser import Browser, PageError  # noqa: E402
import png  # noqa: E402

ANSWERS = {"ok": 1, "cancel": 2, "yes": 6, "no": 7}


def write_png(path, width, height, rgb):
    raw = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def read_script(path):
    options, groups, waits = [], [], []
    for line in open(path):
        if line.startswith("#!"):
            options = line[2:].split()
            continue
        line = line.split("#")[0].strip()
        if not line:
            continue
        cmd = line.split()[0]
        if cmd == "wait":
            waits.append(line)  # the time before the next command
        elif cmd in ("answer", "dialog") and groups:
            groups[-1].append(line)  # answers belong to the command whose box they answer
        else:
            groups.append(waits + [line])
            waits = []
    return options, groups


def run_replay(replay, dist, options, groups, work):
    shots = os.path.join(work, "replay")
    os.makedirs(shots, exist_ok=True)
    lines = ["shot step0.png"]
    for i, g in enumerate(groups, 1):
        lines += g + [f"shot step{i}.png"]
    script = os.path.join(work, "replay.script")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    drive = os.path.join(work, "replay-drive-c")
    shutil.rmtree(drive, ignore_errors=True)
    out = subprocess.run([replay, *options, "--shots", shots, "--drive-c", drive, script],
                         capture_output=True, text=True, cwd=dist, check=True)
    boxes = [json.loads(l)["box"] for l in out.stdout.splitlines() if l.startswith('{"box"')]
    return shots, boxes


def answer_dialog(page, line):
    words = line.split(None, 2)
    page.wait_for("dicemere.modal() !== null && !!document.querySelector('.dialog')", what="a dialog")
    if words[1] == "cancel":
        page.click_element('.dialog button[data-id="2"]') if page.eval(
            "!!document.querySelector('.dialog button[data-id=\"2\"]')") else page.key("Escape", code=27)
        return
    value = words[2] if len(words) > 2 else None
    if value is not None:
        if page.eval("!!document.querySelector('.dialog input[type=text]')"):
            page.click_element(".dialog input[type=text]")
            page.eval("document.querySelector('.dialog input[type=text]').select()")
            page.type_text(value)
        else:
            page.click_element(f'.dialog input[type=radio][data-id="{value}"]')
    page.click_element('.dialog button[data-id="1"]')


def answer_box(page, line, expected):
    word = line.split()[1]
    page.wait_for("dicemere.boxText() !== null", what="a message box")
    text, caption = page.eval("[dicemere.boxText(), dicemere.modal()]")
    if not expected:
        raise PageError(f"the page shows a box the replay does not: {text!r}")
    want = expected.pop(0)
    if text != want["text"] or caption != want["caption"]:
        raise PageError(f"box {text!r} / {caption!r}, the replay's {want['text']!r} / {want['caption']!r}")
    page.click_element(f'.box button[data-answer="{ANSWERS[word]}"]')


def choose_menu(page, ident):
    index = page.eval(f"dicemere.menuOf({ident})")
    if index is None:
        raise PageError(f"no menu item {ident}")
    page.click_element(f"#menubar .bar-item:nth-child({index[0] + 1})")
    if index[1]:
        page.click_element(f'.popup .item[data-id="{ident}"]')


def use_test_clock(page):
    """The page's pauses pass at once and `wait` lines move its clock on: the game plays as
    dm-replay's virtual clock has it, in the time its drawing takes."""
    page.before_page_scripts("window.dicemereTestClock = true;")


def top_ten_kept(page, seed, want):
    """After the browser is closed and started again, the top-ten list is the one saved."""
    page.restart()
    use_test_clock(page)
    page.open(f"?seed={seed}")
    choose_menu(page, 104)
    page.wait_for("dicemere.boxText() !== null", what="the top-ten box")
    text = page.eval("dicemere.boxText()")
    page.click_element('.box button[data-answer="1"]')
    page.settle()
    if text != want:
        raise PageError(f"after a restart the top ten is {text!r}, before it {want!r}")


def play(page, groups, shots, boxes, work):
    failures = 0
    def compare(step):
        nonlocal failures
        page.settle()
        w, h, rgb = page.board_pixels()
        ew, eh, want = png.read_rgb(os.path.join(shots, f"step{step}.png"))
        if (w, h) != (ew, eh):
            raise PageError(f"step {step}: the board is {w}x{h}, the replay's {ew}x{eh}")
        differ = sum(1 for i in range(0, len(rgb), 3) if rgb[i:i + 3] != want[i:i + 3]) if rgb != want else 0
        if differ:
            write_png(os.path.join(work, f"step{step}.page.png"), w, h, rgb)
            print(f"step {step}: {differ} pixels differ from the replay's screenshot "
                  f"(page's board written to {work}/step{step}.page.png)")
            failures += 1
    compare(0)
    for i, group in enumerate(groups, 1):
        try:
            for line in group:
                words = line.split()
                if words[0] == "click":
                    page.mouse(*page.board_point(int(words[1]), int(words[2])))
                elif words[0] == "menu":
                    choose_menu(page, int(words[1]))
                elif words[0] == "keys":
                    page.type_text(line.split(None, 1)[1])
                elif words[0] == "dialog":
                    answer_dialog(page, line)
                elif words[0] == "answer":
                    answer_box(page, line, boxes)
                elif words[0] == "wait":
                    if not page.eval(f"dicemere.passTime({int(words[1])})"):
                        raise PageError("the page runs on its own clock, not the test's")
                else:
                    raise PageError(f"the page test cannot play {line!r}")
            compare(i)
        except PageError as e:
            page.screenshot(os.path.join(work, f"step{i}.failed.png"))
            raise PageError(f"step {i} ({'; '.join(group)}): {e}")
    if boxes:
        raise PageError(f"the replay showed boxes the page did not: {boxes}")
    return failures


def main():
    site, replay, dist, script, work = sys.argv[1:6]
    os.makedirs(work, exist_ok=True)
    options, groups = read_script(script)
    seed = options[options.index("--seed") + 1] if "--seed" in options else "1"
    shots, boxes = run_replay(os.path.abspath(replay), dist, options, groups, os.path.abspath(work))
    top_ten = [b["text"] for b in boxes if b["caption"] == "High Scorers"]
    page = Browser(site)
    try:
        use_test_clock(page)
        page.open(f"?seed={seed}")
        failures = play(page, groups, shots, boxes, work)
        page.settle()
        messages = list(page.messages)
        if top_ten:
            top_ten_kept(page, seed, top_ten[-1])
            messages += page.messages
    finally:
        page.close()
    for m in messages:
        print("the page said:", m)
    if failures or messages:
        sys.exit(1)
    print(f"{len(groups)} steps: every board equals the replay's, no console error or warning"
          + (", the top ten kept across a browser restart" if top_ten else ""))


if __name__ == "__main__":
    try:
        main()
    except PageError as e:
        print("FAILED:", e)
        sys.exit(1)
