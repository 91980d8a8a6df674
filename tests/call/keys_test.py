"""Pseudonym keys: building them from entities, the key file byte for byte,
writing it safely and reading it back leniently, and the pseudonym table."""
import json
import os
import shutil
import stat
import unittest

from documents import ent_in, extract, fixture
from harness import CallTest
from keyed import OVERWRITE, call_with_file_limit, leftovers, read_bytes, statuses, write_key

TEXT = "Anna Rossi trifft Bruno Meier von Meier & <Söhne>."


def key_args(entities, overrides=None, file="/in/brief.docx"):
    return [file, entities, overrides]


class BuildKeyTest(CallTest):
    def build(self, entities, overrides=None):
        return self.call("BuildPseudonymKey", json.dumps(key_args(entities, overrides))).result()["result"]

    def rows(self, entities, overrides=None):
        return self.call("BuildPseudonymRows", json.dumps([entities, overrides])).result()["result"]

    def test_keys_and_rows_follow_the_text_keys_and_overrides(self):
        text = "Anna Rossi, ANNA ROSSI und  anna rossi  trafen Max Muster und Eva Kurz."
        rossi = [ent_in(text, "person", "Anna Rossi"), ent_in(text, "person", "ANNA ROSSI"),
                 ent_in(text, "person", " anna rossi ")]
        muster, kurz = ent_in(text, "person", "Max Muster"), ent_in(text, "person", "Eva Kurz")
        cases = [
            # one text three times with one override: one entry, counted three times
            (rossi, {"anna rossi": "Frau R"}, {"Frau R": "Anna Rossi"}, {"Anna Rossi": "Frau R"},
             [("Anna Rossi", "anna rossi", "Frau R", 3)]),
            # two texts given one override: the text key that sorts first keeps it
            ([muster, kurz], {"max muster": "X", "eva kurz": "X"}, {"X": "Eva Kurz"},
             {"Max Muster": "X", "Eva Kurz": "X"}, [("Eva Kurz", "eva kurz", "X", 1), ("Max Muster", "max muster", "X", 1)]),
            # an empty override leaves the marker
            ([muster], {"max muster": ""}, {"[[PII_PERSON_001]]": "Max Muster"}, {"Max Muster": "[[PII_PERSON_001]]"},
             [("Max Muster", "max muster", "[[PII_PERSON_001]]", 1)]),
        ]
        for entities, overrides, p2o, o2p, rows in cases:
            with self.subTest(overrides=overrides):
                key = self.build(entities, overrides)
                self.assertEqual(key, {"file": "/in/brief.docx", "mode": "pseudonym", "pseudo_to_original": p2o,
                                       "original_to_pseudo": o2p})
                got = [(r["original"], r["key"], r["pseudo"], r["count"]) for r in self.rows(entities, overrides)]
                self.assertEqual(got, rows)

    def test_an_entity_hidden_inside_a_longer_one_takes_no_part(self):
        text = "Kanzlei Weiß & Partner"
        org, inner = ent_in(text, "organization", "Kanzlei Weiß & Partner"), ent_in(text, "person", "Weiß")
        inner["score"] = 0.99
        key = self.build([inner, org])
        self.assertEqual(key["pseudo_to_original"], {"[[PII_ORGANIZATION_001]]": "Kanzlei Weiß & Partner"})
        self.assertEqual([r["count"] for r in self.rows([inner, org])], [1])

    def test_rows_sort_by_the_lower_cased_original_and_an_empty_list_gives_none(self):
        text = "zeta Alpha beta"
        entities = [ent_in(text, "person", w) for w in ("zeta", "Alpha", "beta")]
        self.assertEqual([r["original"] for r in self.rows(entities)], ["Alpha", "beta", "zeta"])
        self.assertEqual([r["label"] for r in self.rows(entities)], ["person"] * 3)
        self.assertIsNone(self.rows([]))
        self.assertEqual(self.rows([ent_in("a  b", "person", "  ")]), [])

    def test_the_key_of_a_reviewed_document_covers_its_side_parts(self):
        letter, pdf = fixture("lo-letter.docx"), fixture("lo-letter-truetype.pdf")
        body = extract(letter)["text"]
        groß = ent_in(body, "person", "Jürgen Groß")
        side = {"label": "address", "text": "Königsallee 12", "start": len(body.encode()) + 20,
                "end": len(body.encode()) + 34, "score": 0.9}
        pdf_text = extract(pdf)["text"]
        cases = [(pdf, [ent_in(pdf_text, "address", "Königsallee 12"), ent_in(pdf_text, "person", "Jürgen Groß")]),
                 (letter, [groß])]  # a DOCX without side entities and no model: nothing more is detected
        for path, entities in cases:
            with self.subTest(path=path):
                run = self.script([{"op": "BuildPseudonymKeyWithAncillary", "args": [path, entities, None]},
                                   {"op": "BuildPseudonymKey", "args": [path, entities, None]}])
                self.assertEqual(run.result("BuildPseudonymKeyWithAncillary")["result"],
                                 run.result("BuildPseudonymKey")["result"])
        key = self.call("BuildPseudonymKeyWithAncillary", json.dumps([letter, [groß, side], None])).result()["result"]
        self.assertEqual(key["pseudo_to_original"],
                         {"[[PII_PERSON_001]]": "Jürgen Groß", "[[PII_ADDRESS_001]]": "Königsallee 12"})
        wrong = dict(groß, text="Hans Köhler")
        err = self.call("BuildPseudonymKeyWithAncillary", json.dumps([letter, [wrong], None])).result()["error"]
        self.assertTrue(err.startswith('invalid entity 1 (label "person")'), err)
        err = self.call("BuildPseudonymKeyWithAncillary", json.dumps([self.path("no.docx"), [groß], None])).result()
        self.assertTrue(err["error"].startswith("extract: "), err)


