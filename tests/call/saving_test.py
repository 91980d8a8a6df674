"""Saving: the source guard, reviewed DOCX and PDF sources, the one-call
redactions with fresh detection, and what each save reports."""
import os
import shutil
import tempfile
import unittest

from documents import digest, ent_in, extract, fixture, side_parts
from harness import CallTest
from models import ModelFolder

OVERWRITE = "output would overwrite the original file: choose a different name or folder"
BUILT = None


def setUpModule():
    global BUILT
    BUILT = tempfile.mkdtemp(prefix="ordavix-models-")
    ModelFolder(os.path.join(BUILT, "m")).score("Jürgen Groß", "person", 10).score("Hans Köhler", "person", 10).build()


def tearDownModule():
    shutil.rmtree(BUILT, ignore_errors=True)


def model():
    return os.path.join(BUILT, "m")


def statuses(run):
    return [(e["payload"]["kind"], e["payload"]["text"]) for e in run.events("status")]


class GuardTest(CallTest):
    def setUp(self):
        super().setUp()
        os.makedirs(self.path("docs"))
        self.docx = shutil.copy(fixture("lo-letter.docx"), self.path("docs", "letter.docx"))
        self.pdf = shutil.copy(fixture("lo-letter-truetype.pdf"), self.path("docs", "letter.pdf"))
        os.symlink(self.docx, self.path("link.docx"))
        os.symlink(self.pdf, self.path("link.pdf"))
        self.entity = ent_in(extract(self.docx)["text"], "person", "Jürgen Groß")
        self.sums = {p: digest(p) for p in (self.docx, self.pdf)}

    def test_every_spelling_of_the_source_is_refused_before_anything_happens(self):
        spellings = {self.docx: [self.docx, self.path("docs", ".", "letter.docx"),
                                 self.path("docs", "..", "docs", "letter.docx"), self.path("link.docx"),
                                 self.path("docs", "Letter.DOCX")],
                     self.pdf: [self.pdf, self.path("docs", "..", "docs", "letter.pdf"), self.path("link.pdf"),
                                self.path("docs", "LETTER.pdf")]}
        for source, outputs in spellings.items():
            for output in outputs:
                with self.subTest(output=output):
                    steps = [{"op": "SaveRedactedFile", "args": [source, output, [self.entity], "placeholder", None]},
                             {"op": "RedactDocxFile" if source == self.docx else "RedactPdfFile",
                              "args": [source, output] + ([] if source == self.docx else ["placeholder"])}]
                    run = self.script(steps, "--model", model())
                    op = steps[1]["op"]
                    self.assertEqual(run.lines, [
                        {"op": "SaveRedactedFile", "error": "save redacted: " + OVERWRITE},
                        {"op": op, "error": ("redact docx: " if op == "RedactDocxFile" else "redact pdf: ") + OVERWRITE}])
        self.assertEqual({p: digest(p) for p in self.sums}, self.sums)
        self.assertFalse(os.path.exists(os.path.join(self.home, ".ordavix", "output-dirs.json")))

    def test_an_empty_list_fails_before_the_guard(self):
        run = self.call("SaveRedactedFile", '["%s", "%s", [], "placeholder", null]' % (self.docx, self.docx))
        self.assertEqual(run.lines, [{"op": "SaveRedactedFile", "error": "no entities selected for redaction"}])


