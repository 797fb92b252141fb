#!/usr/bin/env python3
"""The page on phones and tablets, in one headless Chromium with a tab (and a context) for each
screen: the first turn of a game played by taps at 390 x 844 and 844 x 390 (a phone, scale 3)
and 768 x 1024 (a tablet, scale 2), every board the replay's, the whole frame in the view and
the board on the screen as the replay's shot enlarged by the page's scale, the help by taps
inside the view; the phone turned in
the middle of a roll; the name box with the phone's keyboard up; the page installable and
playing offline once visited, a new build taking the old one's place.

usage: phone.py SITE DM_REPLAY DIST SCRIPT WORKDIR
"""
import io
import json
import os
import shutil
import subprocess
import sys

import numpy
from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
from browser import Browser, PageError  # noqa: E402
import play_game  # noqa: E402
import png  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCREENS = [(390, 844, 3), (844, 390, 3), (768, 1024, 2)]
FRAME = """(() => { const f = document.getElementById('frame').getBoundingClientRect();
    const b = document.getElementById('board').getBoundingClientRect();
    const w = document.querySelector('.overlay > .window');
    const d = w ? w.getBoundingClientRect() : null;
    return { frame: [f.left, f.top, f.right, f.bottom], board: [b.left, b.top, b.width, b.height],
      window: d && [d.left, d.top, d.right, d.bottom],
      view: [document.documentElement.clientWidth, document.documentElement.clientHeight],
      ratio: devicePixelRatio }; })()"""


def in_view(rect, view, what):
    if rect[0] < -0.5 or rect[1] < -0.5 or rect[2] > view[0] + 0.5 or rect[3] > view[1] + 0.5:
        raise PageError(f"{what} {[round(v, 1) for v in rect]} is not inside the view {view}")


def check_fits(tab, what):
    g = tab.eval(FRAME)
    in_view(g["frame"], g["view"], f"{what}: the board's frame")
    if g["window"]:
        in_view(g["window"], g["view"], f"{what}: the window over the board")
    return g


def screen_board(tab, g):
    """The board as the screen shows it, in device pixels, and where it starts in them."""
    shot = numpy.asarray(Image.open(io.BytesIO(tab.screenshot())).convert("RGB"))
    r = g["ratio"]
    left, top, width, height = (v * r for v in g["board"])
    return shot, left, top, width / 632.0


def compare_enlarged(tab, g, shot_path, work, name):
    """Every device pixel of the board on the screen is the replay's pixel under it, enlarged
    nearest-neighbour by the page's scale (a neighbour at most where a board pixel's edge
    falls inside a device pixel); the board's outermost device pixels are left out."""
    screen, left, top, f = screen_board(tab, g)
    w, h, rgb = png.read_rgb(shot_path)
    want = numpy.frombuffer(rgb, numpy.uint8).reshape(h, w, 3)
    x0, y0 = int(numpy.ceil(left)) + 1, int(numpy.ceil(top)) + 1
    x1, y1 = int((left + w * f)) - 1, int((top + h * f)) - 1
    ys, xs = numpy.arange(y0, y1), numpy.arange(x0, x1)
    seen = screen[y0:y1, x0:x1].astype(int)
    ok = numpy.zeros(seen.shape[:2], bool)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            sy = numpy.clip(numpy.floor((ys + 0.5 - top) / f).astype(int) + dy, 0, h - 1)
            sx = numpy.clip(numpy.floor((xs + 0.5 - left) / f).astype(int) + dx, 0, w - 1)
            ok |= (want[sy][:, sx].astype(int) == seen).all(axis=2)
            if dx == dy == 0:
                exact = ok.copy()
    wrong = int((~ok).sum())
    if wrong:
        Image.fromarray(screen).save(os.path.join(work, f"{name}.screen.png"))
        raise PageError(f"{name}: {wrong} device pixels of the board are not the replay's enlarged by {f:.3f}")
    return float(exact.mean())


