#!/usr/bin/env python3
"""The web page without its storage: IndexedDB missing (a private window, storage refused)
and IndexedDB full. Either way the page says so on its console's information level, writes no
error or warning, and the game plays on exactly as the replay does: the first steps of a game,
each board compared with dm-replay's screenshot.

usage: storage_faults.py SITE DM_REPLAY DIST SCRIPT WORKDIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from browser import Browser, PageError  # noqa: E402
import play_game  # noqa: E402

FAULTS = {
    "storage unavailable": "Object.defineProperty(window, 'indexedDB', { get() { return undefined; } });",
    # Every write into the database is refused as a full disk would refuse it.
    "storage full": """IDBObjectStore.prototype.put = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };""",
}


def main():
    site, replay, dist, script, work = sys.argv[1:6]
    options, groups = play_game.read_script(script)
    seed = options[options.index("--seed") + 1] if "--seed" in options else "1"
    failed = False
    for name, source in FAULTS.items():
        where = os.path.abspath(os.path.join(work, name.replace(" ", "_")))
        os.makedirs(where, exist_ok=True)
        shots, boxes = play_game.run_replay(os.path.abspath(replay), dist, options, groups, where)
        page = Browser(site)
        try:
            page.before_page_scripts(source)
            page.open(f"?seed={seed}")
            differing = play_game.play(page, groups, shots, boxes, where)
            said = [i for i in page.infos if i.startswith("Drive C:")]
            problems = list(page.messages)
            if differing:
                problems.append(f"{differing} boards differ from the replay's")
            if not said:
                problems.append("the page did not say that the drive is not kept")
        except PageError as e:
            problems = [str(e)]
        finally:
            page.close()
        for p in problems:
            print(f"{name}: {p}")
        failed |= bool(problems)
        if not problems:
            print(f"{name}: the game plays on ({len(groups)} steps as the replay), and the page says: {said[0]}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