class ReviewedDocxTest(CallTest):
    def setUp(self):
        super().setUp()
        self.src = shutil.copy(fixture("lo-letter.docx"), self.path("letter.docx"))
        self.body = extract(self.src)["text"]

    def test_pseudonym_mode_writes_markers_and_honours_overrides(self):
        groß = ent_in(self.body, "person", "Jürgen Groß")
        köhler = ent_in(self.body, "person", "Hans Köhler")
        run = self.script([{"op": "SaveRedactedFile", "args": [self.src, self.path("p.docx"), [groß], "Pseudonyms", None]},
                           {"op": "SaveRedactedFile", "args": [self.src, self.path("o.docx"), [groß, köhler], "pseudonym",
                                                               {"hans köhler": "Max Muster"}]}])
        self.assertEqual([l["result"] for l in run.results()], [1, 2])
        self.assertIn("Name:\t[[PII_PERSON_001]]", extract(self.path("p.docx"))["text"])
        overridden = extract(self.path("o.docx"))["text"]
        self.assertIn("Max Muster", overridden)
        self.assertNotIn("Hans Köhler", overridden)
        self.assertEqual(statuses(run)[:2], [("busy", "Writing 1 redactions into p.docx…"),
                                             ("ok", "Done. 1 entities redacted into p.docx")])

    def test_missed_occurrences_in_the_body_are_swept_in_and_the_style_is_used(self):
        first = ent_in(self.body, "address", "Lindenweg 7")
        run = self.script([{"op": "SetRedactionStyle", "args": ["label"]},
                           {"op": "SaveRedactedFile", "args": [self.src, self.path("r.docx"), [first], "placeholder", None]}])
        self.assertEqual(run.result("SaveRedactedFile")["result"], 1)
        text = extract(self.path("r.docx"))["text"]
        self.assertNotIn("Lindenweg", text)
        self.assertEqual(text.count("[ADDRESS]"), 2)
        self.assertTrue(os.path.exists(os.path.join(self.home, ".ordavix", "output-dirs.json")))

    def test_a_broken_source_fails_with_its_extraction_error_and_writes_nothing(self):
        broken = shutil.copy(fixture("crafted-missing-body.docx"), self.path("broken.docx"))
        run = self.call("SaveRedactedFile", '["%s", "%s", [{"label":"person","text":"x","start":0,"end":1,"score":1}],'
                        ' "placeholder", null]' % (broken, self.path("b.docx")))
        self.assertTrue(run.result()["error"].startswith("extract: docx"), run.result())
        self.assertFalse(os.path.exists(self.path("b.docx")))


    def test_what_the_rewriter_removed_follows_the_final_status_one_info_each(self):
        src = shutil.copy(fixture("lo-leaks.docx"), self.path("leaks.docx"))
        body = extract(src)["text"]
        run = self.script([{"op": "SaveRedactedFile",
                            "args": [src, self.path("l.docx"), [ent_in(body, "person", "Anna Meier")],
                                     "placeholder", None]}])
        self.assertEqual(run.result("SaveRedactedFile")["result"], 1)
        kinds = statuses(run)
        ok = [k for k, _ in kinds].index("ok")
        infos = [text for kind, text in kinds[ok + 1:] if kind == "info"]
        self.assertTrue(any("embeddings/oleObject1.bin" in text for text in infos), infos)
        self.assertEqual(kinds[ok + 1:], [("info", text) for text in infos])


