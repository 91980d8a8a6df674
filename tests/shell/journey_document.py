"""A document journey through the real window (`ordavix --automation
--answers FILE` under Xvfb, driven by WebKitWebDriver): open a DOCX, detect
with a generated model, untick one group, save a pseudonymised copy (and its
key, when the key operations exist), then extract the saved copy with
ordavix-probe: the ticked originals are gone, the unticked one remains.

Not collected by ctest yet, for the reason journey_window.py gives (the
window never receives WebKitWebDriver's automation session on this WebKitGTK).
Run it by hand with ORDAVIX_BIN_DIR=build/bin python3 tests/shell/journey_document.py."""
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import journey_window as jw  # noqa: E402  (the module, so its own journey is not collected twice)
from journey_window import BIN, DRIVER, EN, SOURCE, XVFB, has_operation  # noqa: E402

PROBE = os.path.join(BIN, "ordavix-probe")
FIXTURE = os.path.join(SOURCE, "tests/fixtures/docs/lo-letter.docx")


@unittest.skipUnless(DRIVER and XVFB, "WebKitWebDriver or Xvfb is not installed")
class DocumentJourney(jw.Journey):
    # the start-up journey of the base class runs in journey_window.py
    test_start_language_and_model_set_up = None

    def extract(self, path):
        out = subprocess.run([PROBE, "extract", path], capture_output=True, text=True, timeout=60, check=True)
        return json.loads(out.stdout)["text"]

    def test_open_detect_untick_save_pseudonymised(self):
        needed = ["LoadModel", "ExtractFileTextForReview", "DetectInTextWithProgress", "SaveRedactedFile"]
        missing = [op for op in needed if not has_operation(self.env, op)]
        if missing:
            self.skipTest(f"App operations not built yet: {missing}")
        with_key = has_operation(self.env, "BuildPseudonymKeyWithAncillary") and has_operation(self.env, "WritePseudonymKey")
        folder = self.make_model_folder()
        source = os.path.join(self.root, "Letter.docx")
        shutil.copy(FIXTURE, source)
        output = os.path.join(self.root, "out", "Letter_redacted.docx")
        key = os.path.join(self.root, "out", "Letter_redacted-key.json")
        os.makedirs(os.path.dirname(output))
        answers = [folder, source, output] + (["Yes", key] if with_key else [])
        self.open_window(answers)
        d = self.driver

        d.click("#load-model")
        d.wait_for("return window.__state.modelLoaded === true", timeout=120)
        d.click("#pick-file")
        d.wait_for("return window.__state.file.entities.length > 1 && "
                   "document.getElementById('status-text').textContent.startsWith(arguments[0])",
                   EN["status_found_entities_many"].split("{count}")[0], timeout=120)

        # untick the first group of the list; every other group stays ticked
        d.click("#file-entity-list .entity-row[data-index='0']")
        groups = d.script("""
            const f = window.__state.file;
            const key = (e) => e.label + '\\u0000' + e.text.trim().toLowerCase();
            const g = {};
            f.entities.forEach((e, i) => { (g[key(e)] ??= { text: e.text.trim(), on: false }).on ||= f.enabled.has(i); });
            return Object.values(g);""")
        kept = [g["text"] for g in groups if not g["on"]]
        gone = [g["text"] for g in groups if g["on"]]
        self.assertEqual(len(kept), 1, groups)

        d.click('[data-view="redact-pseudo"]')
        d.wait_for("return window.__state.file.mode === 'pseudonym'")
        d.click("#save-redacted")
        d.wait_for("return !document.getElementById('key-custody-banner').hidden", timeout=120)
        self.assertTrue(os.path.isfile(output))
        if with_key:
            d.wait_for("return document.getElementById('key-custody-text').textContent === arguments[0]",
                       EN["key_saved_at"].replace("{name}", os.path.basename(key)))
            with open(key, encoding="utf-8") as f:
                record = json.load(f)
            self.assertEqual(sorted(record["pseudo_to_original"].values()), sorted(gone))

        saved = self.extract(output)
        for text in gone:
            self.assertNotIn(text, saved)
        self.assertIn(kept[0], saved)
        self.assertIn(kept[0], self.extract(source))


if __name__ == "__main__":
    unittest.main()
