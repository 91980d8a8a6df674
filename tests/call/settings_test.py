"""The redaction style and its preferences file, the style table of the
replacement functions, and the round-numbers switch."""
import json
import os
import re
import stat
import unittest

from harness import CallTest


def ent(label, text, start):
    return {"label": label, "text": text, "start": start, "end": start + len(text.encode("utf-8")), "score": 0.9}


def replacements(html):
    """The texts that stand in the marks of a redacted preview, in order."""
    return re.findall(r"<mark [^>]*>([^<]*)</mark>", html)


class StyleTest(CallTest):
    def prefs_path(self):
        return os.path.join(self.home, ".ordavix", "preferences.json")

    def prefs(self):
        with open(self.prefs_path(), encoding="utf-8") as f:
            return json.load(f)

    def write_prefs(self, text):
        os.makedirs(os.path.dirname(self.prefs_path()), exist_ok=True)
        with open(self.prefs_path(), "w", encoding="utf-8") as f:
            f.write(text)

    def style_at_start(self):
        return self.call("GetRedactionStyle").result()["result"]

    def test_the_stored_style_is_read_exactly(self):
        self.assertEqual(self.style_at_start(), "placeholder")
        for stored, want in [('{"redaction_style": "block"}', "block"),
                             ('{"redaction_style": "numbered", "x": 1}', "numbered"),
                             ('{"redaction_style": "label"}', "label"),
                             ('{"redaction_style": "Block"}', "placeholder"),
                             ('{"redaction_style": 3}', "placeholder"),
                             ('{"redaction_style": "stars"}', "placeholder"),
                             ('["block"]', "placeholder"),
                             ("not json", "placeholder")]:
            with self.subTest(stored=stored):
                self.write_prefs(stored)
                self.assertEqual(self.style_at_start(), want)

    def test_saving_keeps_other_members_and_is_private(self):
        self.write_prefs('{"language": "fr", "zeta": [1, 2]}')
        run = self.script([{"op": "SetRedactionStyle", "args": ["numbered"]}, {"op": "GetRedactionStyle"},
                           {"op": "SetRedactionStyle", "args": ["Stars"]}, {"op": "GetRedactionStyle"}])
        self.assertEqual([l["result"] for l in run.results()], [None, "numbered", None, "placeholder"])
        self.assertEqual(self.prefs(), {"language": "fr", "redaction_style": "placeholder", "zeta": [1, 2]})
        with open(self.prefs_path(), encoding="utf-8") as f:
            self.assertTrue(f.read().startswith('{\n  "language": "fr",\n  "redaction_style"'))
        self.assertEqual(stat.S_IMODE(os.stat(self.prefs_path()).st_mode), 0o600)

    def test_the_first_save_creates_a_private_folder(self):
        self.call("SetRedactionStyle", '["label"]')
        self.assertEqual(self.prefs(), {"redaction_style": "label"})
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(self.prefs_path())).st_mode), 0o700)

    def test_a_corrupt_file_is_replaced(self):
        self.write_prefs("{broken")
        self.call("SetRedactionStyle", '["block"]')
        self.assertEqual(self.prefs(), {"redaction_style": "block"})
        self.assertEqual(self.style_at_start(), "block")

    def test_style_and_language_saved_at_once_keep_each_other(self):
        # Every step starts at once on its own worker: the two writers of
        # the file race, and neither may put back the other's older member.
        steps = []
        for i in range(40):
            steps.append({"op": "SetRedactionStyle", "args": [["block", "label"][i % 2]], "async": True})
            steps.append({"op": "SetLanguage", "args": [["de", "it"][i % 2]], "async": True})
        steps += [{"op": "__wait_all"}, {"op": "SetRedactionStyle", "args": ["numbered"]},
                  {"op": "SetLanguage", "args": ["fr"]}]
        self.script(steps)
        self.assertEqual(self.prefs(), {"language": "fr", "redaction_style": "numbered"})
        # No temporary file is left beside it.
        self.assertEqual(os.listdir(os.path.dirname(self.prefs_path())), ["preferences.json"])


