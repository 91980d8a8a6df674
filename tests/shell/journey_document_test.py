"""A document journey through the real window (window_driver.py): open a
DOCX picked through the file dialog's scripted answer, detect with a
generated model, untick one group in the review list, save a pseudonymised
copy and its key from the pseudonymise view, then extract the saved copy
with ordavix-probe: the ticked originals are gone, the unticked one remains,
and the key restores exactly the ticked ones."""
import json
import os
import shutil
import subprocess
import sys
import unittest
import zipfile
from xml.sax.saxutils import escape

from window_driver import BIN, CATALOGUE, SOURCE, WindowJourney

sys.path.insert(0, os.path.join(SOURCE, "tests", "call"))
from models import ModelFolder  # noqa: E402

EN = CATALOGUE["en"]
PROBE = os.path.join(BIN, "ordavix-probe")
FIXTURE = os.path.join(SOURCE, "tests/fixtures/docs/lo-letter.docx")
PERSONS = ["Jürgen Groß", "Hans Köhler", "Élodie Lefèvre"]
STATUS = "document.getElementById('status-text').textContent"
# the review list's groups as the page shows them: text and tick
ROWS = """[...document.querySelectorAll('#file-entity-list .entity-row[data-index]')].map((r) => ({
    index: r.dataset.index, text: r.querySelector('.entity-text').textContent,
    on: r.getAttribute('aria-checked') === 'true' }))"""


def text_parts(path):
    """The XML of the package's text parts, one string."""
    with zipfile.ZipFile(path) as z:
        return "\n".join(z.read(n).decode("utf-8") for n in z.namelist()
                         if n.startswith("word/") and n.endswith(".xml"))


def extract(path):
    out = subprocess.run([PROBE, "extract", path], capture_output=True, text=True, timeout=60, check=True)
    return json.loads(out.stdout)["text"]


class DocumentJourney(WindowJourney):
    def test_open_detect_untick_save_pseudonymised_with_key(self):
        model = ModelFolder(self.path("models", "gliner_test"))
        for name in PERSONS:
            model.score(name, "person", 10)
        folder = model.build()
        source = self.path("Letter.docx")
        shutil.copy(FIXTURE, source)
        output = self.path("out", "Letter_redacted.docx")
        key = self.path("out", "Letter_redacted-key.json")
        os.makedirs(os.path.dirname(output))
        # the model folder, the document, the copy, "save the key?", the key
        d = self.open_window([folder, source, output, "Yes", key])

        d.click("#load-model")
        d.wait_for("return window.__state.modelLoaded === true", timeout=120)
        d.click("#pick-file")
        # detection settles with a count, or fails
        d.wait_for(f"return {STATUS}.startsWith(arguments[0]) || document.getElementById('status').className === 'err'",
                   EN["status_found_entities_many"].split("{count}")[0], timeout=120)
        count = d.script("return window.__state.file.entities.length")
        self.assertEqual(d.script(f"return {STATUS}"), EN["status_found_entities_many"].replace("{count}", str(count)))
        self.assertEqual(d.text("#file-info-name"), "Letter.docx")

        # untick the first group of the list; every other group stays ticked
        rows = d.script(f"return {ROWS}")
        shown = [r["text"] for r in rows]
        for name in PERSONS:
            self.assertTrue(any(name in text for text in shown), (name, shown))
        self.assertTrue(all(r["on"] for r in rows), rows)
        d.click("#file-entity-list .entity-row[data-index='0']")
        rows = d.wait_for(f"const rows = {ROWS}; return rows.some((r) => !r.on) && rows;")
        kept = [r["text"] for r in rows if not r["on"]]
        gone = [r["text"] for r in rows if r["on"]]
        self.assertEqual(kept, [rows[0]["text"]])

        # the pseudonymise view saves the copy, then the key beside it
        d.click('[data-view="redact-pseudo"]')
        d.wait_for("return window.__state.file.mode === 'pseudonym' && "
                   "!document.getElementById('file-pseudo-table').hidden")
        d.click("#save-redacted")
        d.wait_for("return document.getElementById('key-custody-text').textContent === arguments[0]",
                   EN["key_saved_at"].replace("{name}", os.path.basename(key)), timeout=120)
        self.assertTrue(os.path.isfile(output))
        with open(key, encoding="utf-8") as f:
            record = json.load(f)
        self.assertEqual(sorted(record["pseudo_to_original"].values()), sorted(gone))

        # the body as ordavix-probe reads it, then every text part of the
        # package (headers, footnotes): each ticked original is found in the
        # source and replaced in the copy by its pseudonym
        saved = extract(output)
        self.assertIn(kept[0], saved)
        self.assertIn(kept[0], extract(source))
        before, after = text_parts(source), text_parts(output)
        for text in gone:
            self.assertIn(escape(text), before, text)
            self.assertNotIn(escape(text), after, text)
            self.assertNotIn(text, saved, text)
        for pseudonym in record["pseudo_to_original"]:
            self.assertIn(pseudonym, after)
        # the source is untouched
        with open(source, "rb") as a, open(FIXTURE, "rb") as b:
            self.assertEqual(a.read(), b.read())


if __name__ == "__main__":
    unittest.main()
