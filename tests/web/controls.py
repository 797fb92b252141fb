#!/usr/bin/env python3
"""The page's menus, boxes, dialogs and help viewer used as a player uses them, mostly by keys:
the menu bar by Alt, the arrows and Enter, with the check marks the game sets; a dialog's radio
buttons walked by the arrows (over the disabled ones), Tab, Escape, Enter and the OK button's
mnemonic; the name box's limit (a refused character never shows, the caret stays where typing
put it); a box answered by its letter, not by Escape, and one by Enter; the help viewer's
contents, links, back and search, by its buttons' letters.
The board the keys lead to is dm-replay's screenshot of the same answers, pixel for pixel.

usage: controls.py SITE DM_REPLAY DIST WORKDIR
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from browser import Browser, PageError  # noqa: E402
import png  # noqa: E402

CM_SOUNDON, CM_SOUNDOFF, CM_HELP = 132, 133, 127
NAME = "Anna" + "W" * 10  # more than the box takes: its width stops the W's
REPLAY = f"""#! --seed 3
menu 101
dialog cancel
answer ok
menu 101
dialog ok
dialog ok 102
dialog ok {NAME}
shot board.png
"""

KEYS = {"Enter": 13, "Escape": 27, "Tab": 9, "ArrowUp": 38, "ArrowDown": 40, "ArrowLeft": 37,
        "ArrowRight": 39, "End": 35, "Alt": 18}


def key(page, name, modifiers=0):
    page.call("Input.dispatchKeyEvent", type="rawKeyDown", key=name, code=name,
              windowsVirtualKeyCode=KEYS[name], modifiers=modifiers)
    page.call("Input.dispatchKeyEvent", type="keyUp", key=name, code=name,
              windowsVirtualKeyCode=KEYS[name], modifiers=modifiers)


def alt_letter(page, letter):
    page.call("Input.dispatchKeyEvent", type="keyDown", key=letter, code="Key" + letter.upper(),
              windowsVirtualKeyCode=ord(letter.upper()), modifiers=1)
    page.call("Input.dispatchKeyEvent", type="keyUp", key=letter, code="Key" + letter.upper(),
              windowsVirtualKeyCode=ord(letter.upper()), modifiers=1)


def letter_key(page, letter):
    """A letter pressed on its own, as a player answers a box by its button's letter."""
    page.call("Input.dispatchKeyEvent", type="keyDown", key=letter, code="Key" + letter.upper(),
              windowsVirtualKeyCode=ord(letter.upper()), text=letter)
    page.call("Input.dispatchKeyEvent", type="keyUp", key=letter, code="Key" + letter.upper(),
              windowsVirtualKeyCode=ord(letter.upper()))


class Checks:
    def __init__(self):
        self.problems = []

    def expect(self, got, want, what):
        if got != want:
            self.problems.append(f"{what}: {got!r}, expected {want!r}")


def dialog_state(page):
    """The open dialog's caption, the focused control and the radio buttons' checks."""
    return page.eval("""(() => { const d = document.querySelector('.dialog');
        if (!d) return null;
        const f = document.activeElement;
        return [d.querySelector('.caption span').textContent, f && f.dataset.id ? Number(f.dataset.id) : 0,
                [...d.querySelectorAll('input[type=radio]')].map((r) => r.checked)]; })()""")


def wait_dialog(page, caption):
    page.wait_for(f"(() => {{ const d = document.querySelector('.dialog');"
                  f" return !!d && d.querySelector('.caption span').textContent === {caption!r}; }})()",
                  what=f"the dialog {caption!r}")
    page.settle()


def menu_marks(page, bar_index):
    """The popup of a bar title opened by the keyboard: its items' texts and check marks."""
    return page.eval(f"""[...document.querySelectorAll('.popup .item')].map((i) =>
        [i.textContent, i.classList.contains('checked')])""")


def open_by_keys(page, bar_index, popup=True):
    """Alt alone puts the bar in the keyboard's hands; the arrows walk it; Enter opens."""
    key(page, "Alt")
    page.settle()
    page.wait_for("!!document.querySelector('#menubar .bar-item.open')", what="Alt to open the bar")
    for _ in range(bar_index):
        key(page, "ArrowRight")
    key(page, "Enter")
    if popup:
        page.wait_for("!!document.querySelector('.popup')", what="Enter to open the popup")


def menus(page, c):
    open_by_keys(page, 2)
    c.expect(menu_marks(page, 2), [["Sound on", True], ["Sound off", False]], "the Sound menu")
    key(page, "ArrowDown")
    key(page, "Enter")  # the second item: Sound off
    page.settle()
    open_by_keys(page, 2)
    c.expect(menu_marks(page, 2), [["Sound on", False], ["Sound off", True]], "Sound after Sound off")
    key(page, "Enter")  # Sound on again
    page.settle()
    open_by_keys(page, 2)
    key(page, "Escape")
    c.expect(page.eval("!!document.querySelector('.popup')"), False, "Escape to close the popup")


