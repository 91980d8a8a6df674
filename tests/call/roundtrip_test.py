"""The external-AI round trip through ordavix-call: its markers and their
tables, substitution with the glossary, the round-trip file as DOCX and as
text, the prompt and receipt files, and the glossary file."""
import json
import os
import re
import shutil
import stat
import subprocess
import unittest
import zipfile

from documents import ent, ent_in, extract, fixture
from harness import CallTest

OVERWRITE = "output would overwrite the original file: choose a different name or folder"
GLOSSARY = [
    {"term": "Dr.", "translations": {"DE": "Herr Doktor", "FR": ""}},
    {"term": "Zürich", "translations": {"EN": "Zurich", "FR": "Zurich"}},
    {"term": "attorney", "translations": {"DE": "Anwalt"}},
]


def result(run, op):
    line = run.result(op)
    assert "result" in line, line
    return line["result"]


def document_xml(path):
    with zipfile.ZipFile(path) as z:
        return z.read("word/document.xml").decode("utf-8")


def underlined_texts(path):
    """The texts of the runs that carry a single underline."""
    runs = re.findall(r"<w:r[ >].*?</w:r>", document_xml(path), re.S)
    return ["".join(re.findall(r"<w:t[^>]*>([^<]*)</w:t>", r)) for r in runs if '<w:u w:val="single"/>' in r]


class MarkersTest(CallTest):
    def pseudonymize(self, text, entities):
        return result(self.call("RoundTripPseudonymize", json.dumps([text, entities])), "RoundTripPseudonymize")

    def test_markers_and_their_tables(self):
        text = "Anna Meier met ANNA MEIER of Anna Meier AG and ACME in Basel. Later anna meier phoned ACME."
        entities = [
            ent("organization", "ACME", text.index("ACME")),
            ent("person", "Anna Meier", 0),
            ent("person", "ANNA MEIER", text.index("ANNA")),
            ent("organization", "Anna Meier AG", text.index("Anna Meier AG")),
            ent("person", "Meier", text.index("Meier AG")),  # inside the organisation: dropped
            ent("location", "Basel", text.index("Basel")),
        ]
        r = self.pseudonymize(text, entities)
        self.assertEqual(r["pseudonymized_text"],
                         "[[PII_PERSON_001]] met [[PII_PERSON_001]] of [[PII_ORGANIZATION_001]] and "
                         "[[PII_ORGANIZATION_002]] in [[PII_LOCATION_001]]. Later [[PII_PERSON_001]] phoned "
                         "[[PII_ORGANIZATION_002]].")
        self.assertEqual(r["marker_map"], {"[[PII_PERSON_001]]": "Anna Meier", "[[PII_ORGANIZATION_001]]": "Anna Meier AG",
                                           "[[PII_ORGANIZATION_002]]": "ACME", "[[PII_LOCATION_001]]": "Basel"})
        self.assertEqual(r["marker_labels"], {"[[PII_PERSON_001]]": "person", "[[PII_ORGANIZATION_001]]": "organization",
                                              "[[PII_ORGANIZATION_002]]": "organization",
                                              "[[PII_LOCATION_001]]": "location"})

    def test_one_text_under_two_labels_gets_two_markers(self):
        text = "Lindt sued Lindt."
        r = self.pseudonymize(text, [ent("person", "Lindt", 0), ent("Organization", "Lindt", 11)])
        self.assertEqual(r["pseudonymized_text"], "[[PII_PERSON_001]] sued [[PII_ORGANIZATION_001]].")
        self.assertEqual(r["marker_map"], {"[[PII_PERSON_001]]": "Lindt", "[[PII_ORGANIZATION_001]]": "Lindt"})
        self.assertEqual(r["marker_labels"]["[[PII_ORGANIZATION_001]]"], "Organization")

    def test_keys_are_trimmed_and_blank_texts_take_no_marker(self):
        text = "Dear  Anna Meier ,   ."
        r = self.pseudonymize(text, [ent("person", " Anna Meier ", 5), ent("person", "  ", 18)])
        self.assertEqual(r["marker_map"], {"[[PII_PERSON_001]]": "Anna Meier"})
        self.assertEqual(r["pseudonymized_text"], "Dear [[PII_PERSON_001]],[REDACTED] .")

    def test_no_entities_leave_the_text_as_it_is(self):
        for entities in ([], None):
            r = self.pseudonymize("Anna Meier", entities)
            self.assertEqual(r, {"pseudonymized_text": "Anna Meier", "marker_map": {}, "marker_labels": {}})