class TextSourceTest(CallTest):
    def setUp(self):
        super().setUp()
        self.pdf = shutil.copy(fixture("lo-letter-truetype.pdf"), self.path("letter.pdf"))
        self.text = extract(self.pdf)["text"]
        self.entity = ent_in(self.text, "address", "Königsallee 12")

    def save(self, output, source=None, entities=None, mode="placeholder"):
        return self.script([{"op": "SaveRedactedFile",
                             "args": [source or self.pdf, output, entities or [self.entity], mode, None]}])

    def test_the_output_name_decides_the_format(self):
        for name, kind in [("out.pdf", "pdf"), ("out.DOCX", "docx")]:
            with self.subTest(name=name):
                run = self.save(self.path(name))
                self.assertEqual(run.result()["result"], 1)
                self.assertEqual(statuses(run)[-1], ("ok", "Done. 1 entities redacted into " + name))
                written = extract(self.path(name))["text"]
                self.assertNotIn("Königsallee", written)
                self.assertIn("[REDACTED]", written)

    def test_another_extension_becomes_a_new_docx_that_must_not_exist_yet(self):
        run = self.save(self.path("out.txt"), mode="pseudonym")
        self.assertEqual(run.result()["result"], 1)
        self.assertFalse(os.path.exists(self.path("out.txt")))
        self.assertIn("[[PII_ADDRESS_001]]", extract(self.path("out.docx"))["text"])
        self.assertEqual(statuses(run)[-1], ("ok", "Done. 1 entities redacted into out.docx"))
        before = digest(self.path("out.docx"))
        run = self.save(self.path("out.txt"))
        self.assertEqual(run.lines, [{"op": "SaveRedactedFile", "error": "save redacted: out.docx already exists"}])
        self.assertEqual(digest(self.path("out.docx")), before)
        # A name without an extension gets one too; the final name may not be a link to anything.
        os.symlink(self.pdf, self.path("report.docx"))
        run = self.save(self.path("report"))
        self.assertEqual(run.result()["error"], "save redacted: " + OVERWRITE)
        self.assertEqual(digest(self.pdf), digest(fixture("lo-letter-truetype.pdf")))

    def test_images_and_other_types_are_refused(self):
        png = self.write("scan.PNG", "not a picture")
        run = self.save(self.path("o.pdf"), source=png)
        self.assertEqual(run.result()["error"], 'extract pdf: unsupported document format: ".png" requires OCR, '
                                                "which is not available in this build")
        gif = self.write("anim.gif", "GIF89a")
        run = self.save(self.path("o.pdf"), source=gif)
        self.assertEqual(run.result()["error"], "unsupported file type: " + gif)
        self.assertFalse(os.path.exists(self.path("o.pdf")))

    def test_the_writers_warnings_follow_the_final_status(self):
        pdf = fixture("crafted-identity-h.pdf")
        text = extract(pdf)["text"]
        run = self.save(self.path("w.pdf"), source=pdf, entities=[ent_in(text, "location", "Formular")])
        kinds = statuses(run)
        self.assertEqual(kinds[-2][0], "ok")
        self.assertEqual(kinds[-1], ("info", '1 character outside Windows-1252 was written as "."'))


class OneCallRedactionTest(CallTest):
    def test_redact_docx_detects_body_and_side_parts(self):
        src = shutil.copy(fixture("lo-letter.docx"), self.path("letter.docx"))
        run = self.script([{"op": "SetRedactionStyle", "args": ["numbered"]},
                           {"op": "RedactDocxFile", "args": [src, self.path("out.docx")]}], "--model", model())
        count = run.result("RedactDocxFile")["result"]
        self.assertGreater(count, 2)
        out = extract(self.path("out.docx"))
        for name in ("Jürgen Groß", "Hans Köhler"):
            self.assertNotIn(name, out["text"])
        self.assertIn("[PII-001]", out["text"])
        self.assertNotIn("Königsallee", side_parts(self.path("out.docx"))["word/header1.xml"])
        self.assertEqual(statuses(run)[-2:], [("busy", "Redacting %d entities into out.docx…" % count),
                                              ("ok", "Done. %d entities redacted." % count)])

    def test_redact_docx_reports_an_unreadable_source(self):
        broken = shutil.copy(fixture("crafted-zero-bytes.docx"), self.path("zero.docx"))
        run = self.call("--model", model(), "RedactDocxFile", '["%s", "%s"]' % (broken, self.path("o.docx")))
        self.assertTrue(run.result()["error"].startswith("extract: docx open"), run.result())
        self.assertEqual(statuses(run)[-1], ("err", "Could not extract text from zero.docx."))
        with open(os.path.join(self.home, ".ordavix", "errors.log"), encoding="utf-8") as f:
            self.assertIn("[extract] docs.ExtractText failed (redact pipeline)", f.read())

    def test_redact_pdf_writes_pdf_or_docx(self):
        pdf = fixture("lo-letter-truetype.pdf")
        run = self.script([{"op": "RedactPdfFile", "args": [pdf, self.path("o.pdf"), "placeholder"]},
                           {"op": "RedactPdfFile", "args": [pdf, self.path("o.bin"), "pseudonym"]}], "--model", model())
        counts = [l["result"] for l in run.results()]
        self.assertEqual(counts[0], counts[1])
        self.assertGreater(counts[0], 0)
        self.assertIn("[REDACTED]", extract(self.path("o.pdf"))["text"])
        # Any other output name, unchanged, gets a DOCX.
        os.rename(self.path("o.bin"), self.path("o-bin.docx"))
        self.assertIn("[[PII_", extract(self.path("o-bin.docx"))["text"])


if __name__ == "__main__":
    unittest.main()