def dialogs(page, c):
    open_by_keys(page, 0)
    key(page, "Enter")  # Play new game
    wait_dialog(page, "Choose an option")
    c.expect(dialog_state(page)[1:], [101, [True, False, False, False]], "the variants as they open")
    key(page, "ArrowDown")  # the other variants are disabled: the walk reaches Ok
    page.settle()
    c.expect(dialog_state(page)[1:], [1, [True, False, False, False]], "Down over the disabled variants")
    key(page, "ArrowUp")
    page.settle()
    c.expect(dialog_state(page)[1], 101, "Up back to the variant")
    key(page, "Tab")
    c.expect(dialog_state(page)[1], 1, "Tab over the disabled variants")
    key(page, "Tab", modifiers=8)
    c.expect(dialog_state(page)[1], 101, "Shift+Tab back")
    key(page, "Escape")
    page.settle()
    c.expect(dialog_state(page), None, "Escape to cancel the dialog")
    # The game says so when its dialog is cancelled; Enter answers the box.
    page.wait_for("dicemere.boxText() !== null", what="the game's box after the cancel")
    c.expect(page.eval("dicemere.boxText()"), "Error executing TPlayOptionDialog", "the box after the cancel")
    key(page, "Enter")
    page.settle()

    open_by_keys(page, 0)
    key(page, "Enter")
    wait_dialog(page, "Choose an option")
    key(page, "Enter")
    wait_dialog(page, "Number of players")
    for k in ("ArrowDown", "ArrowDown", "ArrowRight", "ArrowUp", "ArrowLeft"):
        key(page, k)
    page.settle()
    c.expect(dialog_state(page)[1:], [102, [False, True, False, False, False]],
             "the seating walked down three and back two by the arrows")
    key(page, "Enter")
    wait_dialog(page, "Enter Name:")
    box = "document.querySelector('.dialog input[type=text]')"
    c.expect(page.eval(f"[{box}.value, {box}.selectionStart, {box}.selectionEnd]"), ["Player 1", 0, 8],
             "the name box as it opens")
    # Every value the box holds as the page's own handling of an edit is done.
    page.eval(f"window.seen = []; {box}.addEventListener('input', () => seen.push({box}.value))")
    page.type_text("Ana")
    key(page, "ArrowLeft")
    page.type_text("n")
    page.settle()
    c.expect(page.eval(f"[{box}.value, {box}.selectionStart]"), ["Anna", 3], "a letter typed before the last")
    key(page, "End")
    page.type_text(NAME[4:])
    page.settle()
    taken = page.eval(f"{box}.value")
    if not (taken.startswith("AnnaWW") and len(taken) < len(NAME)):
        c.problems.append(f"the name box took {taken!r} of {NAME!r}: its width should stop it")
    shown = page.eval("seen")
    c.expect([s for s in shown if len(s) > len(taken)], [], "texts longer than the box takes, shown")
    alt_letter(page, "o")  # the OK button's mnemonic
    page.settle()
    c.expect(dialog_state(page), None, "Alt+O to press OK")


def boxes(page, c):
    open_by_keys(page, 5, popup=False)  # Quit, on the bar itself: Enter chooses it
    page.wait_for("dicemere.boxText() !== null", what="the Quit box")
    c.expect(page.eval("[dicemere.modal(), dicemere.boxText()]"), ["Quit", "Do you want to quit?"], "the Quit box")
    # A box of Yes and No has no answer for Escape; its letters answer it.
    key(page, "Escape")
    page.settle()
    c.expect(page.eval("dicemere.modal()"), "Quit", "the Quit box after Escape")
    letter_key(page, "n")  # No
    page.settle()
    c.expect(page.eval("dicemere.modal()"), None, "N to answer the Quit box")
    open_by_keys(page, 4)
    key(page, "ArrowDown")
    key(page, "Enter")  # Top Ten Scores
    page.wait_for("dicemere.boxText() !== null", what="the top-ten box")
    c.expect(page.eval("dicemere.modal()"), "High Scorers", "the top-ten box")
    key(page, "Enter")
    page.settle()
    c.expect(page.eval("dicemere.modal()"), None, "Enter to close the top-ten box")