def play_by_taps(browser, screen, groups, shots, boxes, work):
    width, height, scale = screen
    name = f"{width}x{height}"
    tab = browser.new_tab()
    tab.emulate(width, height, scale=scale, mobile=True, touch=True)
    play_game.use_test_clock(tab)
    tab.open("?seed=3")
    check_fits(tab, name)
    # The page's own gestures are off the board: no double-tap zoom anywhere, no scrolling or
    # long-press menu on the board.
    gestures = tab.eval("""(() => { const c = document.getElementById('board');
        const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
        c.dispatchEvent(e);
        return [getComputedStyle(document.body).touchAction, getComputedStyle(c).touchAction, e.defaultPrevented]; })()""")
    if gestures != ["manipulation", "none", True]:
        raise PageError(f"{name}: touch-action of the page and the board, long press: {gestures}")
    failures = play_game.play(tab, groups, shots, list(boxes), work)
    g = check_fits(tab, name)
    # The help by taps: its menu, its viewer inside the view, its close box.
    tab.click_element("#menubar .bar-item:last-child")
    tab.click_element(".popup .item:first-child")
    tab.wait_for("!!document.querySelector('#help .list .topic')", what="the help viewer")
    in_view(tab.eval("(() => { const r = document.getElementById('help').getBoundingClientRect();"
                     " return [r.left, r.top, r.right, r.bottom]; })()"), g["view"], f"{name}: the help viewer")
    tab.click_element("#help .caption .close")
    tab.wait_for("!document.getElementById('help')", what="the help viewer to close")
    exact = compare_enlarged(tab, g, os.path.join(shots, f"step{len(groups)}.png"), work, name)
    tab.screenshot(os.path.join(work, f"{name}.png"))
    return tab, failures, exact, g


def turned_during_a_roll(browser, groups, shots, boxes, work):
    """On the page's own clock: the phone turned while the dice fly, then the board of the
    replay after the roll, in the other shape."""
    tab = browser.new_tab()
    tab.emulate(390, 844, scale=3, mobile=True, touch=True)
    tab.open("?seed=3")
    roll = next(i for i, g in enumerate(groups, 1) if g[-1].startswith("click"))
    play_game.play(tab, groups[:roll - 1], shots, list(boxes), work)
    presents = tab.eval("dicemere.presents()")
    tab.mouse(*tab.board_point(*map(int, groups[roll - 1][-1].split()[1:3])))
    tab.wait_for(f"dicemere.presents() > {presents} + 2", what="the roll to be under way")
    tab.emulate(844, 390, scale=3, mobile=True, touch=True)
    if tab.eval("dicemere.idle()"):
        raise PageError("the roll was over before the phone was turned")
    g = check_fits(tab, "turned during a roll")
    tab.settle()
    w, h, rgb = tab.board_pixels()
    if rgb != png.read_rgb(os.path.join(shots, f"step{roll}.png"))[2]:
        raise PageError("turned during a roll, the board after it is not the replay's")
    compare_enlarged(tab, check_fits(tab, "after the roll"), os.path.join(shots, f"step{roll}.png"),
                     work, "turned")
    tab.close_tab()
    return g


def keyboard_up(browser, groups, work):
    """The name box takes the phone's keyboard (a text field, focused by the tap); with the
    keyboard taking the lower half of the view the dialog and the whole board stay in view."""
    tab = browser.new_tab()
    tab.emulate(390, 844, scale=3, mobile=True, touch=True)
    play_game.use_test_clock(tab)
    tab.open("?seed=3")
    # The new game's dialogs, up to the name box (the first group's last line answers it).
    first = groups[0]
    play_game.choose_menu(tab, int(first[0].split()[1]))
    for line in first[1:-1]:
        play_game.answer_dialog(tab, line)
    tab.wait_for("!!document.querySelector('.dialog input[type=text]')", what="the name box")
    tab.click_element(".dialog input[type=text]")
    focused = tab.eval("""(() => { const e = document.activeElement;
        return [e.tagName, e.type, e.inputMode || '', e.readOnly]; })()""")
    if focused[:2] != ["INPUT", "text"] or focused[3]:
        raise PageError(f"a tap on the name box leaves the focus at {focused}")
    tab.emulate(390, 844 - 420, scale=3, mobile=True, touch=True)
    tab.wait_for("document.documentElement.clientHeight === 424", what="the smaller view")
    check_fits(tab, "with the keyboard up")
    if not tab.eval("!!document.querySelector('.overlay > .window')"):
        raise PageError("the name dialog is gone with the keyboard up")
    tab.screenshot(os.path.join(work, "keyboard.png"))
    tab.close_tab()


