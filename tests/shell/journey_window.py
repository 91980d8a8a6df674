"""A journey through the real window: `ordavix --automation --answers FILE`
under Xvfb, driven by WebKitWebDriver. The page starts, calls the real App
through the real bridge, switches language, and sets up detection from a
generated model folder picked through the folder dialog's scripted answer;
a second journey pseudonymises two real DOCX documents with one shared key
and restores one of them with that key.

Not yet collected by ctest (its name does not end in _test.py): with
WebKitGTK 2.50 the window never receives WebKitWebDriver's automation
session ("automation-started" is not emitted), so the session cannot be
created. Run it by hand with ORDAVIX_BIN_DIR=build/bin python3 tests/shell/journey_window.py."""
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
ORDAVIX = os.path.join(BIN, "ordavix")
CALL = os.path.join(BIN, "ordavix-call")
DRIVER = shutil.which("WebKitWebDriver")
XVFB = shutil.which("Xvfb")
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

with open(os.path.join(SOURCE, "internal/i18n/translations.json"), encoding="utf-8") as f:
    CATALOGUE = json.load(f)
EN, DE = CATALOGUE["en"], CATALOGUE["de"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    """The few W3C WebDriver commands the journeys need."""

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
        return self.request("GET", self.s(f"/element/{self.find(css)}/text"))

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


def has_operation(env, op):
    proc = subprocess.run([CALL, "--no-context", op], env=env, capture_output=True, text=True, timeout=60)
    return f"unknown operation {op}" not in proc.stdout


@unittest.skipUnless(DRIVER and XVFB, "WebKitWebDriver or Xvfb is not installed")
class Journey(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ordavix-journey-")
        self.env = dict(os.environ, HOME=self.root, XDG_DATA_HOME=os.path.join(self.root, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                        XDG_CACHE_HOME=os.path.join(self.root, "cache"), XDG_RUNTIME_DIR=self.root,
                        TMPDIR=self.root)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.xvfb = subprocess.Popen([XVFB, "-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)
        display = self.xvfb.stdout.readline().decode().strip()
        self.assertTrue(display, "Xvfb did not start")
        self.env["DISPLAY"] = ":" + display
        self.port = free_port()
        self.driver_proc = subprocess.Popen([DRIVER, f"--port={self.port}"], env=self.env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.driver = WebDriver(self.port)
        for _ in range(100):
            try:
                self.driver.request("GET", "/status", timeout=2)
                break
            except Exception:
                time.sleep(0.1)

    def tearDown(self):
        self.driver.quit()
        self.end_own_windows()
        for p in (self.driver_proc, self.xvfb):
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self.root, ignore_errors=True)

    def end_own_windows(self):
        """Ends an ordavix that the driver started for this test and left running."""
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    env = f.read().split(b"\0")
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    cmd = f.read().split(b"\0")[0]
            except OSError:
                continue
            if cmd == ORDAVIX.encode() and f"HOME={self.root}".encode() in env:
                os.kill(int(pid), 15)

    def make_model_folder(self):
        folder = os.path.join(self.root, "models", "gliner_test")
        os.makedirs(folder)
        shutil.copy(os.path.join(SOURCE, "tests/fixtures/tokenizers/span.json"), os.path.join(folder, "tokenizer.json"))
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "scripts/make_test_models.py"), "span",
                        os.path.join(folder, "model.onnx")], check=True, capture_output=True, timeout=120)
        return folder

    def open_window(self, answers):
        path = os.path.join(self.root, "answers.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(answers, f)
        self.driver.start(ORDAVIX, ["--automation", "--answers", path])
        self.driver.wait_for("return document.readyState === 'complete' && !!document.getElementById('status-text')")

    def status(self):
        return self.driver.script("return document.getElementById('status-text').textContent")

    def test_start_language_and_model_set_up(self):
        can_load = has_operation(self.env, "LoadModel") and has_operation(self.env, "TryAutoLoadModel")
        folder = self.make_model_folder() if can_load else ""
        self.open_window([folder] if can_load else [])
        d = self.driver

        # the page asked the real App for its version through the real bridge
        d.click('[data-view="settings"]')
        d.wait_for("return document.getElementById('version-current').textContent === 'v1.0.1'")
        self.assertEqual(d.script("return window.__state.active"), "settings")

        # start-up settles: either the card offers the set-up, or (without the
        # model operations) the automatic set-up failed and says so
        if can_load:
            d.wait_for("return arguments[0].includes(document.getElementById('status-text').textContent)",
                       [EN["status_model_not_found"], EN["status_model_ready"]])
        else:
            d.wait_for("return document.getElementById('status-text').textContent.startsWith(arguments[0])",
                       EN["status_autoload_failed"])
        self.assertEqual(d.text("#model-status-title"), EN["model_not_loaded"])
        self.assertTrue(d.script("return !document.getElementById('load-model').hidden"))

        # switch the language in the settings view: the page renders German,
        # and the App keeps the choice
        d.click('#lang-select option[value="de"]')
        d.wait_for("return document.documentElement.lang === 'de' && "
                   "document.getElementById('status-text').textContent === arguments[0]", DE["status_language_changed"])
        self.assertEqual(d.text("#view-title"), DE["nav_settings"])
        self.assertEqual(d.text("#model-status-title"), DE["model_not_loaded"])
        self.assertEqual(d.script("return document.getElementById('lang-select').value"), "de")
        if not can_load:
            return
        # set up detection: the folder dialog answers with the generated model folder
        d.click("#load-model")
        d.wait_for("return window.__state.modelLoaded === true", timeout=120)
        d.wait_for("return document.getElementById('status-text').textContent === arguments[0]", DE["status_model_ready"])
        self.assertEqual(d.text("#model-status-title"), DE["model_loaded_title"])
        self.assertEqual(d.text("#model-status-sub"), "gliner_test")
        self.assertTrue(d.script("return document.getElementById('load-model').hidden"))


    def extract_text(self, path):
        proc = subprocess.run([CALL, "ExtractFileText", json.dumps([path])], env=self.env, capture_output=True,
                              text=True, timeout=120)
        for line in proc.stdout.splitlines():
            record = json.loads(line)
            if record.get("op") == "ExtractFileText":
                return record["result"]["text"]
        raise AssertionError(proc.stdout + proc.stderr)

    def test_shared_key_batch_then_restore(self):
        if not (has_operation(self.env, "BulkPseudonymizeFiles") and has_operation(self.env, "DepseudonymizePreview")):
            self.skipTest("the batch and restore operations are not built")
        folder = self.make_model_folder()
        docs = os.path.join(self.root, "docs")
        out = os.path.join(self.root, "out")
        os.makedirs(docs)
        os.makedirs(out)
        sources = []
        for name in ("lo-letter.docx", "pandoc-note.docx"):
            sources.append(os.path.join(docs, name))
            shutil.copy(os.path.join(SOURCE, "tests/fixtures/docs", name), sources[-1])
        pseudonymised = os.path.join(out, "lo-letter-pseudonymized.docx")
        key = os.path.join(out, "pseudonym-key.json")
        # the model folder, the two documents, the output folder, then the document to restore
        self.open_window([folder, sources, out, pseudonymised])
        d = self.driver
        d.click("#load-model")
        d.wait_for("return window.__state.modelLoaded === true", timeout=120)

        d.click('[data-view="bulk-pseudo"]')
        d.click("#bp-add-files")
        d.wait_for("return document.getElementById('bp-files-count').textContent === '2'")
        d.wait_for("return !document.querySelector('#bp-files-list .detecting')", timeout=120)
        d.click("#bp-run")
        d.wait_for("return window.__state.bulkPseudo.running === false && "
                   "document.querySelectorAll('#bp-files-list .file-row.ok').length === 2", timeout=180)
        self.assertTrue(os.path.exists(pseudonymised))
        self.assertTrue(os.path.exists(key))
        with open(key, encoding="utf-8") as f:
            self.assertEqual(json.load(f)["file"], "out (bulk)")

        # the restore view pairs the output with the shared key the batch remembered
        d.click('[data-view="depseudo"]')
        d.click("#depseudo-pick-doc")
        d.wait_for("return !document.getElementById('depseudo-autokey-banner').hidden")
        self.assertEqual(d.script("return document.getElementById('depseudo-key-name').value"), "pseudonym-key.json")
        d.click("#depseudo-run")
        d.wait_for("return window.__state.depseudo.restored !== ''", timeout=120)
        restored = d.script("return window.__state.depseudo.restored")
        self.assertEqual(restored, self.extract_text(sources[0]))


if __name__ == "__main__":
    unittest.main()
