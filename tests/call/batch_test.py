"""Batch runs: anonymise, pseudonymise (shared and per-file keys) and
restore, with per-file progress, mixed failures, name collisions within a
batch, the shared key's free name, and round trips of the real fixtures."""
import json
import os
import shutil
import tempfile
import unittest

from documents import digest, ent_in, extract, fixture, side_parts
from harness import CallTest
from keyed import OVERWRITE, progress, read_bytes, statuses, write_docx, write_key
from models import ModelFolder

BUILT = None
NOT_LOADED = "model not loaded \u2014 call LoadModel first"


def setUpModule():
    global BUILT
    BUILT = tempfile.mkdtemp(prefix="ordavix-models-")
    folder = ModelFolder(os.path.join(BUILT, "m"))
    for name in ("Anna Rossi", "Max Muster", "Jürgen Groß", "Hans Köhler", "Peter Brunner", "Marie-Claire Dubois",
                 "Rossi", "Bianchi"):
        folder.score(name, "person", 10)
    folder.build()


def tearDownModule():
    shutil.rmtree(BUILT, ignore_errors=True)


def model():
    return os.path.join(BUILT, "m")


class BatchTest(CallTest):
    def setUp(self):
        super().setUp()
        self.out = self.path("out")
        os.makedirs(self.out)

    def run_op(self, op, *args, with_model=True):
        argv = (["--model", model()] if with_model else []) + [op, json.dumps(list(args))]
        run = self.call(*argv)
        return run, run.result(op)

    def pseudo(self, inputs, mode="shared", entities=None):
        return self.run_op("BulkPseudonymizeFiles", inputs, self.out, mode, entities)

    def outputs(self, result):
        return [os.path.basename(i["dst_path"]) for i in result["items"]]


class RoundTripTest(BatchTest):
    def test_every_well_formed_fixture_comes_back_in_both_key_modes(self):
        # every real document; the crafted ones are broken on purpose
        inputs = sorted(fixture(n) for n in os.listdir(fixture("")) if n.endswith(".docx") and not n.startswith("crafted-"))
        self.assertGreaterEqual(len(inputs), 4)
        for mode in ("shared", "detached"):
            with self.subTest(mode=mode):
                shutil.rmtree(self.out)
                os.makedirs(self.out)
                run, line = self.pseudo(inputs, mode)
                r = line["result"]
                self.assertEqual((r["succeeded"], r["failed"]), (len(inputs), 0))
                for item, src in zip(r["items"], inputs):
                    self.assertNotIn("Peter Brunner", extract(item["dst_path"])["text"])
                    key = r["key_file"] if mode == "shared" else item["key_file"]
                    back = self.path("back.docx")
                    restore = self.call("SaveDepseudonymizedDOCX", json.dumps([item["dst_path"], key, back]))
                    self.assertIsNone(restore.result().get("error"))
                    self.assertEqual(extract(back)["text"], extract(src)["text"], src)
                    self.assertEqual(side_parts(back), side_parts(src), src)

    def test_shared_and_per_file_numbering(self):
        a = write_docx(self.path("in", "a.docx"), "Anna Rossi und Max Muster.")
        b = write_docx(self.path("in", "b.docx"), "Max Muster allein.")
        _, shared = self.pseudo([a, b])
        r = shared["result"]
        self.assertEqual(extract(r["items"][1]["dst_path"])["text"], "[[PII_PERSON_002]] allein.\n")
        self.assertEqual(r["unique_pseudonyms"], 2)
        self.assertEqual(r["total_entities_seen"], 3)
        with open(r["key_file"], encoding="utf-8") as f:
            self.assertEqual(json.load(f)["file"], "out (bulk)")
        _, detached = self.pseudo([a, b], "  DETACHED ")
        r = detached["result"]
        self.assertEqual(extract(r["items"][1]["dst_path"])["text"], "[[PII_PERSON_001]] allein.\n")
        self.assertEqual((r["unique_pseudonyms"], r["key_file"]), (3, ""))
        with open(r["items"][0]["key_file"], encoding="utf-8") as f:
            self.assertEqual(json.load(f)["file"], a)

    def test_page_supplied_entities_replace_detection(self):
        text = "Anna Rossi und Max Muster."
        a = write_docx(self.path("in", "a.docx"), text)
        b = write_docx(self.path("in", "b.docx"), text)
        c = write_docx(self.path("in", "c.docx"), text)
        chosen = [ent_in(text, "person", "Max Muster")]
        wrong = [dict(ent_in(text, "person", "Max Muster"), text="Eva Kurz")]
        run, line = self.pseudo([a, b, c], "shared", [chosen, [], wrong])
        r = line["result"]
        self.assertEqual(extract(r["items"][0]["dst_path"])["text"], "Anna Rossi und [[PII_PERSON_001]].\n")
        # an empty list means detect, never replace nothing
        self.assertNotIn("Anna Rossi", extract(r["items"][1]["dst_path"])["text"])
        self.assertTrue(r["items"][2]["error"].startswith("invalid entity 1"), r["items"][2])
        # one text with two labels counts twice in the batch list but gets one marker
        both = [ent_in(text, "person", "Anna Rossi")], [ent_in(text, "organization", "Anna Rossi")]
        _, line = self.pseudo([a, b], "shared", list(both))
        self.assertEqual(line["result"]["unique_pseudonyms"], 1)


