#!/usr/bin/env python3
"""The page as a screen reader meets it, read from Chromium's accessibility tree: the board is
named; after each action of the first turn the live region says in words what changed, and
the facts it says (the dice on the table, the score entered and by whom, whose turn) are
dm-replay's state after the same action; the name dialog is named by its caption; the menu
bar's and a popup's items, and the help's topic list, are there by name, and the topic list
is gone through by the arrow keys.

usage: access.py SITE DM_REPLAY DIST SCRIPT WORKDIR
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from browser import Browser, PageError  # noqa: E402
import play_game  # noqa: E402

CATEGORIES = ["Yacht", "Large Straight", "Small Straight", "Four of a Kind", "Full House", "Sixes",
              "Fives", "Fours", "Threes", "Twos", "Ones", "Choice"]


def replay_states(replay, dist, options, groups, work):
    """dm-replay's state before the script and after each of its groups."""
    lines = ["dump"]
    for g in groups:
        lines += g + ["dump"]
    script = os.path.join(work, "states.script")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    drive = os.path.join(work, "states-drive-c")
    shutil.rmtree(drive, ignore_errors=True)
    out = subprocess.run([replay, *options, "--drive-c", drive, script], capture_output=True, text=True,
                         cwd=dist, check=True)
    return [json.loads(l)["state"] for l in out.stdout.splitlines() if l.startswith('{"state"')]


def ax_nodes(page):
    nodes = page.call("Accessibility.getFullAXTree")["nodes"]
    return {n["nodeId"]: n for n in nodes if not n.get("ignored")}


def role(n):
    return n.get("role", {}).get("value")


def name(n):
    return n.get("name", {}).get("value", "")


def text_under(nodes, node):
    """The text of a node's static text descendants."""
    out, todo = [], list(node.get("childIds", []))
    while todo:
        n = nodes.get(todo.pop(0))
        if not n:
            continue
        if role(n) == "StaticText":
            out.append(name(n))
        todo = n.get("childIds", []) + todo
    return "".join(out)


def expected_facts(before, after):
    """What the words after an action must say, from the replay's states around it."""
    facts = []
    if after["GameInProgress"] and not before["GameInProgress"]:
        facts.append("A new game.")
    for seat, (a, b) in enumerate(zip(after["ScoreSheets"], before["ScoreSheets"])):
        for c, (v, w) in enumerate(zip(a["Scores"], b["Scores"])):
            if v >= 0 and w < 0 and before["GameInProgress"]:
                who = after["PlayerNames"][seat].strip() or "The computer"
                facts.append(f"{who} scores {v} for {CATEGORIES[c]}; total {a['Total']}.")
    moved = [(d["Face"], d["InCup"]) for d in after["Dice"]] != [(d["Face"], d["InCup"]) for d in before["Dice"]]
    table = [str(d["Face"]) for d in after["Dice"] if not d["InCup"] and d["Face"] > 0]
    if moved and table:
        facts.append("On the table: " + (", ".join(table[:-1]) + " and " + table[-1] if len(table) > 1 else table[0]) + ".")
    who = after["PlayerNames"][after["CurrentPlayer"]].strip() or "The computer"
    if after["HandOverPending"] and not before["HandOverPending"]:
        facts.append(f"{who}'s turn is over.")
    elif not after["HandOverPending"] and after["CurrentPlayer"] != before["CurrentPlayer"]:
        facts.append(f"{who}'s turn.")
    return facts