def help_viewer(page, c, work):
    open_by_keys(page, 6)
    key(page, "Enter")  # Help
    page.wait_for("!!document.getElementById('help')", what="the help viewer")
    page.settle()
    state = """(() => { const h = document.getElementById('help');
        const view = h.querySelector('.view').shadowRoot;
        return [h.querySelector('.caption span').textContent, h.querySelector('.label').textContent,
                h.querySelectorAll('.list .topic').length, view.querySelectorAll('a').length,
                [...h.querySelectorAll('.toolbar button')].map((b) => b.disabled)]; })()"""
    title, label, topics, links, buttons = page.eval(state)
    c.expect(label, "Topics", "the help's contents list")
    if topics < 2 or links < 1:
        c.problems.append(f"the help opens with {topics} topics listed and {links} links in its first topic")
    c.expect(buttons[1:3], [True, True], "Back and Forward as the help opens")
    page.screenshot(os.path.join(work, "help.png"))
    # A link: its topic replaces the first, Back returns to it.
    page.eval("document.getElementById('help').querySelector('.view').shadowRoot.querySelector('a').click()")
    after = page.eval(state)
    if after[0] == title:
        c.problems.append(f"a link in the help's first topic left it at {title!r}")
    c.expect(after[4][1], False, "Back after a link")
    alt_letter(page, "b")
    c.expect(page.eval(state)[0], title, "Alt+B back to the first topic")
    key(page, "Alt")  # the viewer's keys are its own: the board's menu bar stays closed
    c.expect(page.eval("!!document.querySelector('#menubar .bar-item.open')"), False, "Alt in the help")
    # A search: the topics that have the word, the first of them shown.
    page.call("Input.dispatchKeyEvent", type="rawKeyDown", key="f", code="KeyF",
              windowsVirtualKeyCode=70, modifiers=2)
    page.call("Input.dispatchKeyEvent", type="keyUp", key="f", code="KeyF", windowsVirtualKeyCode=70, modifiers=2)
    c.expect(page.eval("document.activeElement.id"), "help-search", "Ctrl+F to the search box")
    page.type_text("dice")
    key(page, "Enter")
    page.settle()
    page.wait_for("document.querySelector('#help .label').textContent !== 'Topics'", what="the search's answer")
    found = page.eval("document.querySelector('#help .label').textContent")
    if not found.endswith("found") or found.startswith("No"):
        c.problems.append(f"a search for 'dice' says {found!r}")
    page.screenshot(os.path.join(work, "help-search.png"))
    page.eval("document.querySelector('#help .list .topic:last-child').click()")
    alt_letter(page, "c")
    c.expect(page.eval(state)[0], title, "Alt+C to the contents")
    # The list and the page agree: the contents bring back the whole list, its highlight on them.
    listed = page.eval("""(() => { const h = document.getElementById('help');
        const on = h.querySelector('.list .topic.selected');
        return [h.querySelector('.label').textContent, h.querySelectorAll('.list .topic').length,
                on ? on.textContent : null, h.querySelector('#help-search').value]; })()""")
    c.expect(listed[0], "Topics", "the list after Contents from a search")
    c.expect(listed[1], topics, "the topics listed after Contents from a search")
    c.expect(listed[2] is not None and title.startswith(listed[2]), True,
             f"the highlighted topic after Contents ({listed[2]!r}) against the page ({title!r})")
    c.expect(listed[3], "", "the search box after Contents")
    page.click_element("#help .caption .close")
    c.expect(page.eval("!!document.getElementById('help')"), False, "the help's close box")


def main():
    site, replay, dist, work = sys.argv[1:5]
    work = os.path.abspath(work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "replay.script")
    with open(script, "w") as f:
        f.write(REPLAY)
    subprocess.run([os.path.abspath(replay), "--seed", "3", "--shots", work, "--drive-c",
                    os.path.join(work, "drive-c"), script], cwd=dist, check=True, capture_output=True)
    c = Checks()
    page = Browser(site)
    try:
        page.open("?seed=3")
        for part in (menus, dialogs):
            part(page, c)
        page.settle()
        w, h, rgb = page.board_pixels()
        ew, eh, want = png.read_rgb(os.path.join(work, "board.png"))
        if (w, h, rgb) != (ew, eh, want):
            page.screenshot(os.path.join(work, "board.page.png"))
            c.problems.append("the board after the dialogs by keys is not the replay's (page written to "
                              f"{work}/board.page.png)")
        # Begun by keys alone (Alt is no gesture to the browser, Enter is), the page's audio
        # runs: the roll's sounds are handed to it.
        page.mouse(*page.board_point(80, 350))
        page.settle()
        fx = page.eval("dicemere.effects()")
        if fx[0] < 1 or fx[1] != "running":
            c.problems.append(f"after a game begun by keys, a roll's effects: {fx[0]}, audio {fx[1]}")
        boxes(page, c)
        help_viewer(page, c, work)
        c.problems += page.messages
    except PageError as e:
        page.screenshot(os.path.join(work, "failed.png"))
        c.problems.append(str(e))
    finally:
        page.close()
    for p in c.problems:
        print(p)
    if c.problems:
        sys.exit(1)
    print("menus, dialogs, boxes and help by keys and clicks as on the desktop; the board is the replay's")


if __name__ == "__main__":
    main()
