#!/usr/bin/env python3
"""Opens pages of a converted site in headless Chromium from the file system
and checks what a reader sees: the page loads, the browser reads it as
windows-1251, every picture shows, the expected Cyrillic texts show, and
every link but those to http(s) and mail addresses leads to a file that
loads. On a phone's screen NARROW pixels wide, every page fits the screen's
width: what is wider scrolls inside its own box.

    browser_pages.py CHROMIUM EXPECTATIONS [PAGE=FILE.png[@WIDTH] ...]

EXPECTATIONS is a UTF-8 text file, one page a line: the page's path, then
tab-separated texts its visible text must all contain; a line that starts
with "ANY" and a tab needs only one of its texts. PAGE=FILE.png arguments
save a 1200x900 screenshot of a page (PAGE may end in a query, "?q=text",
which the page is opened with); with @WIDTH, a window that wide (CSS
pixels): below 600 a phone's (844 high, two device pixels a CSS pixel, so
the picture is twice as wide), else a desktop's 900 high. The browser is driven over the
DevTools protocol on a pipe (file descriptors 3 and 4, messages closed by a
NUL byte), so no port and no package beyond the standard library is needed.
Every wait is bounded. Exit status 1 when a check fails, 2 when the browser
cannot be driven.
"""
import base64
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from urllib.parse import urlparse
from urllib.request import url2pathname

COMMAND_SECONDS = 30
LOAD_SECONDS = 30
WIDTH, HEIGHT = 1200, 900
PHONE_WIDTH, PHONE_HEIGHT, PHONE_SCALE = 600, 844, 2
NARROW = 360  # the narrowest phone screen the pages are made for


class BrowserError(Exception):
    pass


class Browser:
    """Chromium with the DevTools protocol on fds 3 (to it) and 4 (from it)."""

    def __init__(self, chromium):
        self.profile = tempfile.mkdtemp(prefix="varno-chromium-")
        # The browser's ends are moved above the low numbers first, so that
        # putting them on 3 and 4 in the child cannot overwrite one another.
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()
        child_in = fcntl.fcntl(to_child_r, fcntl.F_DUPFD_CLOEXEC, 100)
        child_out = fcntl.fcntl(from_child_w, fcntl.F_DUPFD_CLOEXEC, 100)
        os.close(to_child_r)
        os.close(from_child_w)

        def wire_pipes():
            os.dup2(child_in, 3)  # inheritable, unlike every other descriptor
            os.dup2(child_out, 4)

        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-extensions", "--hide-scrollbars", "--remote-debugging-pipe",
             f"--window-size={WIDTH},{HEIGHT}", f"--user-data-dir={self.profile}", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            close_fds=False, preexec_fn=wire_pipes, start_new_session=True)
        os.close(child_in)
        os.close(child_out)
        self.buffer = b""
        self.events = []
        self.next_id = 0
        self.session = None

    def send(self, method, params=None, session=True, seconds=COMMAND_SECONDS):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_child, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + seconds
        while True:
            reply = self.receive(deadline, f"the answer to {method}")
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def receive(self, deadline, what):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError(f"timed out waiting for {what}")
            ready, _, _ = select.select([self.from_child], [], [], left)
            if ready:
                chunk = os.read(self.from_child, 1 << 20)
                if not chunk:
                    raise BrowserError(f"the browser closed its pipe while waiting for {what}")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def wait_event(self, matches, what, seconds):
        deadline = time.monotonic() + seconds
        while True:
            for i, event in enumerate(self.events):
                if event.get("sessionId") == self.session and matches(event):
                    return self.events.pop(i)
            event = self.receive(deadline, what)
            if "method" in event:
                self.events.append(event)

    def open_tab(self):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        self.send("Page.enable")
        self.send("Page.setLifecycleEventsEnabled", {"enabled": True})
        self.set_window(WIDTH)

    def set_window(self, width):
        """A desktop's window, or a phone's when narrower than PHONE_WIDTH."""
        phone = width < PHONE_WIDTH
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": PHONE_HEIGHT if phone else HEIGHT,
                   "deviceScaleFactor": PHONE_SCALE if phone else 1, "mobile": phone})

    def load(self, url):
        """Opens url and waits for its load event; returns the browser's
        error text when the document cannot be loaded, else None."""
        self.events.clear()
        result = self.send("Page.navigate", {"url": url})
        if result.get("errorText"):
            return result["errorText"]
        # The load of this very navigation, not a late one of the page before.
        loader = result.get("loaderId")
        self.wait_event(lambda e: e["method"] == "Page.lifecycleEvent" and e["params"]["name"] == "load"
                        and e["params"]["loaderId"] == loader, f"the load of {url}", LOAD_SECONDS)
        return None

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise BrowserError(f"script failed: {result['exceptionDetails']}")
        return result["result"].get("value")

    def screenshot(self, file):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        Path(file).write_bytes(base64.b64decode(data))

    def close(self):
        try:
            if self.process.poll() is None:
                self.send("Browser.close", session=False, seconds=5)
                self.process.wait(timeout=10)
        except (BrowserError, OSError, subprocess.TimeoutExpired):
            pass
        finally:
            # The browser's own helper processes share its new session.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)
            for fd in (self.to_child, self.from_child):
                os.close(fd)
            self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)


