"""Helpers for the key, restore and batch tests: small DOCX files built from
text, key files, and ordavix-call run under a file-size limit."""
import json
import os
import resource
import signal
import subprocess

from documents import PROBE
from harness import CALL, Run

OVERWRITE = "output would overwrite the original file: choose a different name or folder"


def write_docx(path, text):
    """A minimal DOCX whose body text is text (ordavix-probe write-docx)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run([PROBE, "write-docx", path], input=text.encode("utf-8"), capture_output=True, check=True)
    return path


def write_key(path, p2o, file="", o2p=None):
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"file": file, "mode": "pseudonym", "pseudo_to_original": p2o,
                   "original_to_pseudo": o2p if o2p is not None else {v: k for k, v in p2o.items()}}, f)
    return path


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def statuses(run):
    return [(e["payload"]["kind"], e["payload"]["text"]) for e in run.events("status")]


def progress(run, name):
    """(index, status, entities, error) of every progress event of a run."""
    return [(p["index"], p["status"], p.get("entities", 0), p.get("error", ""))
            for p in (e["payload"] for e in run.events(name))]


def call_with_file_limit(test, limit, *argv):
    """ordavix-call in a child that may write no file past limit bytes; the
    signal is ignored, so a write past it fails with EFBIG instead."""
    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    proc = subprocess.run([CALL] + list(argv), env=test.env, capture_output=True, text=True, timeout=120,
                          preexec_fn=limited)
    return Run(proc)


def leftovers(folder, prefix=".ordavix-"):
    return [n for n in os.listdir(folder) if n.startswith(prefix)]