class StyleTableTest(CallTest):
    def preview(self, style, text, entities, mode="placeholder"):
        run = self.script([{"op": "SetRedactionStyle", "args": [style]},
                           {"op": "PreviewRedactedHTML", "args": [text, entities, mode, None]}])
        return replacements(run.result("PreviewRedactedHTML")["result"])

    def test_each_style_replaces_as_its_row_says(self):
        block = "\u2588"
        cases = [
            ("placeholder", [ent("person", "Anna", 0)], "Anna", ["[REDACTED]"]),
            ("stars", [ent("person", "Anna", 0)], "Anna", ["[REDACTED]"]),
            ("block", [ent("person", "A", 0)], "A", [block * 4]),
            ("block", [ent("person", "Zoë Weiß", 0)], "Zoë Weiß", [block * 8]),
            ("block", [ent("person", "x" * 100, 0)], "x" * 100, [block * 24]),
            ("label", [ent(" credential ", "pw", 0)], "pw", ["[CREDENTIAL]"]),
            ("label", [ent("company name", "ACME", 0)], "ACME", ["[COMPANY NAME]"]),
            ("label", [ent("  ", "ACME", 0)], "ACME", ["[REDACTED]"]),
            # Text writers replace from the last entity to the first.
            ("numbered", [ent("person", "Anna", 0), ent("person", "Bob", 9), ent("person", "Anna", 17)],
             "Anna and Bob, and Anna", ["[PII-003]", "[PII-002]", "[PII-001]"]),
        ]
        for style, entities, text, want in cases:
            with self.subTest(style=style, text=text[:12]):
                self.assertEqual(self.preview(style, text, entities), want)

    def test_every_numbered_save_starts_again_at_one(self):
        entities = [ent("person", "Anna", 0)]
        run = self.script([{"op": "SetRedactionStyle", "args": ["numbered"]}] +
                          [{"op": "PreviewRedactedHTML", "args": ["Anna", entities, "placeholder", None]}] * 2)
        self.assertEqual([replacements(l["result"]) for l in run.results("PreviewRedactedHTML")],
                         [["[PII-001]"], ["[PII-001]"]])

    def test_the_mode_picks_pseudonyms_in_any_case_and_nothing_else(self):
        entities = [ent("person", "Anna", 0)]
        for mode, want in [("pseudonym", "[[PII_PERSON_001]]"), ("PseudoNyms", "[[PII_PERSON_001]]"),
                           ("placeholder", "[PII-001]"), ("block", "[PII-001]"), ("", "[PII-001]")]:
            with self.subTest(mode=mode):
                self.assertEqual(self.preview("numbered", "Anna", entities, mode), [want])

    def test_the_text_view_ignores_the_style(self):
        entities = [ent("person", "Anna", 0)]
        run = self.script([{"op": "SetRedactionStyle", "args": ["block"]},
                           {"op": "Anonymize", "args": ["Anna wrote.", entities]},
                           {"op": "Pseudonymize", "args": ["Anna wrote.", entities]},
                           {"op": "PseudonymizeWithOverrides", "args": ["Anna wrote.", entities, {"anna": "Maria"}]},
                           {"op": "PseudonymizeWithOverrides", "args": ["Anna wrote.", entities, {"anna": ""}]}])
        self.assertEqual([l["result"] for l in run.results()][1:],
                         ["[REDACTED] wrote.", "[[PII_PERSON_001]] wrote.", "Maria wrote.", "[[PII_PERSON_001]] wrote."])


class RoundNumbersTest(CallTest):
    def test_the_switch_starts_off_and_is_not_kept(self):
        run = self.script([{"op": "GetRoundNumbers"}, {"op": "SetRoundNumbers", "args": [True]}, {"op": "GetRoundNumbers"}])
        self.assertEqual([l["result"] for l in run.results()], [False, None, True])
        self.assertEqual(self.call("GetRoundNumbers").result()["result"], False)


if __name__ == "__main__":
    unittest.main()
