#!/usr/bin/env python3
"""The page where it used to fail a player: its menus, its name box, the keys and gestures that
leave it, its storage, and how it is served. One browser; each case opens the page afresh on a
cleared origin and says what went wrong.

usage: page_faults.py SITE WORKDIR
"""
import functools
import http.server
import json
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from browser import Browser, PageError, Tab  # noqa: E402

TOPTEN = "/drive_c/WINDOWS/dmkel30a.dat"
CUP = (80, 350)
NOTE_SHOWN = "(document.getElementById('note') || { hidden: true }).hidden === false"
KEYS = {"Enter": 13, "Escape": 27, "ArrowLeft": 37, "ArrowRight": 39, "Alt": 18}

# What a case runs in the page's origin to plant and read the stored drive, as the page keeps it:
# IndexedDB "/drive_c", store FILE_DATA, keyed by path, {timestamp, mode, contents}.
STORE_JS = """
window.driveDb = () => new Promise((resolve, reject) => {
  const r = indexedDB.open('/drive_c', 21);
  r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
  r.onsuccess = () => resolve(r.result);
  r.onerror = () => reject(r.error);
});
window.plant = async (entries) => {
  const db = await driveDb();
  const tx = db.transaction(['FILE_DATA'], 'readwrite');
  for (const [key, value] of entries) tx.objectStore('FILE_DATA').put(value, key);
  await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onabort = () => reject(tx.error); });
  db.close();
};
window.storedDrive = async () => {
  const db = await driveDb();
  const tx = db.transaction(['FILE_DATA'], 'readonly');
  const out = {};
  await new Promise((resolve, reject) => {
    const c = tx.objectStore('FILE_DATA').openCursor();
    c.onsuccess = () => {
      if (!c.result) return resolve();
      const v = c.result.value;
      out[c.result.key] = { date: v.timestamp instanceof Date, contents: v.contents ? [...v.contents] : null };
      c.result.continue();
    };
    c.onerror = () => reject(c.error);
  });
  db.close();
  return out;
};
"""


class Plays:
    """What a player does on a tab of the page."""

    def key(self, name, modifiers=0):
        self.call("Input.dispatchKeyEvent", type="rawKeyDown", key=name, code=name,
                  windowsVirtualKeyCode=KEYS[name], modifiers=modifiers)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=name, code=name,
                  windowsVirtualKeyCode=KEYS[name], modifiers=modifiers)

    def bar(self, title):
        self.click_element(f"#menubar .bar-item:nth-child({title + 1})")

    def popup(self):
        return self.eval("""(() => { const p = document.querySelector('.popup');
            return p ? [...document.querySelectorAll('#menubar .bar-item')].findIndex((b) => b.classList.contains('open')) : -1; })()""")

    def board_click(self, x, y):
        self.mouse(*self.board_point(x, y))

    def wait_dialog(self, caption):
        self.wait_for(f"dicemere.modal() === {caption!r}", what=f"the dialog {caption!r}")
        self.settle()

    def name_box(self):
        return self.eval("document.querySelector('.dialog input[type=text]').value")

    def new_game(self, name=None):
        """Play new game, one player, the name as given (typed) or as offered."""
        self.bar(0)
        self.click_element(".popup .item:nth-child(1)")
        self.wait_dialog("Choose an option")
        self.key("Enter")
        self.wait_dialog("Number of players")
        self.key("Enter")
        self.wait_dialog("Enter Name:")
        if name is not None:
            self.call("Input.insertText", text=name)
        self.key("Enter")
        self.settle()


class PlayingTab(Plays, Tab):
    pass


class Page(Plays, Browser):
    def __init__(self, site):
        super().__init__(site)
        self.scripts = []
        self.origin = self.url.rstrip("/")

    def fresh(self, before=None):
        """A cleared origin, a blank page of it with the storage helpers, and what the next
        load runs before the page's scripts."""
        for s in self.scripts:
            self.call("Page.removeScriptToEvaluateOnNewDocument", identifier=s)
        self.scripts = []
        self.call("Storage.clearDataForOrigin", origin=self.origin, storageTypes="all")
        self.call("Page.navigate", url=self.url + "blank-of-the-origin")
        self.wait_for("document.readyState === 'complete'")
        self.messages, self.infos, self.dialogs = [], [], []
        self.eval(STORE_JS)
        if before:
            self.scripts.append(self.call("Page.addScriptToEvaluateOnNewDocument", source=before)["identifier"])

    def start(self, query="?seed=3"):
        self.open(query)
        self.eval(STORE_JS)