class SubstituteTest(CallTest):
    MARKERS = {"[[PII_PERSON_001]]": "Dr", "[[PII_PERSON_002]]": "dr.", "[[PII_LOCATION_001]]": "Zürich",
               "[[PII_PERSON_003]]": "Dr. Weber, attorney; Zürich:", "[[PII_PERSON_004]]": "Anna Meier"}

    def substitute(self, answer, glossary, language, markers=None):
        glossary_json = glossary if isinstance(glossary, str) else json.dumps(glossary)
        run = self.call("RoundTripSubstitute", json.dumps([answer, markers or self.MARKERS, {"x": "y"},
                                                            glossary_json, language]))
        return result(run, "RoundTripSubstitute")

    def test_glossary_hits_misses_and_dotted_keys(self):
        answer = "[[PII_PERSON_001]] / [[PII_PERSON_002]] / [[PII_LOCATION_001]] / [[PII_PERSON_003]] / [[PII_PERSON_004]]"
        cases = [
            ("DE", "Herr Doktor / Herr Doktor / Zürich / Herr Doktor Weber, Anwalt Zürich: / Anna Meier"),
            ("EN", "Dr / dr. / Zurich / Dr. Weber, attorney; Zurich / Anna Meier"),
            ("FR", "Dr / dr. / Zurich / Dr. Weber, attorney; Zurich / Anna Meier"),  # an empty translation is none
            ("de", "Dr / dr. / Zürich / Dr. Weber, attorney; Zürich: / Anna Meier"),  # codes are exact
            ("", "Dr / dr. / Zürich / Dr. Weber, attorney; Zürich: / Anna Meier"),
        ]
        for language, want in cases:
            with self.subTest(language=language):
                self.assertEqual(self.substitute(answer, GLOSSARY, language), want)

    def test_markers_repeated_or_altered_by_the_ai(self):
        answer = "[[PII_PERSON_004]], [[PII_PERSON_004]] and [[PII_PERSON_004]]; [[PII_PERSON_04]] [[pii_person_004]]"
        self.assertEqual(self.substitute(answer, "", "DE"),
                         "Anna Meier, Anna Meier and Anna Meier; [[PII_PERSON_04]] [[pii_person_004]]")

    def test_unreadable_glossaries_translate_nothing(self):
        for glossary in ("", "not json", '{"term": "Dr"}', "[1, 2]"):
            with self.subTest(glossary=glossary):
                self.assertEqual(self.substitute("[[PII_PERSON_001]] in [[PII_LOCATION_001]]", glossary, "EN"),
                                 "Dr in Zürich")

    def test_the_glossary_is_read_row_by_row_up_to_a_bad_row(self):
        rows = [{"term": "Dr", "translations": {"EN": "Doctor"}, "note": "unknown members are ignored"},
                {"term": "Zürich", "translations": {"EN": 5}},
                {"term": "Anna Meier", "translations": {"EN": "A. M."}}]
        self.assertEqual(self.substitute("[[PII_PERSON_001]] [[PII_LOCATION_001]] [[PII_PERSON_004]]", rows, "EN"),
                         "Doctor Zürich Anna Meier")

    def test_an_original_holding_another_marker_is_not_replaced_again(self):
        markers = {"[[PII_PERSON_001]]": "see [[PII_PERSON_002]]", "[[PII_PERSON_002]]": "Bob",
                   "[[PII_X]]": "short", "[[PII_X]]_LONG": "long"}
        self.assertEqual(self.substitute("[[PII_PERSON_001]], [[PII_PERSON_002]], [[PII_X]]_LONG [[PII_X]]", "", "",
                                         markers),
                         "see [[PII_PERSON_002]], Bob, long short")


