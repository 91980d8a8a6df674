"""Restoring: the text restorer, the preview with its diagnostics, and the
two saves (restored text, restored DOCX), round trips included."""
import json
import os
import shutil
import stat
import unittest

from documents import digest, ent_in, extract, fixture, side_parts
from harness import CallTest
from keyed import OVERWRITE, leftovers, read_bytes, statuses, write_docx, write_key


def key(p2o):
    return {"file": "", "mode": "pseudonym", "pseudo_to_original": p2o}


class RestoreTextTest(CallTest):
    def restore(self, text, p2o):
        return self.call("DepseudonymizeText", json.dumps([text, key(p2o)])).result()["result"]

    def test_the_restorer(self):
        cases = [
            # a marker and another name's variant marker, each to its own original
            ("[[PII_PERSON_001]] schrieb [[PII_PERSON_002_A]].",
             {"[[PII_PERSON_001]]": "Anna Rossi", "[[PII_PERSON_002_A]]": "Max Muster"},
             "Anna Rossi schrieb Max Muster.", 2),
            # a user pseudonym of two words, broken across a line, widened, or with a no-break space
            ("Herr X\nY, Herr X  Y, Herr X\u00a0Y, Herr X\u202fY und Herr X Y.", {"X Y": "Hans"},
             "Herr Hans, Herr Hans, Herr Hans, Herr Hans und Herr Hans.", 5),
            ("Herr X\u00a0Y", {"X\u00a0Y": "Hans"}, "Herr Hans", 1),
            # another letter case is not the pseudonym in text
            ("x y and X Y", {"X Y": "Hans"}, "x y and Hans", 1),
            # a pseudonym inside a longer one is restored only where it stands alone
            ("[[PII_PERSON_001_B]] und [[PII_PERSON_001]]",
             {"[[PII_PERSON_001]]": "Anna", "[[PII_PERSON_001_B]]": "Rossi"}, "Rossi und Anna", 2),
            # an original holding another pseudonym is not searched again
            ("P1 und P2", {"P1": "wie P2", "P2": "Eva"}, "wie P2 und Eva", 2),
            # pattern characters stand for themselves; blank pseudonyms are ignored
            ("a.b axb (c) ", {"a.b": "1", "(c)": "2", "  ": "3", "": "4"}, "1 axb 2 ", 2),
            ("", {"P": "O"}, "", 0),
            ("P", {}, "P", 0),
        ]
        for text, p2o, want, count in cases:
            with self.subTest(text=text):
                self.assertEqual(self.restore(text, p2o), [want, count])
        self.assertEqual(self.call("DepseudonymizeText", json.dumps(["P", {}])).result()["result"], ["P", 0])


class PreviewTest(CallTest):
    def setUp(self):
        super().setUp()
        self.doc = write_docx(self.path("in", "brief.docx"),
                              "Sehr geehrter [[PII_PERSON_001]], Ihr Termin mit [[PII_PERSON_002]].")

    def preview(self, key_path, doc=None):
        return self.call("DepseudonymizePreview", json.dumps([doc or self.doc, key_path]))

    def test_the_preview_restores_and_reports_its_count(self):
        k = write_key(self.path("k.json"), {"[[PII_PERSON_001]]": "Herr Meier", "[[PII_PERSON_002]]": "Frau Rossi"})
        run = self.preview(k)
        r = run.result()["result"]
        self.assertEqual(r["restored"], "Sehr geehrter Herr Meier, Ihr Termin mit Frau Rossi.\n")
        self.assertEqual(r["original"], extract(self.doc)["text"])
        self.assertEqual((r["replacements"], r["key_pseudonyms"], r["text_sample"], r["key_entries"]), (2, None, "", 2))
        self.assertEqual(statuses(run), [("busy", "Extracting text from brief.docx…"), ("busy", "Reversing pseudonyms…"),
                                         ("ok", "Restored 2 pseudonyms.")])
        k1 = write_key(self.path("k1.json"), {"[[PII_PERSON_001]]": "Herr Meier"})
        self.assertEqual(statuses(self.preview(k1))[-1], ("ok", "Restored 1 pseudonym."))

    def test_a_key_that_matches_nothing_comes_with_diagnostics(self):
        long_doc = write_docx(self.path("in", "long.docx"), "Ä" * 300)
        p2o = {"[[PII_X_%03d]]" % i: "o" for i in range(12, 0, -1)}
        r = self.preview(write_key(self.path("k.json"), p2o), long_doc).result()["result"]
        self.assertEqual(r["replacements"], 0)
        self.assertEqual(r["key_pseudonyms"], sorted(p2o)[:10])
        self.assertEqual(r["key_entries"], 12)
        # 400 bytes, cut inside a character, then the ellipsis
        self.assertEqual(r["text_sample"], "Ä" * 200 + "…")
        empty = self.preview(write_key(self.path("e.json"), {})).result()["result"]
        self.assertEqual((empty["key_pseudonyms"], empty["key_entries"], empty["text_sample"]),
                         ([], 0, extract(self.doc)["text"]))

    def test_failures_of_the_document_and_the_key(self):
        bad = self.write("bad.json", "{")
        self.assertTrue(self.preview(bad).result()["error"].startswith("parse key file: "))
        self.assertTrue(self.preview(self.path("none.json")).result()["error"].startswith("read key file: open "))
        err = self.preview(bad, doc=self.path("none.docx")).result()["error"]
        self.assertTrue(err.startswith("extract: "), err)