def menus(page, problems):
    page.fresh()
    page.start()
    page.new_game()
    # A click that closes a menu only closes it: not a roll of the dice under it.
    before = page.board_pixels()
    page.bar(1)  # Oops!
    if page.popup() != 1:
        problems.append("the Oops! menu did not open")
    page.board_click(*CUP)
    page.settle()
    if page.popup() != -1:
        problems.append("a click on the board left the menu open")
    if page.board_pixels() != before:
        problems.append("the click that closed the menu also reached the board (the dice were rolled)")
    # The same for the bar the keyboard holds.
    page.key("Alt")
    page.settle()
    page.wait_for("!!document.querySelector('#menubar .bar-item.open')", what="Alt to open the bar")
    page.board_click(*CUP)
    page.settle()
    if page.board_pixels() != before:
        problems.append("the click that left the bar Alt opened also reached the board")
    # A press on the bar while the game is busy (the roll's pauses): nothing opens until the
    # game is ready again, then the popup does.
    page.board_click(*CUP)
    page.bar(4)  # Scores
    opened_busy = page.popup()
    busy = not page.eval("dicemere.idle()")
    page.settle()
    if not busy:
        problems.append("the roll was over before the bar was pressed: nothing was checked")
    elif opened_busy != -1:
        problems.append("the bar opened while the game was busy")
    if page.popup() != 4:
        problems.append(f"the popup pressed while busy is not open once the game is ready ({page.popup()})")
    page.key("Escape")
    if page.board_pixels() == before:
        problems.append("the click on the cup with no menu open did not roll")


def name_box(page, problems):
    page.fresh()
    page.start()
    page.bar(0)
    page.click_element(".popup .item:nth-child(1)")
    page.wait_dialog("Choose an option")
    page.key("Enter")
    page.wait_dialog("Number of players")
    page.key("Enter")
    page.wait_dialog("Enter Name:")
    # An input method composes "Pia" in three steps, then a dead key and "e" make "ë".
    for step in ("P", "Pi", "Pia"):
        page.call("Input.imeSetComposition", text=step, selectionStart=len(step), selectionEnd=len(step))
    page.call("Input.insertText", text="Pia")
    page.call("Input.imeSetComposition", text="\u00a8", selectionStart=1, selectionEnd=1)
    page.call("Input.insertText", text="\u00eb")
    page.settle()
    if page.name_box() != "Pia\u00eb":
        problems.append(f"composed text: the box holds {page.name_box()!r}, not 'Pia\u00eb'")
    # The euro sign is in the game's code page (0x80); a letter outside it is refused.
    page.call("Input.insertText", text="\u20ac")
    page.call("Input.insertText", text="\u0101")
    page.settle()
    if page.name_box() != "Pia\u00eb\u20ac":
        problems.append(f"the euro sign and a letter the code page lacks: the box holds {page.name_box()!r}")
    # A paste longer than the box takes is cut to what it takes.
    page.eval("document.querySelector('.dialog input[type=text]').select()")
    page.call("Input.insertText", text="Konstantinopolous")
    page.settle()
    if page.name_box() != "Konstant":
        problems.append(f"a long paste: the box holds {page.name_box()!r}, not its first eight letters")
    page.eval("document.querySelector('.dialog input[type=text]').select()")
    page.call("Input.insertText", text="Zo\u00eb\u20ac")
    page.key("Enter")
    page.settle()
    # The boxes show the name as the desktop does: the euro sign, not an invisible control.
    page.bar(4)
    page.click_element(".popup .item:nth-child(1)")  # Current Totals
    page.wait_for("dicemere.boxText() !== null", what="the totals box")
    text = page.eval("dicemere.boxText()")
    if "Zo\u00eb\u20ac" not in text:
        problems.append(f"the totals box does not show the name 'Zo\u00eb\u20ac': {text!r}")
    page.key("Enter")
    page.settle()