# Files the site offers for download, not for display.
DOWNLOADS = {".csv", ".json", ".xlsx"}

PAGE_STATE = """JSON.stringify({
  charset: document.characterSet,
  text: document.body ? document.body.innerText : "",
  brokenPictures: Array.from(document.images)
    .filter(img => !img.complete || img.naturalWidth === 0)
    .map(img => img.getAttribute("src")),
  links: Array.from(document.links).map(a => { const u = new URL(a.href); u.hash = ""; return u.href; })
    .filter(href => !/^(https?|mailto):/.test(href))
})"""


def read_expectations(file):
    pages = []
    for line in Path(file).read_text(encoding="utf-8", errors="surrogateescape").splitlines():
        fields = line.split("\t")
        need_all = fields[0] != "ANY"
        if not need_all:
            fields = fields[1:]
        pages.append((fields[0], [t for t in fields[1:] if t], need_all))
    return pages


def check_page(browser, url, texts, need_all, links):
    """The faults a reader would see on one page; adds its links to links."""
    error = browser.load(url)
    if error:
        return [f"does not load: {error}"]
    faults = []
    state = json.loads(browser.evaluate(PAGE_STATE))
    if state["charset"].lower() != "windows-1251":
        faults.append(f"read as {state['charset']}, not windows-1251")
    if state["brokenPictures"]:
        faults.append(f"pictures not shown: {', '.join(sorted(set(state['brokenPictures'])))}")
    shown = " ".join(state["text"].split())
    missing = [t for t in texts if " ".join(t.split()) not in shown]
    if texts and (missing if need_all else len(missing) == len(texts)):
        faults.append(f"text not shown: {', '.join(missing)}")
    for link in state["links"]:
        links.setdefault(link, url)
    return faults


def main(chromium, expectations, shots):
    failed = 0
    browser = Browser(chromium)
    try:
        browser.open_tab()
        pages = read_expectations(expectations)
        links, opened = {}, set()
        for path, texts, need_all in pages:
            url = Path(path).resolve().as_uri()
            opened.add(url)
            for fault in check_page(browser, url, texts, need_all, links):
                print(f"FAIL: {path}: {fault}")
                failed = 1
        for link, page in sorted(links.items()):
            if not link.startswith("file:"):
                error = "it leads out of the site"
            elif link in opened:
                error = None
            elif Path(urlparse(link).path).suffix.lower() in DOWNLOADS:
                # The browser saves these rather than showing them.
                error = None if Path(url2pathname(urlparse(link).path)).is_file() else "the file is missing"
            else:
                error = browser.load(link)
            if error:
                print(f"FAIL: {page}: link to {link} does not load: {error}")
                failed = 1
        browser.set_window(NARROW)
        for path, _, _ in pages:
            error = browser.load(Path(path).resolve().as_uri())
            width = None if error else browser.evaluate("document.documentElement.scrollWidth")
            if error or width > NARROW:
                print(f"FAIL: {path}: on a {NARROW} px wide phone the page is {width} px wide ({error or 'too wide'})")
                failed = 1
        for shot in shots:
            page, file = shot.rsplit("=", 1)
            file, _, width = file.partition("@")
            page, _, query = page.partition("?")
            browser.set_window(int(width or WIDTH))
            error = browser.load(Path(page).resolve().as_uri() + (f"?{query}" if query else ""))
            if error:
                raise BrowserError(f"{page} did not load for its screenshot: {error}")
            browser.screenshot(file)
        print(f"browser: {len(pages)} pages checked, {len(links)} links followed")
    except BrowserError as why:
        print(f"FAIL: browser: {why}")
        print(Path(browser.profile, "chromium.log").read_text(errors="replace")[-2000:])
        return 2
    finally:
        browser.close()
    return failed


if __name__ == "__main__":
    # Ended from outside (a time limit): close the browser on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
