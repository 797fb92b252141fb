"""A small client of the DevTools protocol: starts headless Chromium, serves the page's folder,
and drives one tab with real input events, collecting what the page writes to its console."""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


class PageError(Exception):
    pass


class Tab:
    """One page of the browser, driven through its own DevTools connection."""

    def __init__(self, browser, ws_url, page=True):
        self.browser = browser
        self.messages = []  # console errors and warnings, exceptions
        self.infos = []  # what the page tells the console otherwise
        self.dialogs = []  # the page's own questions (beforeunload), answered by leaving
        self.ws = websocket.create_connection(ws_url, timeout=120, suppress_origin=True)
        self.next_id = 0
        if page:
            self.call("Runtime.enable")
            self.call("Log.enable")
            self.call("Page.enable")

    @property
    def url(self):
        return self.browser.site_url

    touch = False  # clicks are a finger's taps (emulate(touch=True))

    def emulate(self, width, height, scale=1, mobile=False, touch=False):
        """Shows the page as a screen of width x height CSS pixels at scale device pixels each,
        a phone's (mobile: its viewport meta tag counts) with a touch screen when asked; then
        mouse() and click_element() tap."""
        self.touch = touch
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)
        self.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)

    def _event(self, msg):
        method, params = msg.get("method"), msg.get("params", {})
        if method == "Page.javascriptDialogOpening":
            # The page asks before it is left during a game; a test that navigates means it.
            self.dialogs.append(params["type"])
            self.ws.send(json.dumps({"id": 0, "method": "Page.handleJavaScriptDialog",
                                     "params": {"accept": True}}))
        elif method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            if params["type"] in ("error", "warning", "assert"):
                self.messages.append(f"console.{params['type']}: {text}")
            else:
                self.infos.append(text)
        elif method == "Runtime.exceptionThrown":
            d = params["exceptionDetails"]
            self.messages.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
        elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            self.messages.append(f"log.{params['entry']['level']}: {params['entry']['text']}")

    def call(self, method, **params):
        self.next_id += 1
        my = self.next_id
        self.ws.send(json.dumps({"id": my, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my:
                if "error" in msg:
                    raise PageError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self._event(msg)

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise PageError(f"{expression}: {r['exceptionDetails'].get('text')}")
        return r["result"].get("value")

    def wait_for(self, expression, timeout=30, what=None):
        # Between a navigation and its new document (after the page's own "leave this page?"
        # the old one stays a moment) the old one answers, or none does: an expression that
        # cannot be asked yet is not true yet.
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            try:
                if self.eval(expression):
                    return
            except PageError as e:
                last = e
            time.sleep(0.02)
        raise PageError(f"timed out waiting for {what or expression}" + (f" ({last})" if last else ""))

    def before_page_scripts(self, source):
        """Runs source in every page this tab opens, before the page's own scripts."""
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def open(self, query=""):
        self.call("Page.navigate", url=self.url + query)
        self.wait_for("window.dicemere && dicemere.idle() && !document.getElementById('frame').hidden",
                      timeout=60, what="the first board")

    def settle(self, timeout=60):
        """Waits until the game waits for input with nothing queued."""
        self.wait_for("dicemere.idle()", timeout=timeout, what="the game to wait for input")

    def mouse(self, x, y, kind="click"):
        if self.touch:
            if kind == "click":
                self.tap(x, y)
            return
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="none")
        if kind == "click":
            self.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
            self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)

    def click_element(self, selector):
        box = self.eval(f"""(() => {{ const e = document.querySelector({json.dumps(selector)});
            if (!e) return null; const r = e.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2]; }})()""")
        if not box:
            raise PageError(f"no element {selector}")
        self.mouse(box[0], box[1])

    def board_point(self, x, y):
        """The page point at the middle of board pixel x, y."""
        r = self.eval("""(() => { const c = document.getElementById('board');
            const r = c.getBoundingClientRect(); return [r.left, r.top, r.width / c.width, r.height / c.height]; })()""")
        return r[0] + (x + 0.5) * r[2], r[1] + (y + 0.5) * r[3]

    def tap(self, x, y):
        """A finger put down at page point x, y and lifted at once."""
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y, "id": 1}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, text=None, code=None):
        params = {"key": key}
        if text is not None:
            params["text"] = text
        if code is not None:
            params["windowsVirtualKeyCode"] = code
        self.call("Input.dispatchKeyEvent", type="keyDown", **params)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key)

    def type_text(self, text):
        for ch in text:
            self.key(ch, text=ch)

    def screenshot(self, path=None):
        """The view as PNG bytes, in device pixels (written to path when given)."""
        data = base64.b64decode(self.call("Page.captureScreenshot")["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    def close_tab(self):
        self.browser.control.call("Target.closeTarget", targetId=self.target)

    def board_pixels(self):
        """The canvas as (width, height, RGB bytes)."""
        w, h, data = self.eval("""(() => { const c = document.getElementById('board');
            // A copy of its own for each reading, so the page's canvas is never read back.
            const t = document.createElement('canvas'); t.width = c.width; t.height = c.height;
            const g = t.getContext('2d', { willReadFrequently: true }); g.drawImage(c, 0, 0);
            const d = g.getImageData(0, 0, c.width, c.height).data;
            let s = ''; for (let i = 0; i < d.length; i += 4)
              s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
            return [c.width, c.height, btoa(s)]; })()""")
        return w, h, base64.b64decode(data)


class Browser(Tab):
    """Headless Chromium with the page's folder served beside it. The Browser is also its first
    tab (see Tab); new_tab() opens more, each in a context of its own when asked."""

    def __init__(self, site, extra_flags=(), profile=None):
        self.site = site
        self.owned_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="dicemere-chromium-")
        self.server = None
        self.start_server(0)
        self.flags = list(extra_flags)
        self.chromium = None
        self.tabs = []
        self.start_chromium()

    def start_server(self, port):
        self.server = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "scripts", "serve_site.py"), self.site, str(port)],
            stdout=subprocess.PIPE, text=True)
        self.site_url = self.server.stdout.readline().strip()

    def stop_server(self):
        """Takes the site off the network (start_server(port) brings it back)."""
        self.server.terminate()
        self.server.wait()

    def start_chromium(self):
        exe = shutil.which("chromium") or "/usr/bin/chromium"
        flags = ["--headless=new", "--disable-gpu", "--remote-debugging-port=0",
                 f"--user-data-dir={self.profile}", "--no-first-run",
                 "--no-default-browser-check", "--window-size=900,700",
                 "--force-device-scale-factor=1"] + self.flags
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to start its sandbox as root
        self.chromium = subprocess.Popen([exe] + flags + ["about:blank"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        ws_url = None
        deadline = time.time() + 60
        while time.time() < deadline:
            line = self.chromium.stderr.readline()
            if not line:
                break
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                ws_url = m.group(1)
                break
        if not ws_url:
            raise PageError("Chromium did not start")
        # Chromium keeps writing to stderr; drain it so that it never blocks.
        threading.Thread(target=lambda: self.chromium.stderr.read(), daemon=True).start()
        self.port = re.search(r":(\d+)/", ws_url).group(1)
        self.control = Tab(self, ws_url, page=False)
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list"))
        page = next(p for p in pages if p["type"] == "page")
        Tab.__init__(self, self, page["webSocketDebuggerUrl"])

    def new_tab(self, fresh=True):
        """Another page, in a browser context of its own (no storage, cache or service worker
        shared with the others) unless fresh is False."""
        params = {"url": "about:blank"}
        if fresh:
            params["browserContextId"] = self.control.call("Target.createBrowserContext")["browserContextId"]
        target = self.control.call("Target.createTarget", **params)["targetId"]
        tab = Tab(self, f"ws://127.0.0.1:{self.port}/devtools/page/{target}")
        tab.target = target
        self.tabs.append(tab)
        return tab

    def restart(self):
        """Closes the browser and starts it again on the same profile (its storage stays)."""
        self.close_chromium()
        self.messages = []
        self.start_chromium()

    def close_chromium(self):
        if self.chromium:
            for t in self.tabs + [self, self.control]:
                try:
                    t.ws.close()
                except Exception:
                    pass
            self.tabs = []
            self.chromium.terminate()
            try:
                self.chromium.wait(10)
            except subprocess.TimeoutExpired:
                self.chromium.kill()
            self.chromium = None

    def close(self):
        self.close_chromium()
        self.stop_server()
        if self.owned_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