class RoundTripFileTest(CallTest):
    def setUp(self):
        super().setUp()
        os.makedirs(self.path("docs"))
        self.src = shutil.copy(fixture("lo-letter.docx"), self.path("docs", "letter.docx"))
        body = extract(self.src)["text"]
        self.entities = [ent_in(body, "person", "Jürgen Groß"), ent_in(body, "location", "Zürich")]

    def save(self, output, final_text, entities=None, language="EN", source=None):
        run = self.call("SaveRoundTripFile", json.dumps([source or self.src, output, final_text,
                                                          json.dumps(self.entities if entities is None else entities),
                                                          json.dumps(GLOSSARY), language]))
        return run.result("SaveRoundTripFile")

    def remembered(self):
        with open(os.path.join(self.home, ".ordavix", "output-dirs.json"), encoding="utf-8") as f:
            return json.load(f)

    def libreoffice_text(self, path):
        out = self.path("lo")
        subprocess.run(["/usr/bin/soffice", "--headless", "-env:UserInstallation=file://" + self.path("profile"),
                        "--convert-to", "txt:Text", "--outdir", out, path], check=True, capture_output=True,
                       timeout=300)
        with open(os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".txt"), encoding="utf-8-sig") as f:
            return f.read()

    def test_final_text_as_docx_opens_in_libreoffice_with_the_terms_underlined(self):
        final = "VERTRAG\nMandant: Jürgen Groß\nOrt: Zurich\n\nDer Mandant wohnt in Zurich."
        out = self.path("out", "answer.DOCX")
        os.makedirs(self.path("out"))
        self.assertEqual(self.save(out, final), {"op": "SaveRoundTripFile", "result": None})
        self.assertEqual(extract(out)["text"], final + "\n")
        lo = self.libreoffice_text(out)
        for line in final.split("\n"):
            self.assertIn(line, lo)
        self.assertEqual(underlined_texts(out), ["Mandant: Jürgen Groß", "Ort: Zurich", "Der Mandant wohnt in Zurich."])
        self.assertEqual(self.remembered(), [self.path("out")])
        self.assertEqual([n for n in os.listdir(self.path("out"))], ["answer.DOCX"])

    def test_empty_final_text_rewrites_the_source_with_translated_entities(self):
        out = self.path("restored.docx")
        self.assertEqual(self.save(out, ""), {"op": "SaveRoundTripFile", "result": None})
        source, written = extract(self.src), extract(out)
        self.assertEqual(written["text"], source["text"].replace("Zürich", "Zurich"))
        self.assertIn("Zurich", self.libreoffice_text(out))
        # Underlines go on whole runs: this fixture keeps both names in one run.
        self.assertEqual(underlined_texts(out), ["Name:Jürgen GroßOrt:Zurich"])

    def test_text_outputs(self):
        cases = [("answer.txt", "Mandant: Jürgen Groß\n", None, "Mandant: Jürgen Groß\n"),
                 ("restored.md", "", "EN", extract(self.src)["text"].replace("Zürich", "Zurich")),
                 ("restored-fr.txt", "", "IT", extract(self.src)["text"])]
        for name, final, language, want in cases:
            with self.subTest(name=name):
                out = self.path(name)
                self.assertEqual(self.save(out, final, language=language or "EN"),
                                 {"op": "SaveRoundTripFile", "result": None})
                with open(out, encoding="utf-8") as f:
                    self.assertEqual(f.read(), want)
                self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o600)

    def test_refusals(self):
        cases = [(self.src, "x", "save round-trip: " + OVERWRITE),
                 (self.path("docs", "..", "docs", "LETTER.docx"), "", "save round-trip: " + OVERWRITE),
                 ("", "x", "empty destination path")]
        for output, final, error in cases:
            with self.subTest(output=output):
                self.assertEqual(self.save(output, final), {"op": "SaveRoundTripFile", "error": error})
        self.assertFalse(os.path.exists(os.path.join(self.home, ".ordavix", "output-dirs.json")))
        run = self.save(self.path("a.txt"), "", source=self.path("missing.pdf"))
        self.assertTrue(run["error"].startswith("extract source: "), run)
        self.assertFalse(os.path.exists(self.path("a.txt")))