class KeyFileTest(CallTest):
    def entities(self):
        return [ent_in(TEXT, "person", "Anna Rossi"), ent_in(TEXT, "person", "Bruno Meier"),
                ent_in(TEXT, "organization", "Meier & <Söhne>")]

    def test_the_key_file_byte_for_byte(self):
        path = self.path("brief-key.json")
        run = self.script([{"op": "BuildPseudonymKey", "args": key_args(self.entities(), {"anna rossi": "Frau\u00a0X"})}])
        key = run.result()["result"]
        run = self.call("WritePseudonymKey", json.dumps([path, key]))
        self.assertEqual(run.lines[-1], {"op": "WritePseudonymKey", "result": None})
        self.assertEqual(statuses(run), [("ok", "Key file saved to brief-key.json")])
        want = ('{\n'
                '  "file": "/in/brief.docx",\n'
                '  "mode": "pseudonym",\n'
                '  "pseudo_to_original": {\n'
                '    "Frau\u00a0X": "Anna Rossi",\n'
                '    "[[PII_ORGANIZATION_001]]": "Meier \\u0026 \\u003cSöhne\\u003e",\n'
                '    "[[PII_PERSON_002]]": "Bruno Meier"\n'
                '  },\n'
                '  "original_to_pseudo": {\n'
                '    "Anna Rossi": "Frau\u00a0X",\n'
                '    "Bruno Meier": "[[PII_PERSON_002]]",\n'
                '    "Meier \\u0026 \\u003cSöhne\\u003e": "[[PII_ORGANIZATION_001]]"\n'
                '  }\n'
                '}')
        self.assertEqual(read_bytes(path), want.encode("utf-8"))
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertEqual(self.call("LoadKeyFile", json.dumps([path])).result()["result"], key)
        self.assertEqual(leftovers(self.root), [])

    def test_absent_maps_are_null_and_invalid_utf8_becomes_a_replacement_character(self):
        path = self.path("k.json")
        self.call("WritePseudonymKey", json.dumps([path, {"file": "", "mode": "x"}]))
        self.assertEqual(read_bytes(path), b'{\n  "file": "",\n  "mode": "x",\n  "pseudo_to_original": null,\n'
                                           b'  "original_to_pseudo": null\n}')
        with open(self.path("bad.json"), "wb") as f:
            f.write(b'{"pseudo_to_original": {"P": "M\xfcller"}}')
        key = self.call("LoadKeyFile", json.dumps([self.path("bad.json")])).result()["result"]
        self.assertEqual(key["pseudo_to_original"], {"P": "M\ufffdller"})

    def test_the_loader_is_lenient_about_names_and_strict_about_types(self):
        cases = [
            ("{}", {"file": "", "mode": "", "pseudo_to_original": None, "original_to_pseudo": None}),
            ("null", {"file": "", "mode": "", "pseudo_to_original": None, "original_to_pseudo": None}),
            ('{"FILE": "a.docx", "Mode": "other", "Pseudo_To_Original": {"P": "O", "Q": null}, "extra": [1],'
             ' "original_to_pseudo": null}',
             {"file": "a.docx", "mode": "other", "pseudo_to_original": {"P": "O", "Q": ""}, "original_to_pseudo": None}),
            ('{"file": 3}', 'parse key file: member "file": expected a string, got number'),
            ('{"pseudo_to_original": []}', 'parse key file: member "pseudo_to_original": expected an object, got array'),
            ('{"pseudo_to_original": {"P": 1}}',
             'parse key file: member "pseudo_to_original": value of an entry: expected a string, got number'),
            ("[]", "parse key file: expected a JSON object, got array"),
            ('{"file": ', "parse key file: parse error"),
        ]
        for text, want in cases:
            with self.subTest(text=text):
                path = self.write("key.json", text)
                line = self.call("LoadKeyFile", json.dumps([path])).result()
                if isinstance(want, dict):
                    self.assertEqual(line["result"], want)
                else:
                    self.assertTrue(line["error"].startswith(want), line)

    def test_a_missing_or_oversized_key_file_is_refused(self):
        missing = self.path("none.json")
        self.assertEqual(self.call("LoadKeyFile", json.dumps([missing])).result()["error"].lower(),
                         "read key file: open %s: no such file or directory" % missing)
        big = self.path("big.json")
        with open(big, "wb") as f:
            f.write(b'{"file": "x"}')
            f.truncate(64 * 1024 * 1024 + 1)  # sparse: costs no disk
        self.assertEqual(self.call("LoadKeyFile", json.dumps([big])).result()["error"],
                         "read key file: %s is larger than 64 MiB, the limit for a key file" % big)
        folder = self.path("folder.json")
        os.makedirs(folder)
        self.assertTrue(self.call("LoadKeyFile", json.dumps([folder])).result()["error"].startswith(
            "read key file: open %s: not a regular file" % folder))

    def test_a_key_never_replaces_its_own_document(self):
        doc = self.write("in/brief.docx", "document")
        cases = [(doc, "save key: " + OVERWRITE), (self.path("in", "BRIEF.docx"), "save key: " + OVERWRITE)]
        for path, want in cases:
            with self.subTest(path=path):
                run = self.call("WritePseudonymKey", json.dumps([path, {"file": doc, "mode": "pseudonym"}]))
                self.assertEqual(run.lines, [{"op": "WritePseudonymKey", "error": want}])
        self.assertEqual(read_bytes(doc), b"document")
        # With no document recorded any name will do.
        run = self.call("WritePseudonymKey", json.dumps([doc + ".json", {"file": "", "mode": "pseudonym"}]))
        self.assertEqual(run.result()["result"], None)

    def test_a_failed_write_leaves_the_old_key_whole(self):
        os.makedirs(self.path("out"))
        old = write_key(self.path("out", "key.json"), {"[[PII_PERSON_001]]": "Anna Rossi"})
        before = read_bytes(old)
        big = {"file": "", "mode": "pseudonym",
               "pseudo_to_original": {"[[PII_PERSON_%03d]]" % i: "Person %d" % i for i in range(400)}}
        # The child may write no file past 4 KiB, so the new key fails midway.
        run = call_with_file_limit(self, 4096, "WritePseudonymKey", json.dumps([old, big]))
        err = run.result()["error"]
        self.assertTrue(err.startswith("write key: "), err)
        self.assertIn("file too large", err)
        self.assertEqual(read_bytes(old), before)
        self.assertEqual(leftovers(self.path("out")), [])
        self.assertEqual(statuses(run), [])

    def test_write_failures_name_their_step(self):
        os.makedirs(self.path("dir.json"))
        cases = [(self.path("dir.json"), "write key: destination %s is a directory, not a regular file" % self.path("dir.json")),
                 (self.path("nowhere", "k.json"), "write key: create temp: open %s/.ordavix-key-" % self.path("nowhere"))]
        for path, want in cases:
            with self.subTest(path=path):
                err = self.call("WritePseudonymKey", json.dumps([path, {"file": ""}])).result()["error"]
                self.assertTrue(err.startswith(want), err)
        self.assertFalse(os.path.exists(self.path("nowhere")))

    def test_a_key_of_the_wrong_shape_is_a_bad_argument(self):
        err = self.call("WritePseudonymKey", json.dumps([self.path("k.json"), {"file": 1}])).result()["error"]
        self.assertEqual(err, 'bad arguments for WritePseudonymKey: argument 2: key: member "file": expected a string, '
                              "got number")


if __name__ == "__main__":
    unittest.main()
