"""A batch journey through the real window (window_driver.py): two real DOCX
documents are pseudonymised with one shared key in the batch view, then the
restore view pairs one output with that key by itself and restores it; the
restored text equals the original document's text."""
import json
import os
import shutil
import subprocess
import sys
import unittest

from window_driver import BIN, SOURCE, WindowJourney

sys.path.insert(0, os.path.join(SOURCE, "tests", "call"))
from models import ModelFolder  # noqa: E402

CALL = os.path.join(BIN, "ordavix-call")
DOCS = os.path.join(SOURCE, "tests", "fixtures", "docs")


class SharedKeyBatchThenRestore(WindowJourney):
    def extract_text(self, path):
        out = subprocess.run([CALL, "ExtractFileText", json.dumps([path])], env=self.env, capture_output=True,
                             text=True, timeout=120, check=True)
        for line in out.stdout.splitlines():
            record = json.loads(line)
            if record.get("op") == "ExtractFileText":
                return record["result"]["text"]
        raise AssertionError(out.stdout + out.stderr)

    def test_shared_key_batch_then_restore_one_document(self):
        # "Forlì" stands in both documents: one shared marker for both
        folder = (ModelFolder(self.path("models", "gliner_test"))
                  .score("Forlì", "location", 10).score("Jürgen Groß", "person", 10).score("Hans Köhler", "person", 10)
                  .build())
        os.makedirs(self.path("docs"))
        os.makedirs(self.path("out"))
        sources = []
        for name in ("lo-letter.docx", "pandoc-note.docx"):
            sources.append(self.path("docs", name))
            shutil.copy(os.path.join(DOCS, name), sources[-1])
        out = self.path("out")
        pseudonymised = os.path.join(out, "lo-letter-pseudonymized.docx")
        key = os.path.join(out, "pseudonym-key.json")
        # dialogs in order: the model folder, the two documents, the output folder, the document to restore
        d = self.open_window([folder, sources, out, pseudonymised])
        d.click("#load-model")
        d.wait_for("return window.__state.modelLoaded === true", timeout=120)

        d.click('[data-view="bulk-pseudo"]')
        d.click("#bp-add-files")
        d.wait_for("return document.getElementById('bp-files-count').textContent === '2'")
        d.wait_for("return document.querySelectorAll('#bp-files-list .file-review').length === 2 && "
                   "!document.querySelector('#bp-files-list .detecting')", timeout=120)
        d.click("#bp-run")
        d.wait_for("return window.__state.bulkPseudo.running === false && "
                   "document.querySelectorAll('#bp-files-list .file-row.ok').length === 2", timeout=180)
        self.assertTrue(os.path.exists(pseudonymised))
        self.assertTrue(os.path.exists(os.path.join(out, "pandoc-note-pseudonymized.docx")))
        with open(key, encoding="utf-8") as f:
            shared = json.load(f)
        self.assertEqual(shared["file"], "out (bulk)")
        self.assertEqual([o for o in shared["original_to_pseudo"] if o == "Forlì"], ["Forlì"])
        self.assertNotIn("Forlì", self.extract_text(pseudonymised))

        # the restore view pairs the output with the key the batch remembered
        d.click('[data-view="depseudo"]')
        d.click("#depseudo-pick-doc")
        d.wait_for("return !document.getElementById('depseudo-autokey-banner').hidden", timeout=60)
        self.assertEqual(d.script("return document.getElementById('depseudo-key-name').value"), "pseudonym-key.json")
        d.click("#depseudo-run")
        d.wait_for("return window.__state.depseudo.restored !== ''", timeout=120)
        self.assertGreater(d.script("return window.__state.depseudo.replacements"), 0)
        self.assertEqual(d.script("return window.__state.depseudo.restored"), self.extract_text(sources[0]))
        self.assertGreater(d.script("return document.querySelectorAll('#depseudo-preview mark.pii-restored').length"), 0)


if __name__ == "__main__":
    unittest.main()
