"""A journey through the real window (window_driver.py) in each of the four
languages: the first-run tour opens on a fresh profile, the user skips it,
switches the language, replays it from the settings and walks it from start
to end with every feature tour ticked, on the sample data of that language.
A picture of the window at each step, its card over the page, goes to
build/artifacts/tours/<lang>/."""
import os
import unittest

from window_driver import CATALOGUE, SOURCE, WindowJourney

ARTIFACTS = os.path.join(SOURCE, "build", "artifacts", "tours")
EN = CATALOGUE["en"]

FIRST_RUN = [("welcome", "tour_welcome_title"), ("sidebar", "tour_sidebar_title"), ("redact", "tour_redact_title"),
             ("settings", "tour_settings_title"), ("select-subtours", "tour_select_subtours_title")]
# the feature tours in their fixed order: step id and the key of its texts
FEATURES = [
    ("detect-intro", "detect_intro"), ("detect-run", "detect_run"), ("detect-review", "detect_review"),
    ("detect-result", "detect_result"),
    ("redact-pick", "redact_pick"), ("redact-review", "redact_review"), ("redact-apply", "redact_apply"),
    ("redact-result", "redact_result"), ("redact-save", "redact_save"),
    ("bulk-files", "bulk_files"), ("bulk-output", "bulk_output"), ("bulk-run", "bulk_run"),
    ("depseudo-doc", "depseudo_doc"), ("depseudo-key", "depseudo_key"), ("depseudo-run", "depseudo_run"),
    ("depseudo-result", "depseudo_result"),
    ("rt-input", "rt_input"), ("rt-mode", "rt_mode"), ("rt-pseudo", "rt_pseudo"), ("rt-paste", "rt_paste"),
    ("rt-result", "rt_result"),
    ("glossary-table", "glossary_table"), ("glossary-add", "glossary_add"), ("glossary-export", "glossary_export"),
    ("tpl-hub", "tpl_hub"), ("tpl-new", "tpl_new"), ("tpl-fill", "pt_fill"), ("tpl-result", "pt_result"),
    ("tpl-save", "pt_save"),
]
STEPS = FIRST_RUN + [(step, f"subtour_{key}_title") for step, key in FEATURES]
# the law firm of each language's sample letter and sentence
FIRM = {"en": "Hartley & Quinn", "de": "Keller Brunner", "fr": "Moreau & Associés", "it": "Bianchi & Conti"}

TITLE = "return document.getElementById('tour-title').textContent"
OVERLAY_OPEN = "return !document.getElementById('tour-overlay').hidden"


class FirstRunTourInEveryLanguage(WindowJourney):
    def walk(self, lang):
        cat = CATALOGUE[lang]
        out = os.path.join(ARTIFACTS, lang)
        os.makedirs(out, exist_ok=True)
        d = self.open_window(first_run_tour=True)

        # a fresh profile: the tour opens by itself, in English before any choice
        d.wait_for(OVERLAY_OPEN, timeout=30)
        d.wait_for(f"{TITLE} === arguments[0]", EN["tour_welcome_title"])
        d.click("#tour-skip")
        self.assertFalse(d.script(OVERLAY_OPEN))
        self.assertIsNone(d.script("return localStorage.getItem('ordavix.tour_done')"))

        d.click('[data-view="settings"]')
        if lang != "en":
            d.click(f'#lang-select option[value="{lang}"]')
        d.wait_for("return document.documentElement.lang === arguments[0] && "
                   "document.getElementById('tour-replay-btn').textContent === arguments[1]", lang, cat["tour_replay"])
        d.click("#tour-replay-btn")

        for i, (step, title_key) in enumerate(STEPS):
            d.wait_for(f"{TITLE} === arguments[0]", cat[title_key])
            d.screenshot(os.path.join(out, f"{i + 1:02d}-{step}.png"))
            self.check_step(d, lang, step)
            d.click("#tour-next")

        d.wait_for("return document.getElementById('tour-overlay').hidden")
        self.assertEqual(d.script("return localStorage.getItem('ordavix.tour_done')"), "1")

    def check_step(self, d, lang, step):
        cat = CATALOGUE[lang]
        if step == "select-subtours":
            self.assertEqual(d.script("return Array.from(document.querySelectorAll('#tour-selector input'))"
                                      ".filter((b) => b.checked).length"), 7)
            self.assertEqual(d.text("#tour-next"), cat["tour_start_selected"])
            self.assertIn(cat["nav_external_ai"], d.text("#tour-selector"))
        elif step == "detect-intro":
            self.assertIn(FIRM[lang], d.script("return document.getElementById('input').value"))
        elif step == "redact-pick":
            d.wait_for("return document.getElementById('file-info-name').textContent === 'sample-letter.txt'")
            self.assertIn(FIRM[lang], d.text("#file-preview"))
            self.assertNotIn("__tour_sample__", d.script("return localStorage.getItem('ordavix.recent_files') || ''"))
        elif step == "depseudo-result":
            d.wait_for("return document.getElementById('depseudo-preview').textContent.includes(arguments[0])", FIRM[lang])
            self.assertNotIn("[[PII_", d.text("#depseudo-preview"))
        elif step == "rt-pseudo":
            self.assertIn(FIRM[lang], d.text("#rt-pseudo-preview"))
        elif step == "tpl-fill":
            d.wait_for("return document.querySelectorAll('#pt-key-table-body tr').length === 7")
        elif step == "tpl-save":
            self.assertTrue(d.script("return !document.getElementById('pt-save').disabled"))
            self.assertEqual(d.text("#tour-next"), cat["tour_done"])

    def test_english(self):
        self.walk("en")

    def test_german(self):
        self.walk("de")

    def test_french(self):
        self.walk("fr")

    def test_italian(self):
        self.walk("it")


if __name__ == "__main__":
    unittest.main()
