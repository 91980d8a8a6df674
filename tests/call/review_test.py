"""The review text of a document, the previews, and the split of a reviewed
entity list into body and side-part entities (seen through the saved copy)."""
import os
import shutil
import tempfile
import unittest

from documents import digest, ent, ent_in, extract, fixture, repackage, side_part_xml, side_parts
from harness import CallTest
from models import ModelFolder

LETTER = fixture("lo-letter.docx")
CAPTIONS_EN = {"word/header1.xml": "Header", "word/footer1.xml": "Footer", "word/footnotes.xml": "Footnotes",
               "word/endnotes.xml": "Endnotes", "word/comments.xml": "Comments"}

BUILT = None


def setUpModule():
    global BUILT
    BUILT = tempfile.mkdtemp(prefix="ordavix-models-")
    ModelFolder(os.path.join(BUILT, "m")).score("Jürgen Groß", "person", 10).build()


def tearDownModule():
    shutil.rmtree(BUILT, ignore_errors=True)


def review_text(body, parts, captions):
    text = body
    for name in sorted(parts):
        text += "\n\n\u2014 %s \u2014\n%s" % (captions.get(name, name), parts[name])
    return text


class ReviewTextTest(CallTest):
    def review(self, path, language=None):
        steps = ([{"op": "SetLanguage", "args": [language]}] if language else []) + [
            {"op": "ExtractFileTextForReview", "args": [path]}]
        return self.script(steps).result("ExtractFileTextForReview")["result"]

    def test_every_kind_of_side_part_gets_its_captioned_section_in_name_order(self):
        got = self.review(LETTER)
        body, parts = extract(LETTER)["text"], side_parts(LETTER)
        self.assertEqual(set(parts), set(CAPTIONS_EN))
        self.assertEqual(got["text"], review_text(body, parts, CAPTIONS_EN))
        self.assertTrue(got["text"].index("\u2014 Comments \u2014") < got["text"].index("\u2014 Header \u2014"))
        self.assertEqual([i["name"] for i in got["images"]], ["image1.png", "image2.png"])
        self.assertEqual((got["path"], got["filename"]), (LETTER, "lo-letter.docx"))
        self.assertTrue(got["html"].startswith('<pre class="pii-preview">'))
        # The plain extraction has neither sections nor images.
        plain = self.call("ExtractFileText", '["%s"]' % LETTER).result()["result"]
        self.assertEqual(plain["text"], body)
        self.assertNotIn("images", plain)

    def test_captions_follow_the_ui_language(self):
        keys = {"word/header1.xml": "anc_section_header", "word/footer1.xml": "anc_section_footer",
                "word/footnotes.xml": "anc_section_footnotes", "word/endnotes.xml": "anc_section_endnotes",
                "word/comments.xml": "anc_section_comments"}
        run = self.script([{"op": "SetLanguage", "args": ["de"]}] +
                          [{"op": "T", "args": [k], "id": part} for part, k in keys.items()])
        german = {l["id"]: l["result"] for l in run.results("T")}
        self.assertNotEqual(german["word/header1.xml"], "Header")
        got = self.review(LETTER, "de")
        self.assertEqual(got["text"], review_text(extract(LETTER)["text"], side_parts(LETTER), german))

    def test_footer_ten_comes_before_footer_two(self):
        docx = repackage(LETTER, self.path("footers.docx"), add={
            "word/footer2.xml": side_part_xml("ftr", "Fusszeile zwei"),
            "word/footer10.xml": side_part_xml("ftr", "Fusszeile zehn")})
        text = self.review(docx)["text"]
        order = [text.index(s) for s in ("Seite 1", "Fusszeile zehn", "Fusszeile zwei", "Eingegangen")]
        self.assertEqual(order, sorted(order))

    def test_blank_side_parts_and_other_documents_add_nothing(self):
        note = fixture("pandoc-note.docx")
        blank = repackage(note, self.path("blank.docx"), replace={
            "word/footnotes.xml": side_part_xml("footnotes", "   ")},
            add={"word/header1.xml": side_part_xml("hdr", " \t ")})
        self.assertEqual(self.review(blank)["text"], extract(note)["text"])
        pdf = fixture("lo-pages-blank.pdf")
        got = self.review(pdf)
        self.assertEqual(got["text"], extract(pdf)["text"])
        self.assertNotIn("images", got)

    def test_extraction_failures_are_wrapped_without_an_error_status(self):
        run = self.script([{"op": "ExtractFileTextForReview", "args": [fixture("crafted-missing-body.docx")]}])
        self.assertTrue(run.result()["error"].startswith("extract: docx"), run.result())
        self.assertEqual([e["payload"]["kind"] for e in run.events("status")], ["busy"])

    def test_pdf_pages_and_ocr(self):
        pages = self.call("ExtractPdfPages", '["%s"]' % fixture("lo-pages-blank.pdf")).result()["result"]
        self.assertEqual([p["page_num"] for p in pages], [0, 1, 2])
        self.assertEqual(pages[1]["text"], "")
        self.assertTrue(self.call("ExtractPdfPages", '["%s"]' % fixture("crafted-not-a-pdf.pdf")).result()["error"])
        self.assertEqual(self.call("OCRAvailable").result()["result"], False)

    def test_preview_html_shows_pseudonyms_when_asked(self):
        entities = [ent("person", "Anna", 0)]
        run = self.script([{"op": "PreviewHTML", "args": ["Anna <b>", entities, False]},
                           {"op": "PreviewHTML", "args": ["Anna <b>", entities, True]}])
        plain, pseudo = [l["result"] for l in run.results()]
        self.assertIn("&lt;b&gt;", plain)
        self.assertNotIn("PII_PERSON_001", plain)
        self.assertIn("PII_PERSON_001", pseudo)


