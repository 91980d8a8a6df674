"""Documents for App tests: the real fixtures, read back through
ordavix-probe, and small variations of a fixture package."""
import hashlib
import json
import os
import subprocess
import zipfile

from harness import BIN, FIXTURES

PROBE = os.path.join(BIN, "ordavix-probe")


def fixture(name):
    return os.path.join(FIXTURES, "docs", name)


def extract(path):
    """{"text", "ancillary": [{"part", "text"}], ...} of a document."""
    out = subprocess.run([PROBE, "extract", path], capture_output=True, check=True)
    return json.loads(out.stdout)


def side_parts(path):
    return {p["part"]: p["text"] for p in extract(path)["ancillary"]}


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def side_part_xml(root, text):
    """A header/footer part with one paragraph holding text."""
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<w:%s xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
            '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p></w:%s>' % (root, text, root))


def repackage(src, dst, replace=None, add=None):
    """A copy of the package src with some entries replaced and some added."""
    replace, add = replace or {}, add or {}
    with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
        for info in zin.infolist():
            data = replace.get(info.filename, zin.read(info.filename))
            zout.writestr(info.filename, data)
        for name, data in add.items():
            zout.writestr(name, data)
    return dst


def ent(label, text, start, score=0.9):
    return {"label": label, "text": text, "start": start, "end": start + len(text.encode("utf-8")), "score": score}


def ent_in(body, label, text, nth=0):
    """The entity of the nth occurrence of text in body (byte offsets)."""
    raw, at = body.encode("utf-8"), -1
    for _ in range(nth + 1):
        at = raw.index(text.encode("utf-8"), at + 1)
    return ent(label, text, at)