def main():
    site, replay, dist, script, work = sys.argv[1:6]
    work = os.path.abspath(work)
    os.makedirs(work, exist_ok=True)
    options, groups = play_game.read_script(script)
    states = replay_states(os.path.abspath(replay), dist, options, groups, work)
    page = Browser(site)
    problems = []
    try:
        play_game.use_test_clock(page)
        page.open("?seed=3")
        page.call("Accessibility.enable")
        nodes = ax_nodes(page)
        board = [n for n in nodes.values() if role(n) == "image" and name(n).startswith("The board")]
        status = [n for n in nodes.values() if role(n) == "status"]
        if not board or not status:
            problems.append(f"no named board ({len(board)}) or live region ({len(status)}) in the tree")
        bar = [name(n) for n in nodes.values() if role(n) == "menuitem"]
        if bar[:2] != ["Play", "Oops!"] or "Help" not in bar:
            problems.append(f"the menu bar's items in the tree: {bar}")

        # The name dialog, named by its caption.
        first = groups[0]
        play_game.choose_menu(page, int(first[0].split()[1]))
        for line in first[1:-1]:
            play_game.answer_dialog(page, line)
        page.wait_for("!!document.querySelector('.dialog input[type=text]')", what="the name box")
        caption = page.eval("dicemere.modal()")
        dialogs = [name(n) for n in ax_nodes(page).values() if role(n) == "dialog"]
        if dialogs != [caption]:
            problems.append(f"the dialogs in the tree are {dialogs}, the one open is {caption!r}")
        play_game.answer_dialog(page, first[-1])

        for i, group in enumerate(groups):
            facts = expected_facts(states[i], states[i + 1])
            if i > 0:
                for line in group:
                    page.mouse(*page.board_point(*map(int, line.split()[1:3])))
            # (The words come once the game waits again: what it waits for first is them all.)
            try:
                page.wait_for(f"dicemere.idle() && {json.dumps(facts)}.every((f) => dicemere.said()[1].includes(f))",
                              what="the words")
            except PageError:
                pass
            said = page.eval("dicemere.said()[1]")
            nodes = ax_nodes(page)
            live = [text_under(nodes, n) for n in nodes.values() if role(n) == "status"]
            if live != [said]:
                problems.append(f"step {i + 1}: the live region in the tree says {live}, the page {said!r}")
            for fact in facts:
                if fact not in said:
                    problems.append(f"step {i + 1} ({'; '.join(group)}): {said!r} does not say {fact!r}")
            print(f"{'; '.join(group)}: {said}")

        # A popup's items, and the help's topics, by name; the topics by the arrow keys.
        page.click_element("#menubar .bar-item:last-child")
        items = [name(n) for n in ax_nodes(page).values() if role(n) == "menuitem"]
        if len(items) <= len(bar):
            problems.append(f"the Help menu's items are not in the tree: {items}")
        page.click_element(".popup .item:first-child")
        page.wait_for("!!document.querySelector('#help .list .topic')", what="the help viewer")
        nodes = ax_nodes(page)
        lists = [n for n in nodes.values() if role(n) == "listbox"]
        options_ = [name(n) for n in nodes.values() if role(n) == "option"]
        if [name(n) for n in lists] != ["Topics"] or len(options_) < 3:
            problems.append(f"the help's topic list in the tree: {[name(n) for n in lists]}, {len(options_)} topics")
        help_names = [name(n) for n in nodes.values() if role(n) == "dialog"]
        if not help_names or not help_names[0]:
            problems.append(f"the help viewer is not named by its caption: {help_names}")
        page.eval("document.querySelector('#help .list').focus()")
        titles = []
        for key in ("ArrowDown", "ArrowDown", "ArrowUp", "End"):
            page.call("Input.dispatchKeyEvent", type="rawKeyDown", key=key, code=key,
                      windowsVirtualKeyCode={"ArrowDown": 40, "ArrowUp": 38, "End": 35}[key])
            page.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=key)
            titles.append(page.eval("document.querySelector('#help .list .topic.selected').textContent"))
        if not (titles[0] != titles[1] and titles[2] == titles[0] and titles[3] == options_[-1]):
            problems.append(f"the arrow keys through the topics: {titles}")
        selected = [name(n) for n in ax_nodes(page).values()
                    if role(n) == "option" and n.get("properties") and
                    any(p["name"] == "selected" and p["value"]["value"] for p in n["properties"])]
        if selected != [titles[-1]]:
            problems.append(f"the selected topic in the tree: {selected}, the page's {titles[-1]!r}")
        problems += page.messages
    finally:
        page.close()
    for p in problems:
        print("PROBLEM:", p)
    if problems:
        sys.exit(1)
    print("the board and the live region named, the words after each action the replay's facts, "
          "the dialog, menus and help topics in the tree, the topics by the arrow keys")


if __name__ == "__main__":
    try:
        main()
    except PageError as e:
        print("FAILED:", e)
        sys.exit(1)