class PseudonymizeRunTest(BatchTest):
    def test_mixed_failures_and_the_progress_they_report(self):
        good = write_docx(self.path("in", "good.docx"), "Anna Rossi schreibt.")
        pdf = shutil.copy(fixture("lo-letter-truetype.pdf"), self.path("in", "letter.pdf"))
        broken = shutil.copy(fixture("crafted-missing-body.docx"), self.path("in", "broken.docx"))
        run, line = self.pseudo([good, pdf, broken])
        r = line["result"]
        self.assertEqual(progress(run, "bulk-pseudo.progress"), [
            (0, "detecting", 0, ""), (1, "detecting", 0, ""), (2, "detecting", 0, ""),
            (0, "running", 0, ""), (0, "ok", 1, ""),
            (1, "error", 0, 'only .docx is supported by Bulk Pseudonymize (got ".pdf")'),
            (2, "error", 0, r["items"][2]["error"])])
        self.assertTrue(r["items"][2]["error"].startswith("extract: "))
        self.assertEqual([i["dst_path"] for i in r["items"]][1:], ["", ""])
        self.assertEqual((r["succeeded"], r["failed"]), (1, 2))
        self.assertEqual(statuses(run)[-2:], [
            ("ok", "Key file saved to pseudonym-key.json"),
            ("err", "Bulk pseudonymize complete · 1 ok / 2 failed · 1 unique pseudonyms")])

    def test_a_per_file_key_that_cannot_be_written_fails_its_file_only(self):
        a = write_docx(self.path("in", "a.docx"), "Anna Rossi.")
        os.makedirs(os.path.join(self.out, "a-pseudonymized-key.json"))
        run, line = self.pseudo([a], "detached")
        item = line["result"]["items"][0]
        self.assertTrue(item["error"].startswith("key write: write key: destination "), item)
        self.assertEqual((item["dst_path"], item["entities"]), (os.path.join(self.out, "a-pseudonymized.docx"), 1))
        self.assertNotIn("key_file", item)
        self.assertTrue(os.path.exists(item["dst_path"]))
        self.assertEqual(line["result"]["failed"], 1)
        self.assertEqual(progress(run, "bulk-pseudo.progress")[-1], (0, "error", 0, item["error"]))

    def test_the_shared_key_never_replaces_a_key(self):
        a = write_docx(self.path("in", "a.docx"), "Anna Rossi.")
        first = write_key(os.path.join(self.out, "pseudonym-key.json"), {"[[PII_PERSON_001]]": "Erste Person"})
        os.makedirs(os.path.join(self.out, "pseudonym-key-2.json"))  # taken by a folder
        before = read_bytes(first)
        run, line = self.pseudo([a])
        self.assertEqual(line["result"]["key_file"], os.path.join(self.out, "pseudonym-key-3.json"))
        self.assertIn(("ok", "Key file saved to pseudonym-key-3.json"), statuses(run))
        self.assertEqual(read_bytes(first), before)
        # A run that pseudonymised nothing adds no key beside an existing one.
        run, line = self.pseudo([self.path("in", "none.docx")])
        self.assertEqual((line["result"]["key_file"], line["result"]["failed"]), ("", 1))
        self.assertIn(("info", "No document was pseudonymized, so no key file was written; pseudonym-key.json "
                               "was left as it was."), statuses(run))
        self.assertEqual(sorted(os.listdir(self.out)),
                         ["a-pseudonymized.docx", "pseudonym-key-2.json", "pseudonym-key-3.json", "pseudonym-key.json"])
        self.assertEqual(read_bytes(first), before)

    def test_with_no_key_there_an_empty_run_writes_the_empty_key(self):
        run, line = self.pseudo([])
        r = line["result"]
        self.assertEqual((r["key_file"], r["unique_pseudonyms"], r["items"]),
                         (os.path.join(self.out, "pseudonym-key.json"), 0, []))
        with open(r["key_file"], encoding="utf-8") as f:
            self.assertEqual(json.load(f), {"file": "out (bulk)", "mode": "pseudonym", "pseudo_to_original": {},
                                            "original_to_pseudo": {}})
        self.assertEqual(statuses(run)[-1], ("ok", "Bulk pseudonymize complete · 0 ok / 0 failed · 0 unique pseudonyms"))