def installable_and_offline(browser, groups, shots, boxes, work):
    """The manifest names the game and its icons; once visited, the page starts and plays the
    first turn with the server gone; a new build of the site replaces the kept one."""
    site = os.path.join(work, "site")
    shutil.rmtree(site, ignore_errors=True)
    shutil.copytree(browser.site, site)
    own = Browser(site)
    try:
        tab = own.new_tab()
        tab.emulate(390, 844, scale=3, mobile=True, touch=True)
        play_game.use_test_clock(tab)
        tab.open("?seed=3")
        manifest = tab.call("Page.getAppManifest")
        parsed = json.loads(manifest.get("data") or "{}")
        sizes = sorted(i["sizes"] for i in parsed.get("icons", []))
        if manifest.get("errors") or parsed.get("name") != "Dicemere" or sizes != ["192x192", "512x512"]:
            raise PageError(f"the manifest: {manifest.get('errors')} {parsed.get('name')} {sizes}")
        icons = tab.eval("""Promise.all(['icons/dicemere-192.png', 'icons/dicemere-512.png', 'icons/dicemere-32.png']
            .map((u) => new Promise((ok) => { const i = new Image(); i.onload = () => ok(i.naturalWidth);
              i.onerror = () => ok(0); i.src = u; })))""")
        if icons != [192, 512, 32]:
            raise PageError(f"the icons load as {icons}")
        # What the page fetched was compressed on the way.
        wasm = tab.eval("""(() => { const e = performance.getEntriesByType('resource')
            .find((r) => r.name.endsWith('/dicemere.wasm')); return e && [e.encodedBodySize, e.decodedBodySize]; })()""")
        if not wasm or not wasm[0] < wasm[1] / 2:
            raise PageError(f"the program came uncompressed: {wasm}")
        tab.wait_for("navigator.serviceWorker.controller !== null", what="the service worker")
        version = tab.eval("caches.keys()")
        port = own.site_url.rstrip("/").rsplit(":", 1)[1]
        own.stop_server()
        tab.call("Page.reload")
        tab.wait_for("window.dicemere && dicemere.idle() && !document.getElementById('frame').hidden",
                     timeout=60, what="the first board offline")
        if play_game.play(tab, groups, shots, list(boxes), work):
            raise PageError("offline, the first turn's boards are not the replay's")
        # A new build: another page, and its worker (made by the build's own last step).
        with open(os.path.join(site, "index.html"), "a") as f:
            f.write("<!-- the next build -->\n")
        subprocess.run(["cmake", f"-DSITE={site}", f"-DTEMPLATE={ROOT}/platform/backends/web/cache_worker.js.in",
                        "-DGZIP=gzip", "-DBROTLI=brotli", "-P", f"{ROOT}/platform/backends/web/finish_site.cmake"],
                       check=True)
        own.start_server(port)
        tab.open("?seed=3")
        tab.wait_for(f"caches.keys().then((k) => k.length === 1 && k[0] !== {json.dumps(version[0])})",
                     what="the new build's copy in place of the old")
        tab.open("?seed=3")
        if not tab.eval("[...document.childNodes].some((n) => n.nodeType === 8 && n.data.includes('the next build'))"):
            raise PageError("after a new build the page is still the old one")
        return tab.messages
    finally:
        own.close()


def main():
    site, replay, dist, script, work = sys.argv[1:6]
    work = os.path.abspath(work)
    os.makedirs(work, exist_ok=True)
    options, groups = play_game.read_script(script)
    shots, boxes = play_game.run_replay(os.path.abspath(replay), dist, options, groups, work)
    browser = Browser(site)
    failures, messages, report = 0, [], []
    try:
        for screen in SCREENS:
            tab, f, exact, g = play_by_taps(browser, screen, groups, shots, boxes, work)
            failures += f
            messages += tab.messages
            report.append(f"{screen[0]}x{screen[1]}: {g['board'][2] * g['ratio'] / 632:.2f} device pixels "
                          f"per board pixel, {exact:.0%} of them exactly under their own")
            tab.close_tab()
        turned_during_a_roll(browser, groups, shots, boxes, work)
        keyboard_up(browser, groups, work)
        messages += browser.messages + [m for t in browser.tabs for m in t.messages]
        messages += installable_and_offline(browser, groups, shots, boxes, work)
    finally:
        browser.close()
    for m in messages:
        print("the page said:", m)
    if failures or messages:
        sys.exit(1)
    print("; ".join(report))
    print("played by taps on three screens, turned during a roll, the name box with the keyboard up,"
          " installable and offline, a new build replacing the kept one")


if __name__ == "__main__":
    try:
        main()
    except PageError as e:
        print("FAILED:", e)
        sys.exit(1)
