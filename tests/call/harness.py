"""Runs ordavix-call in a private environment and reads its output lines.

Every test gets its own HOME, XDG folders and TMPDIR under a fresh folder,
so nothing of the machine's user is read or written.
"""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

BIN = os.environ.get("ORDAVIX_BIN_DIR", os.path.join(os.path.dirname(__file__), "../../build/bin"))
SOURCE = os.environ.get("ORDAVIX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))
CALL = os.path.join(BIN, "ordavix-call")
FIXTURES = os.path.join(SOURCE, "tests", "fixtures")


class Run:
    def __init__(self, proc):
        self.code = proc.returncode
        self.stderr = proc.stderr
        self.lines = [json.loads(l) for l in proc.stdout.splitlines() if l.strip()]

    def events(self, name=None):
        return [l for l in self.lines if "event" in l and (name is None or l["event"] == name)]

    def results(self, op=None):
        return [l for l in self.lines if "op" in l and (op is None or l["op"] == op)]

    def dialogs(self):
        return [l for l in self.lines if "dialog" in l]

    def result(self, op=None):
        r = self.results(op)
        assert len(r) == 1, f"expected one result line for {op}: {self.lines}"
        return r[0]


class CallTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ordavix-call-test-")
        self.home = os.path.join(self.root, "home")
        self.tmp = os.path.join(self.root, "tmp")
        for d in (self.home, self.tmp):
            os.makedirs(d)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "TMPDIR": self.tmp,
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
        })
        self.env.pop("ORDAVIX_ALLOWED_HOSTS", None)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def write(self, name, text):
        p = self.path(name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w", encoding="utf-8") as f:
            f.write(text)
        return p

    def call(self, *argv, answers=None, timeout=120, cwd=None):
        args = [CALL]
        if answers is not None:
            args += ["--answers", self.write("answers.json", json.dumps(answers))]
        args += list(argv)
        proc = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=timeout, cwd=cwd)
        return Run(proc)

    def script(self, steps, *argv, answers=None, cwd=None):
        lines = "\n".join(json.dumps(s) for s in steps) + "\n"
        return self.call("--script", self.write("script.jsonl", lines), *argv, answers=answers, cwd=cwd)
