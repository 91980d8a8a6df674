"""The real window under Xvfb: `ordavix --selftest`, and the fatal start-up
line without a display."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

BIN = os.environ.get("ORDAVIX_BIN_DIR", os.path.join(os.path.dirname(__file__), "../../build/bin"))
ORDAVIX = os.path.join(BIN, "ordavix")
# Under AddressSanitizer, Mesa's start-up (which WebKit runs while it makes
# its web context) deadlocks inside the sanitizer's regexec interceptor, so
# the window itself runs in the plain build only.
SANITIZED = os.environ.get("ORDAVIX_SANITIZE", "") != ""


class SelfTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ordavix-shell-test-")
        self.env = dict(os.environ, HOME=self.root, XDG_DATA_HOME=os.path.join(self.root, "data"),
                        XDG_CACHE_HOME=os.path.join(self.root, "cache"), XDG_RUNTIME_DIR=self.root,
                        TMPDIR=self.root)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    @unittest.skipUnless(shutil.which("xvfb-run"), "xvfb-run is not installed")
    @unittest.skipIf(SANITIZED, "the window's GL stack cannot start under the sanitizer")
    def test_the_page_loads_and_the_bridge_answers_both_ways(self):
        proc = subprocess.run(["xvfb-run", "-a", ORDAVIX, "--selftest"], env=self.env, capture_output=True,
                              text=True, timeout=120)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(json.loads(proc.stdout.strip().splitlines()[-1]), {"version": "1.0.1", "event": True})
        st = os.stat(os.path.join(self.root, "data", "Ordavix"))
        self.assertEqual(st.st_mode & 0o777, 0o700)

    def test_without_a_display_the_shell_does_not_start(self):
        env = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        proc = subprocess.run([ORDAVIX], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(proc.stderr.strip().splitlines()[-1], "runShell: cannot open display")

    def test_unknown_arguments_are_a_usage_error(self):
        proc = subprocess.run([ORDAVIX, "--nope"], env=self.env, capture_output=True, text=True, timeout=60)
        self.assertEqual(proc.returncode, 2)


if __name__ == "__main__":
    unittest.main()