class SaveRestoredTest(CallTest):
    def setUp(self):
        super().setUp()
        self.doc = write_docx(self.path("in", "brief.docx"), "[[PII_PERSON_001]] kommt.")
        self.key = write_key(self.path("in", "brief-key.json"), {"[[PII_PERSON_001]]": "Anna Rossi"})
        self.sums = {p: digest(p) for p in (self.doc, self.key)}

    def test_the_text_is_written_as_given(self):
        out = self.path("out.txt")
        run = self.call("SaveDepseudonymized", json.dumps([self.doc, self.key, out, "Anna Rossi kommt.\n"]))
        self.assertEqual(run.result()["result"], None)
        self.assertEqual(read_bytes(out), "Anna Rossi kommt.\n".encode())
        self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o600)
        self.assertEqual(statuses(run), [("ok", "Saved: out.txt")])
        self.assertEqual(leftovers(self.root), [])

    def test_neither_save_replaces_the_document_or_the_key(self):
        for op, extra, name in [("SaveDepseudonymized", ["text"], "save restored text"),
                                ("SaveDepseudonymizedDOCX", [], "save restored docx")]:
            for out in (self.doc, self.key, self.path("in", "BRIEF.DOCX")):
                with self.subTest(op=op, out=out):
                    run = self.call(op, json.dumps([self.doc, self.key, out] + extra))
                    self.assertEqual(run.lines, [{"op": op, "error": name + ": " + OVERWRITE}])
        self.assertEqual({p: digest(p) for p in self.sums}, self.sums)

    def test_a_restored_docx_and_its_failures(self):
        out = self.path("out", "brief-restored.docx")
        os.makedirs(self.path("out"))
        run = self.call("SaveDepseudonymizedDOCX", json.dumps([self.doc, self.key, out]))
        self.assertEqual(run.result()["result"], None)
        self.assertEqual(extract(out)["text"], "Anna Rossi kommt.\n")
        self.assertEqual(statuses(run), [("ok", "Saved: brief-restored.docx")])
        with open(os.path.join(self.home, ".ordavix", "output-dirs.json")) as f:
            self.assertEqual(json.load(f), [self.path("out")])
        empty = write_key(self.path("empty.json"), {})
        run = self.call("SaveDepseudonymizedDOCX", json.dumps([self.doc, empty, self.path("o2.docx")]))
        self.assertEqual(run.result()["error"], "depseudonymize docx: depseudonymize: empty pseudonym map")
        self.assertFalse(os.path.exists(self.path("o2.docx")))
        run = self.call("SaveDepseudonymizedDOCX", json.dumps([self.doc, self.path("none.json"), self.path("o3.docx")]))
        self.assertTrue(run.result()["error"].startswith("read key file: "))


class RoundTripTest(CallTest):
    """Pseudonymise a reviewed document, keep its key, restore it: the text
    comes back, each text key in the surface form of its first occurrence."""

    def round_trip(self, src, entities):
        out, key_path, back = self.path("p.docx"), self.path("p-key.json"), self.path("back.docx")
        run = self.script([
            {"op": "SaveRedactedFile", "args": [src, out, entities, "pseudonym", None]},
            {"op": "BuildPseudonymKeyWithAncillary", "args": [src, entities, None]}])
        key = run.result("BuildPseudonymKeyWithAncillary")["result"]
        run = self.script([{"op": "WritePseudonymKey", "args": [key_path, key]},
                           {"op": "SaveDepseudonymizedDOCX", "args": [out, key_path, back]}])
        self.assertEqual([l.get("error") for l in run.results()], [None, None])
        return out, back

    def test_a_reviewed_letter_with_side_parts_comes_back_whole(self):
        src = shutil.copy(fixture("lo-letter.docx"), self.path("letter.docx"))
        body = extract(src)["text"]
        entities = [ent_in(body, "person", "Jürgen Groß"), ent_in(body, "address", "Lindenweg 7"),
                    {"label": "organization", "text": "Kanzlei Weiß & Partner", "start": len(body.encode()) + 5,
                     "end": len(body.encode()) + 29, "score": 0.9}]
        out, back = self.round_trip(src, entities)
        self.assertNotIn("Jürgen Groß", extract(out)["text"])
        self.assertNotIn("Kanzlei Weiß", side_parts(out)["word/header1.xml"])
        self.assertEqual(extract(back)["text"], body)
        self.assertEqual(side_parts(back), side_parts(src))

    def test_a_text_in_several_letter_cases_comes_back_in_its_first_form(self):
        text = "Anna Rossi traf ANNA ROSSI."
        src = write_docx(self.path("in", "r.docx"), text)
        entities = [ent_in(text, "person", "Anna Rossi"), ent_in(text, "person", "ANNA ROSSI")]
        _, back = self.round_trip(src, entities)
        self.assertEqual(extract(back)["text"], "Anna Rossi traf Anna Rossi.\n")


if __name__ == "__main__":
    unittest.main()
