"""The real window for journeys: `ordavix --automation --answers FILE` under
its own Xvfb, driven by WebKitWebDriver through the few W3C WebDriver
commands the journeys need.

    class MyJourney(WindowJourney):
        def test_something(self):
            d = self.open_window(answers=["/path/for/the/first/dialog"])
            d.click("#load-model")
            d.wait_for("return window.__state.modelLoaded === true")

Every test gets its own HOME, XDG folders, TMPDIR and working folder under a
fresh folder, its own display and its own driver port, so journeys can run
side by side and nothing of the machine's user is read or written."""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request

SOURCE = os.environ.get("ORDAVIX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))
BIN = os.environ.get("ORDAVIX_BIN_DIR", os.path.join(SOURCE, "build/bin"))
ORDAVIX = os.path.realpath(os.path.join(BIN, "ordavix"))
DRIVER = shutil.which("WebKitWebDriver")
XVFB = shutil.which("Xvfb")
# Under AddressSanitizer the window's GL start-up deadlocks (see
# selftest_test.py): journeys run in the plain build only.
SANITIZED = os.environ.get("ORDAVIX_SANITIZE", "") != ""
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

with open(os.path.join(SOURCE, "internal/i18n/translations.json"), encoding="utf-8") as f:
    CATALOGUE = json.load(f)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise AssertionError(f"{method} {path}: {e.code} {e.read().decode(errors='replace')}") from None

    def start(self, binary, args):
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": args}}}}
        self.session = self.request("POST", "/session", caps, timeout=120)["sessionId"]

    def quit(self):
        if self.session:
            try:
                self.request("DELETE", f"/session/{self.session}", timeout=30)
            except Exception:
                pass
            self.session = None

    def s(self, path):
        return f"/session/{self.session}{path}"

    def find(self, css):
        return self.request("POST", self.s("/element"), {"using": "css selector", "value": css})[ELEMENT]

    def click(self, css):
        self.request("POST", self.s(f"/element/{self.find(css)}/click"), {})

    def text(self, css):
        """The element's rendered text. WebKitWebDriver's own text command
        answers "" for an element that clips its overflow, so the page's
        innerText is asked instead."""
        self.find(css)
        return self.script("return document.querySelector(arguments[0]).innerText", css)

    def screenshot(self, path):
        """Writes a PNG of the window's page (WebKitWebDriver's element
        pictures miss fixed elements such as the tour's card)."""
        data = self.request("GET", self.s("/screenshot"))
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def script(self, source, *args):
        return self.request("POST", self.s("/execute/sync"), {"script": source, "args": list(args)})

    def wait_for(self, source, *args, timeout=60):
        """Waits until the script returns something true, and returns it."""
        end = time.time() + timeout
        last = None
        while time.time() < end:
            last = self.script(source, *args)
            if last:
                return last
            time.sleep(0.2)
        raise AssertionError(f"timed out waiting for {source!r}; last {last!r}")


@unittest.skipUnless(DRIVER and XVFB, "WebKitWebDriver or Xvfb is not installed")
@unittest.skipIf(SANITIZED, "the window's GL stack cannot start under the sanitizer")
class WindowJourney(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ordavix-journey-")
        self.env = dict(os.environ, HOME=self.root, XDG_DATA_HOME=self.path("data"),
                        XDG_CONFIG_HOME=self.path("config"), XDG_CACHE_HOME=self.path("cache"),
                        XDG_RUNTIME_DIR=self.root, TMPDIR=self.root)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.xvfb = subprocess.Popen([XVFB, "-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)
        display = self.xvfb.stdout.readline().decode().strip()
        self.xvfb.stdout.close()
        self.assertTrue(display, "Xvfb did not start")
        self.env["DISPLAY"] = ":" + display
        port = free_port()
        # The driver starts the window: both work in the test's own folder,
        # where no model folder lies unless a test puts one there.
        self.driver_proc = subprocess.Popen([DRIVER, f"--port={port}"], env=self.env, cwd=self.root,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.driver = WebDriver(port)
        for _ in range(100):
            try:
                self.driver.request("GET", "/status", timeout=2)
                break
            except Exception:
                time.sleep(0.1)

    def tearDown(self):
        self.close_window()
        for p in (self.driver_proc, self.xvfb):
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def open_window(self, answers=(), first_run_tour=False):
        """Starts the window with these dialog answers and waits for the page.

        The fresh profile would open the first-run tour over the page; unless
        a test asks for it, it counts as done and one already open is skipped."""
        path = self.path("answers.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(list(answers), f)
        self.driver.start(ORDAVIX, ["--automation", "--answers", path])
        self.driver.wait_for("return document.readyState === 'complete' && !!document.getElementById('status-text')")
        if not first_run_tour:
            self.driver.script("localStorage.setItem('ordavix.tour_done', '1');"
                               "if (!document.getElementById('tour-overlay').hidden)"
                               " document.getElementById('tour-skip').click();")
        return self.driver

    def close_window(self):
        """Ends the session, and with it the window; one the driver left running is ended here."""
        self.driver.quit()
        deadline = time.time() + 10
        while True:
            left = self.own_windows()
            if not left or time.time() > deadline:
                break
            time.sleep(0.1)
        for pid in left:
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass

    def own_windows(self):
        """The ordavix processes started for this test (found by their HOME)."""
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    env = f.read().split(b"\0")
                exe = os.path.realpath(f"/proc/{pid}/exe")
            except OSError:
                continue
            if exe == ORDAVIX and f"HOME={self.root}".encode() in env:
                pids.append(int(pid))
        return pids