class NamesTest(BatchTest):
    def test_colliding_stems_take_numbered_names(self):
        inputs = [write_docx(self.path("a", "report.docx"), "Anna Rossi."),
                  write_docx(self.path("b", "report.docx"), "Max Muster."),
                  write_docx(self.path("c", "REPORT.DOCX"), "Jürgen Groß."),
                  write_docx(self.path("d", "report-2.docx"), "Hans Köhler.")]
        _, line = self.pseudo(inputs, "detached")
        r = line["result"]
        self.assertEqual(self.outputs(r), ["report-pseudonymized.docx", "report-2-pseudonymized.docx",
                                           "REPORT-3-pseudonymized.docx", "report-2-2-pseudonymized.docx"])
        self.assertEqual([os.path.basename(i["key_file"]) for i in r["items"]],
                         ["report-pseudonymized-key.json", "report-2-pseudonymized-key.json",
                          "REPORT-3-pseudonymized-key.json", "report-2-2-pseudonymized-key.json"])
        for item, name in zip(r["items"], ["Anna Rossi", "Max Muster", "Jürgen Groß", "Hans Köhler"]):
            with open(item["key_file"], encoding="utf-8") as f:
                self.assertEqual(list(json.load(f)["pseudo_to_original"].values()), [name])
        # The same holds for the other runs.
        _, line = self.run_op("BulkRedactFiles", inputs[:3], self.out)
        self.assertEqual(self.outputs(line["result"]), ["report-anonymized.docx", "report-2-anonymized.docx",
                                                        "REPORT-3-anonymized.docx"])

    def test_no_output_overwrites_an_input_of_the_batch(self):
        # the first input lies in the output folder under the name the second would write
        first = write_docx(os.path.join(self.out, "x-anonymized.docx"), "Anna Rossi.")
        second = write_docx(self.path("in", "x.docx"), "Max Muster.")
        before = digest(first)
        run, line = self.run_op("BulkRedactFiles", [second, first], self.out)
        r = line["result"]
        self.assertEqual(r["items"][0]["error"], "bulk redact: " + OVERWRITE)
        self.assertEqual(r["items"][0]["dst_path"], "")
        self.assertEqual(self.outputs(r)[1], "x-anonymized-anonymized.docx")
        self.assertEqual(digest(first), before)
        self.assertEqual(progress(run, "bulk-redact.progress")[:2],
                         [(0, "running", 0, ""), (0, "error", 0, "bulk redact: " + OVERWRITE)])
        _, line = self.pseudo([second, write_docx(os.path.join(self.out, "x-pseudonymized.docx"), "Eva.")])
        self.assertEqual(line["result"]["items"][0]["error"], "bulk pseudonymize: " + OVERWRITE)


class RedactRunTest(BatchTest):
    def test_docx_and_pdf_are_redacted_and_other_types_fail_alone(self):
        os.makedirs(self.path("in"))
        docx = shutil.copy(fixture("lo-letter.docx"), self.path("in", "Letter.DOCX"))
        pdf = shutil.copy(fixture("lo-letter-truetype.pdf"), self.path("in", "scan.pdf"))
        plain = self.write("in/README", "x")
        run, line = self.run_op("BulkRedactFiles", [docx, plain, pdf], self.out)
        r = line["result"]
        self.assertEqual(self.outputs(r), ["Letter-anonymized.docx", "", "scan-anonymized.pdf"])
        self.assertEqual(r["items"][1]["error"], 'unsupported file type "" (only .pdf and .docx are supported)')
        self.assertNotIn("Jürgen Groß", extract(r["items"][0]["dst_path"])["text"])
        self.assertIn("[REDACTED]", extract(r["items"][2]["dst_path"])["text"])
        self.assertEqual((r["succeeded"], r["failed"], r["output_dir"]), (2, 1, self.out))
        self.assertGreater(r["items"][0]["entities"], 0)
        self.assertEqual([p[1] for p in progress(run, "bulk-redact.progress")],
                         ["running", "ok", "running", "error", "running", "ok"])
        self.assertEqual(statuses(run)[-1], ("err", "Bulk anonymize complete · 2 ok / 1 failed"))
        with open(os.path.join(self.home, ".ordavix", "output-dirs.json")) as f:
            self.assertEqual(json.load(f), [self.out])

    def test_the_checks_before_the_loop_fail_the_whole_call(self):
        a_file = self.write("file", "x")
        cases = [("BulkRedactFiles", [[a_file], self.out], False, NOT_LOADED),
                 ("BulkPseudonymizeFiles", [[a_file], self.out, "shared", [[{"label": "person", "text": "x", "start": 0,
                                                                             "end": 1, "score": 1}]]], False, NOT_LOADED),
                 ("BulkRedactFiles", [[a_file], ""], True, "output directory is required"),
                 ("BulkPseudonymizeFiles", [[a_file], a_file, "shared", None], True,
                  'output directory "%s" is not accessible: not a directory' % a_file),
                 ("BulkDepseudonymizeFiles", [[a_file], "k.json", self.path("none")], False,
                  'output directory "%s" is not accessible: stat %s: no such file or directory'
                  % (self.path("none"), self.path("none"))),
                 ("BulkDepseudonymizeFiles", [[a_file], "", self.out], False, "key file is required")]
        for op, args, with_model, want in cases:
            with self.subTest(op=op, want=want):
                run, line = self.run_op(op, *args, with_model=with_model)
                self.assertEqual(run.lines, [{"op": op, "error": want}])