def leaving(page, problems):
    page.fresh()
    page.start()
    here = page.eval("location.href")
    # Alt+Left is the help viewer's Back and nothing of the browser's, on the board or in the
    # help: the page keeps it from the browser (the browser acts on a key the page has not
    # prevented; the protocol's own key events never reach its shortcuts, so ask the page).
    kept = """(target) => { const e = new KeyboardEvent('keydown', { key: 'ArrowLeft', code: 'ArrowLeft',
        altKey: true, bubbles: true, cancelable: true, composed: true }); target.dispatchEvent(e); return e.defaultPrevented; }"""
    if not page.eval(f"({kept})(document.getElementById('board'))"):
        problems.append("Alt+Left on the board is left to the browser (Back)")
    page.bar(6)
    page.click_element(".popup .item:nth-child(1)")  # Help
    page.wait_for("!!document.getElementById('help')", what="the help viewer")
    page.settle()
    if not page.eval(f"({kept})(document.querySelector('#help .view'))"):
        problems.append("Alt+Left in the help viewer is left to the browser (Back)")
    page.eval("document.getElementById('help').querySelector('.close').click()")
    if page.eval("location.href") != here:
        problems.append("the page was left")
    # No game: leaving asks nothing. A game under way: the browser's "leave this page?".
    reload(page)
    if page.dialogs:
        problems.append(f"leaving with no game asked {page.dialogs}")
    page.new_game()
    reload(page)
    if page.dialogs != ["beforeunload"]:
        problems.append(f"leaving during a game asked {page.dialogs or 'nothing'}")


def reload(page):
    """The page reloads itself, as a player's reload does, and comes back to its first board."""
    page.eval("window.before = true; setTimeout(() => location.reload(), 0)")
    deadline = time.time() + 30
    while time.time() < deadline:
        try:
            if page.eval("!window.before && !!window.dicemere && dicemere.idle()"):
                return
        except PageError:
            pass  # between the two pages
        time.sleep(0.05)
    raise PageError("the page did not come back after the reload")


def stored_topten(page):
    for s in page.scripts:
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=s)
    page.scripts = []
    page.call("Page.navigate", url=page.url + "blank-of-the-origin")
    page.wait_for("document.readyState === 'complete'")
    page.eval(STORE_JS)
    return page.eval("storedDrive()")


