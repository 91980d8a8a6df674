"""A journey through the real window (window_driver.py): the page starts and
calls the real App through the real bridge, the user switches to German and
sets up detection from a generated model folder picked through the folder
dialog's scripted answer, and a second start comes back in German with
detection ready from the remembered folder, asking no dialog."""
import os
import sys
import unittest

from window_driver import CATALOGUE, SOURCE, WindowJourney

sys.path.insert(0, os.path.join(SOURCE, "tests", "call"))
from models import ModelFolder  # noqa: E402

EN, DE = CATALOGUE["en"], CATALOGUE["de"]
STATUS = "return document.getElementById('status-text').textContent"


class StartLanguageAndDetection(WindowJourney):
    def test_language_and_detection_set_up_survive_a_second_start(self):
        folder = ModelFolder(self.path("models", "gliner_test")).build()
        d = self.open_window([folder])

        # no model anywhere: start-up settles with the card offering the set-up
        d.wait_for(f"{STATUS} === arguments[0]", EN["status_model_not_found"])
        self.assertEqual(d.text("#model-status-title"), EN["model_not_loaded"])
        self.assertTrue(d.script("return !document.getElementById('load-model').hidden"))

        # the page asked the real App for its version through the real bridge
        d.click('[data-view="settings"]')
        d.wait_for("return document.getElementById('version-current').textContent === 'v1.0.1'")
        self.assertEqual(d.script("return window.__state.active"), "settings")

        # switching the language in the settings view renders the page in German
        d.click('#lang-select option[value="de"]')
        d.wait_for(f"return document.documentElement.lang === 'de' && {STATUS[7:]} === arguments[0]",
                   DE["status_language_changed"])
        self.assertEqual(d.text("#view-title"), DE["nav_settings"])
        self.assertEqual(d.text("#model-status-title"), DE["model_not_loaded"])
        self.assertEqual(d.script("return document.getElementById('lang-select').value"), "de")

        # set up detection: the folder dialog answers with the generated folder
        d.click("#load-model")
        d.wait_for("return window.__state.modelLoaded === true", timeout=120)
        d.wait_for(f"{STATUS} === arguments[0]", DE["status_model_ready"])
        self.assertEqual(d.text("#model-status-title"), DE["model_loaded_title"])
        self.assertEqual(d.text("#model-status-sub"), "gliner_test")
        self.assertEqual(d.script("return document.getElementById('model-status-sub').title"), folder)
        self.assertTrue(d.script("return document.getElementById('load-model').hidden"))

        # a second start: German again, and detection ready from the
        # remembered folder without a dialog (the answer list is empty)
        self.close_window()
        d = self.open_window([])
        d.wait_for("return document.documentElement.lang === 'de' && window.__state.modelLoaded === true",
                   timeout=120)
        d.wait_for(f"{STATUS} === arguments[0]", DE["status_model_ready"])
        self.assertEqual(d.text("#model-status-title"), DE["model_loaded_title"])
        self.assertEqual(d.text("#model-status-sub"), DE["model_ready_sub"])
        self.assertEqual(d.script("return document.getElementById('lang-select').value"), "de")


if __name__ == "__main__":
    unittest.main()