class RestoreRunTest(BatchTest):
    def test_a_restore_run_with_mixed_inputs(self):
        a = write_docx(self.path("in", "a.docx"), "[[PII_PERSON_001]] kommt.")
        pdf = shutil.copy(fixture("lo-letter-truetype.pdf"), self.path("in", "b.pdf"))
        key = write_key(self.path("in", "key.json"), {"[[PII_PERSON_001]]": "Anna Rossi", "[[PII_X_001]]": "x"})
        run, line = self.run_op("BulkDepseudonymizeFiles", [a, pdf], key, self.out, with_model=False)
        r = line["result"]
        self.assertEqual(extract(r["items"][0]["dst_path"])["text"], "Anna Rossi kommt.\n")
        self.assertEqual(self.outputs(r), ["a-restored.docx", ""])
        self.assertEqual(r["items"][1]["error"], 'only .docx is supported by Bulk Depseudonymize (got ".pdf")')
        self.assertEqual((r["key_file"], r["unique_pseudonyms"], r["total_entities_seen"]), (key, 2, 0))
        self.assertEqual(progress(run, "bulk-depseudo.progress"),
                         [(0, "running", 0, ""), (0, "ok", 0, ""), (1, "running", 0, ""),
                          (1, "error", 0, r["items"][1]["error"])])
        self.assertEqual(statuses(run), [("err", "Bulk undo complete · 1 ok / 1 failed")])

    def test_a_key_without_pseudonyms_or_unreadable_fails_before_any_file(self):
        a = write_docx(self.path("in", "a.docx"), "x")
        empty = write_key(self.path("in", "empty.json"), {})
        bad = self.write("in/bad.json", "{")
        for k, want in [(empty, "key file contains no pseudonyms \u2014 wrong key?"),
                        (bad, "load key: parse key file: ")]:
            with self.subTest(key=k):
                run, line = self.run_op("BulkDepseudonymizeFiles", [a], k, self.out, with_model=False)
                self.assertEqual(len(run.lines), 1)
                self.assertTrue(line["error"].startswith(want), line)
        self.assertEqual(os.listdir(self.out), [])


class DetailsTest(BatchTest):
    def test_the_details_of_one_batch_file(self):
        src = write_docx(self.path("in", "a.docx"), "Anna Rossi schreibt.")
        key = write_key(self.path("in", "key.json"), {"[[PII_PERSON_001]]": "Anna Rossi"})
        run, line = self.run_op("LoadBulkFileDetails", src, self.path("out", "missing.docx"), key, "pseudonymize")
        d = line["result"]
        self.assertEqual((d["src_text"], d["dst_text"], d["filename"], d["mode"]),
                         ("Anna Rossi schreibt.\n", "", "a.docx", "pseudonymize"))
        self.assertEqual([e["text"] for e in d["entities"]], ["Anna Rossi"])
        self.assertEqual(d["pseudo_to_original"], {"[[PII_PERSON_001]]": "Anna Rossi"})
        self.assertEqual(run.events(), [])
        _, line = self.run_op("LoadBulkFileDetails", src, src, self.path("none.json"), "depseudonymize")
        self.assertEqual(list(line["result"]), ["src_path", "dst_path", "filename", "mode", "src_text", "dst_text"])
        self.assertEqual(line["result"]["dst_text"], "Anna Rossi schreibt.\n")
        for args, want in [(["", "", "", "x"], "src path is required"), ([self.path("no.docx"), "", "", "x"], "extract src: ")]:
            _, line = self.run_op("LoadBulkFileDetails", *args)
            self.assertTrue(line["error"].startswith(want), line)


if __name__ == "__main__":
    unittest.main()