def wait_stored(page, what, test, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = page.eval("storedDrive()")
        if test(got):
            return got
        time.sleep(0.05)
    raise PageError(f"timed out waiting for {what}: {got}")


def planted_values(page, problems):
    page.fresh()
    page.eval("""plant([
        ['/drive_c/WINDOWS', { timestamp: new Date(), mode: 0o40777 }],
        ['/drive_c/WINDOWS/dmkel30a.dat', { timestamp: 1234, mode: 0o100666, contents: new Uint8Array([1, 2, 3]) }],
        ['/drive_c/odd', { timestamp: 'yesterday', mode: 0o100666, contents: new Uint8Array([1]) }],
        ['/game/dm.hlp', { timestamp: new Date(), mode: 0o100666, contents: new TextEncoder().encode('PLANTED') }],
        ['/drive_c/../game/dm.hlp', { timestamp: new Date(), mode: 0o100666, contents: new TextEncoder().encode('PLANTED') }],
    ])""")
    page.start()
    help_start = page.eval("new TextDecoder().decode(FS.readFile('/game/dm.hlp').slice(0, 7))")
    if help_start == "PLANTED":
        problems.append("a stored key outside drive C: replaced the game's help file")
    if not [i for i in page.infos if "skipped" in i]:
        problems.append("the entries the page cannot use were not reported")
    # The game's start-up save of its empty list goes in past them.
    got = wait_stored(page, "the game's list", lambda d: TOPTEN in d and d[TOPTEN]["date"])
    if len(got[TOPTEN]["contents"] or []) < 100:
        problems.append(f"the stored list after the save: {got[TOPTEN]}")
    if "/game/dm.hlp" not in got:
        problems.append("the key outside drive C: was removed")


def failed_read(page, problems):
    page.fresh()
    kept = list(range(1, 122))  # any bytes: the list as a former visit left it
    page.eval(f"""plant([['/drive_c/WINDOWS', {{ timestamp: new Date(), mode: 0o40777 }}],
        ['{TOPTEN}', {{ timestamp: new Date(), mode: 0o100666, contents: new Uint8Array({kept}) }}]])""")
    # The first read of the drive fails once; the game then starts with no list and writes its
    # empty one, which must not reach the storage.
    fail_once = """(() => { let failed = false;
      for (const name of ['openCursor', 'openKeyCursor']) for (const proto of [IDBObjectStore.prototype, IDBIndex.prototype]) {
        const original = proto[name];
        proto[name] = function (...args) {
          if (!failed) { failed = true; throw new DOMException('The read failed once.', 'UnknownError'); }
          return original.apply(this, args);
        };
      } })();"""
    page.scripts.append(page.call("Page.addScriptToEvaluateOnNewDocument", source=fail_once)["identifier"])
    page.start()
    page.eval("new Promise((r) => setTimeout(r, 300))")
    got = stored_topten(page)
    if got.get(TOPTEN, {}).get("contents") != kept:
        problems.append(f"after a failed read the stored list was overwritten: {got.get(TOPTEN)}")


def box_before_window(page, problems):
    page.fresh()
    page.eval(f"""plant([['/drive_c/WINDOWS', {{ timestamp: new Date(), mode: 0o40777 }}],
        ['{TOPTEN}', {{ timestamp: new Date(), mode: 0o40777 }}]])""")
    page.call("Page.navigate", url=page.url + "?seed=3")
    page.wait_for("window.dicemere && dicemere.boxText() !== null || !document.getElementById('fault').hidden",
                  timeout=60, what="the start-up box")
    if not page.eval("document.getElementById('fault').hidden"):
        problems.append("a box before the window stopped the page: "
                        + page.eval("document.getElementById('fault').textContent"))
        return
    text = page.eval("dicemere.boxText()")
    page.key("Enter")
    page.wait_for("!document.getElementById('frame').hidden && dicemere.idle()", what="the board after the box")
    if text != "Cannot write to file":
        problems.append(f"the start-up box says {text!r}")


def cleared_storage(page, problems):
    page.fresh()
    page.start()
    wait_stored(page, "the first save", lambda d: TOPTEN in d)
    page.call("Storage.clearDataForOrigin", origin=page.origin, storageTypes="indexeddb")
    # The game's next save of its list, as after a game: the page reopens its storage for it.
    page.eval(f"FS.writeFile('{TOPTEN}', FS.readFile('{TOPTEN}'))")
    try:
        wait_stored(page, "the save after the storage was cleared", lambda d: TOPTEN in d)
    except PageError as e:
        problems.append(str(e))
    if [i for i in page.infos if "cannot be saved" in i]:
        problems.append("the save after the clearing failed: " + "; ".join(page.infos))


# A storage with no room left: the database cannot even be made, and every save is called off
# (its transaction aborted) after its writes were handed over.
FULL = """(() => {
  const full = () => new DOMException('The quota has been exceeded.', 'QuotaExceededError');
  IDBDatabase.prototype.createObjectStore = function () { throw full(); };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    const request = put.apply(this, args);
    const tx = this.transaction;
    setTimeout(() => { try { tx.abort(); } catch (e) { /* over */ } }, 0);
    return request;
  };
})();"""


def full_storage(page, problems):
    for visit in ("first visit", "later visit"):
        page.fresh(FULL)
        if visit == "later visit":
            page.eval("plant([['/drive_c/WINDOWS', { timestamp: new Date(), mode: 0o40777 }]])")
        try:
            page.start()  # the board shows
            page.new_game()  # and the game plays on
            page.wait_for("document.getElementById('note').textContent.includes('cannot be kept')",
                          what="the page to say the list cannot be kept")
            note = page.eval("document.getElementById('note').textContent")
            if note.count("cannot be kept") != 1:
                problems.append(f"{visit}: the page said it more than once: {note!r}")
        except PageError as e:
            problems.append(f"{visit}: {e}")


ROWS = [90 + 24 * i for i in range(12)]  # the sheet's twelve categories, Yacht to Choice


def whole_game(tab, name):
    """A one-player game to its end: a roll and a category, twelve times, then its boxes."""
    tab.call("Page.bringToFront")  # a tab in the background has its timers held back
    tab.new_game(name)
    for y in ROWS:
        tab.board_click(*CUP)
        tab.settle()
        tab.board_click(400, y)
        tab.settle()
    seen = []
    while tab.eval("dicemere.modal()") is not None:
        seen.append(tab.eval("dicemere.modal()"))
        tab.key("Enter")
        tab.settle()
    return seen


def two_tabs(page, problems):
    """Two tabs that each read the empty list at their start and each end a game: both scores
    are kept, the second tab's save entering its total into the list the first one saved."""
    page.fresh("window.dicemereTestClock = true;")
    other = page.new_tab(fresh=False)
    other.__class__ = PlayingTab
    other.before_page_scripts("window.dicemereTestClock = true;")
    for tab in (page, other):
        tab.open("?seed=3")
    for tab, name in ((page, "Ann"), (other, "Bob")):
        if "Game Over" not in whole_game(tab, name):
            problems.append(f"{name}'s game did not end")
    other.close_tab()
    page.eval(STORE_JS)
    got = wait_stored(page, "both games' saves", lambda d: TOPTEN in d)
    names = bytes(got[TOPTEN]["contents"] or [])
    for name in (b"Ann", b"Bob"):
        if name not in names:
            problems.append(f"the stored list lost {name.decode()}'s score: {names!r}")


def seeds_and_serving(page, problems, site):
    for query in ("?seed=abc", "?seed=2147483648", "?seed=-1"):
        page.fresh()
        page.call("Page.navigate", url=page.url + query)
        page.wait_for(NOTE_SHOWN, what=f"the message for {query}")
        note = page.eval("document.getElementById('note').textContent")
        if "2147483647" not in note or not page.eval("document.getElementById('frame').hidden"):
            problems.append(f"{query}: {note!r}")
    page.call("Page.navigate", url="file://" + os.path.abspath(os.path.join(site, "index.html")))
    page.wait_for("document.readyState === 'complete'")
    note = page.eval("document.getElementById('note').textContent")
    if "web server" not in note:
        problems.append(f"opened from disk the page says {note!r}")
    page.messages = []  # the browser's own words on the modules it would not load from disk
    # A server that sends the program as a plain download.
    class Wrong(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                          ".wasm": "application/octet-stream", ".js": "text/javascript"}

        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Wrong, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        page.call("Page.navigate", url=f"http://127.0.0.1:{server.server_address[1]}/")
        page.wait_for(NOTE_SHOWN, what="the message about the server")
        note = page.eval("document.getElementById('note').textContent")
        if "application/wasm" not in note:
            problems.append(f"a server with the wrong type for .wasm: the page says {note!r}")
        # The program's loader says the same on the console before it compiles the slow way.
        page.messages = [m for m in page.messages if "MIME" not in m and "ArrayBuffer" not in m]
    finally:
        server.shutdown()


CASES = [menus, name_box, leaving, planted_values, failed_read, box_before_window, cleared_storage,
         full_storage, two_tabs]


def main():
    site, work = sys.argv[1:3]
    os.makedirs(work, exist_ok=True)
    page = Page(site)
    failed = False
    try:
        for case in CASES + [functools.partial(seeds_and_serving, site=site)]:
            name = getattr(case, "__name__", None) or case.func.__name__
            problems = []
            started = time.time()
            try:
                case(page, problems)
            except PageError as e:
                problems.append(str(e))
            # The origin's blank page is the server's "not found".
            problems += [m for m in page.messages if "status of 404" not in m]
            for p in problems:
                print(f"{name}: {p}")
            if not problems:
                print(f"{name}: as it should be ({time.time() - started:.1f} s)")
            failed |= bool(problems)
    finally:
        page.close()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