class SplitTest(CallTest):
    def setUp(self):
        super().setUp()
        self.src = shutil.copy(LETTER, self.path("letter.docx"))
        self.body = extract(self.src)["text"]
        self.review = review_text(self.body, side_parts(self.src), CAPTIONS_EN)
        self.original = digest(self.src)

    def save(self, entities, *argv, mode="placeholder", out="out.docx"):
        run = self.script([{"op": "SaveRedactedFile", "args": [self.src, self.path(out), entities, mode, None]}], *argv)
        self.assertEqual(digest(self.src), self.original)
        return run

    def test_body_entities_by_offset_and_side_entities_by_text(self):
        groß = ent_in(self.body, "person", "Jürgen Groß")
        side = ent_in(self.review, "company name", "Kanzlei Weiß & Partner")
        at_end = dict(ent("location", "Besançon", len(self.body.encode("utf-8"))), text="Besançon")
        run = self.save([groß, side, at_end])
        self.assertEqual(run.result()["result"], 3)
        out = extract(self.path("out.docx"))
        self.assertNotIn("Jürgen Groß", out["text"])
        self.assertIn("Name:\t[REDACTED]", out["text"])
        # An entity starting exactly at the body's end is a side entity: its
        # text is replaced as a word, here in the body as well as the comment.
        parts = {p["part"]: p["text"] for p in out["ancillary"]}
        self.assertEqual(parts["word/header1.xml"], "[REDACTED], Königsallee 12, Düsseldorf\n")
        self.assertEqual(parts["word/comments.xml"], "Vérifier l’adresse à [REDACTED].\n")
        self.assertEqual(parts["word/footnotes.xml"], side_parts(self.src)["word/footnotes.xml"])

    def test_an_entity_running_on_into_the_sections_is_cut_at_the_body_end(self):
        tail = "Mit freundlichen Grüßen\n"
        start = len(self.body.encode("utf-8")) - len(tail.encode("utf-8"))
        raw = self.review.encode("utf-8")
        across = {"label": "person", "text": raw[start:start + len(tail.encode("utf-8")) + 6].decode("utf-8"),
                  "start": start, "end": start + len(tail.encode("utf-8")) + 6, "score": 0.9}
        side = ent_in(self.review, "location", "Köln")
        self.save([across, side])
        out = extract(self.path("out.docx"))
        self.assertTrue(out["text"].endswith("Bild:  \n[REDACTED]\n"), out["text"][-40:])
        self.assertIn("[REDACTED]", {p["part"]: p["text"] for p in out["ancillary"]}["word/footnotes.xml"])

    def test_bad_entities_fail_the_save_naming_only_their_label(self):
        body = self.body.encode("utf-8")
        groß = ent_in(self.body, "person", "Jürgen Groß")
        inside = self.body.encode("utf-8").index("ü".encode("utf-8")) + 1
        cases = [
            (dict(groß, start=-1), "offsets -1..%d lie outside the text" % groß["end"]),
            (dict(groß, end=groß["start"]), "lie outside the text"),
            (dict(groß, text="Hans Köhler X"), "its text does not match its offsets"),
            (dict(groß, text="Jürgen Gross"), "its text does not match the document"),
            ({"label": "person", "text": body[inside - 2:inside + 3].decode("utf-8", "replace")[:1] + "xyz",
              "start": inside, "end": inside + 4, "score": 0.9}, "fall inside a character"),
            (dict(ent("person", "", len(body) + 5), text=""), "needs its text"),
        ]
        for bad, why in cases:
            with self.subTest(why=why):
                run = self.save([ent_in(self.review, "location", "Köln"), bad])
                error = run.result()["error"]
                self.assertTrue(error.startswith('invalid entity 2 (label "person"): '), error)
                self.assertIn(why, error)
                if bad["text"]:
                    self.assertNotIn(bad["text"], error)
                self.assertFalse(os.path.exists(self.path("out.docx")))
        leftovers = [n for n in os.listdir(self.root) if n.startswith(".ordavix-")]
        self.assertEqual(leftovers, [])

    def test_pdf_entities_are_all_body_entities_and_checked_alike(self):
        pdf = fixture("lo-letter-truetype.pdf")
        text = extract(pdf)["text"]
        köln = ent_in(text, "location", "Düsseldorf")
        run = self.script([{"op": "SaveRedactedFile", "args": [pdf, self.path("o.pdf"), [dict(köln, text="Berlin")],
                                                                "placeholder", None]}])
        self.assertIn('invalid entity 1 (label "location"): its text does not match', run.result()["error"])
        self.assertFalse(os.path.exists(self.path("o.pdf")))
        beyond = ent("location", "x", len(text.encode("utf-8")))
        run = self.script([{"op": "SaveRedactedFile", "args": [pdf, self.path("o.pdf"), [beyond], "placeholder", None]}])
        self.assertIn("lie outside the text", run.result()["error"])

    def test_without_side_entities_the_side_parts_are_detected_afresh(self):
        groß = ent_in(self.body, "person", "Jürgen Groß")
        run = self.save([groß], "--model", os.path.join(BUILT, "m"))
        out = side_parts(self.path("out.docx"))
        self.assertNotIn("Königsallee", out["word/header1.xml"])
        self.assertNotIn("Köln", out["word/footnotes.xml"])
        self.assertNotIn("info", [e["payload"]["kind"] for e in run.events("status")])

    def test_without_a_detector_the_save_says_the_side_parts_were_not_checked(self):
        run = self.save([ent_in(self.body, "person", "Jürgen Groß")])
        self.assertEqual(run.result()["result"], 1)
        kinds = [(e["payload"]["kind"], e["payload"]["text"]) for e in run.events("status")]
        self.assertEqual(kinds[-2][0], "ok")
        self.assertEqual(kinds[-1], ("info", "Headers, footers, notes and comments were not checked for personal "
                                             "identifiers: set up detection to include them."))
        self.assertEqual(side_parts(self.path("out.docx"))["word/header1.xml"], side_parts(self.src)["word/header1.xml"])
        # A document without side parts has nothing to report.
        note = shutil.copy(fixture("lo-links.docx"), self.path("links.docx"))
        body = extract(note)["text"]
        run = self.script([{"op": "SaveRedactedFile", "args": [note, self.path("l.docx"),
                                                                [ent_in(body, "person", "Peter Brunner")],
                                                                "placeholder", None]}])
        self.assertEqual(run.events("status")[-1]["payload"]["kind"], "info")  # its comment went unchecked
        blank = repackage(fixture("pandoc-note.docx"), self.path("blank.docx"),
                          replace={"word/footnotes.xml": side_part_xml("footnotes", " ")})
        body = extract(blank)["text"]
        run = self.script([{"op": "SaveRedactedFile", "args": [blank, self.path("b.docx"),
                                                                [ent_in(body, "person", "Rossi")], "placeholder", None]}])
        self.assertEqual(run.events("status")[-1]["payload"]["kind"], "ok")


if __name__ == "__main__":
    unittest.main()