class ComposedTextsTest(CallTest):
    def test_prompt_output_and_receipt(self):
        src = self.write("docs/brief.docx", "source")
        for op, name in (("SavePromptGenFile", "save AI output"), ("SaveReceipt", "save receipt")):
            with self.subTest(op=op):
                out = self.path("out", op + ".txt")
                os.makedirs(self.path("out"), exist_ok=True)
                steps = [{"op": op, "args": [src, out, "Résumé\n"]},
                         {"op": op, "args": [src, self.path("docs", "BRIEF.DOCX"), "x"]},
                         {"op": op, "args": [src, "", "x"]}]
                run = self.script(steps)
                self.assertEqual(run.lines, [{"op": op, "result": None},
                                             {"op": op, "error": name + ": " + OVERWRITE},
                                             {"op": op, "error": "empty destination path"}])
                with open(out, encoding="utf-8") as f:
                    self.assertEqual(f.read(), "Résumé\n")
                self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o600)
        with open(src, encoding="utf-8") as f:
            self.assertEqual(f.read(), "source")
        self.assertFalse(os.path.exists(os.path.join(self.home, ".ordavix", "output-dirs.json")))


class GlossaryFileTest(CallTest):
    def test_load_before_any_save_then_save_and_load(self):
        csv = 'Term,EN,DE\n"Dr., med.",Dr,Dr.\nZürich,Zurich,\n'
        run = self.script([{"op": "LoadUserGlossary"}, {"op": "SaveUserGlossary", "args": [csv]},
                           {"op": "LoadUserGlossary"}])
        self.assertEqual(run.lines, [{"op": "LoadUserGlossary", "result": ""},
                                     {"op": "SaveUserGlossary", "result": None},
                                     {"op": "LoadUserGlossary", "result": csv}])
        folder = os.path.join(self.home, ".ordavix")
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(folder, "glossary.csv")).st_mode), 0o600)

    def test_a_save_replaces_the_file_whole_and_leaves_nothing_beside_it(self):
        folder = os.path.join(self.home, ".ordavix")
        os.makedirs(folder)
        path = os.path.join(folder, "glossary.csv")
        with open(path, "w") as f:
            f.write("Term,EN\n" + "old,row\n" * 1000)
        os.chmod(path, 0o644)
        before = os.stat(path).st_ino
        run = self.call("SaveUserGlossary", json.dumps(["Term,EN\nnew,row\n"]))
        self.assertEqual(run.lines, [{"op": "SaveUserGlossary", "result": None}])
        with open(path) as f:
            self.assertEqual(f.read(), "Term,EN\nnew,row\n")
        self.assertNotEqual(os.stat(path).st_ino, before)  # a new file renamed into place
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertEqual(os.listdir(folder), ["glossary.csv"])

    def test_a_failed_save_keeps_the_old_glossary(self):
        folder = os.path.join(self.home, ".ordavix")
        os.makedirs(os.path.join(folder, "glossary.csv"))  # a folder where the file should be
        run = self.call("SaveUserGlossary", json.dumps(["Term\n"]))
        self.assertIn("error", run.result())
        self.assertEqual(os.listdir(folder), ["glossary.csv"])
        self.assertTrue(os.path.isdir(os.path.join(folder, "glossary.csv")))
        run = self.call("LoadUserGlossary")
        self.assertIn("error", run.result())


if __name__ == "__main__":
    unittest.main()
