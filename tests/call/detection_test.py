"""Detection operations: not-loaded errors, statuses, the amount filter,
generations and cancellation, and detections over documents."""
import json
import os
import shutil
import tempfile
import unittest

from harness import FIXTURES, CallTest
from models import ModelFolder

TEXT = "Anna Rossi paid 1250.50 on top."
ANNA = {"label": "person", "text": "Anna Rossi", "start": 0, "end": 10, "score": 0.88}
NOT_LOADED = "model not loaded \u2014 call LoadModel first"
# Many word windows, so that a run is still going when the next one starts.
LONG = " ".join(["Anna Rossi paid 1250.50 on top and wrote again."] * 700)

BUILT = None


def setUpModule():
    global BUILT
    BUILT = tempfile.mkdtemp(prefix="ordavix-models-")
    ModelFolder(os.path.join(BUILT, "m")).score("Anna Rossi", "person", 10).build()
    ModelFolder(os.path.join(BUILT, "slow"), hidden=384, layers=4).score("Anna Rossi", "person", 10).build()


def tearDownModule():
    shutil.rmtree(BUILT, ignore_errors=True)


def model(name="m"):
    return os.path.join(BUILT, name)


def statuses(run):
    return [(e["payload"]["kind"], e["payload"]["text"]) for e in run.events("status")]


class NotLoadedTest(CallTest):
    def test_every_detecting_operation_refuses_before_sending_anything(self):
        docx = os.path.join(FIXTURES, "docs", "lo-letter.docx")
        pdf = os.path.join(FIXTURES, "docs", "lo-letter-truetype.pdf")
        steps = [{"op": "DetectPIIInText", "args": [TEXT]}, {"op": "DetectPIIInFile", "args": [docx]},
                 {"op": "DetectInTextWithProgress", "args": [TEXT]}, {"op": "LoadFileForPreview", "args": [docx]},
                 {"op": "RedactDocxFile", "args": [docx, self.path("out.docx")]},
                 {"op": "RedactPdfFile", "args": [pdf, self.path("out.pdf"), "placeholder"]},
                 {"op": "CancelDetection"}]
        run = self.script(steps)
        self.assertEqual(run.lines, [{"op": s["op"], "error": NOT_LOADED} for s in steps[:-1]] + [
            # The failed progress run took no generation.
            {"event": "detect-cancelled", "payload": {"gen": 1}}, {"op": "CancelDetection", "result": None}])
        self.assertFalse(os.path.exists(self.path("out.docx")) or os.path.exists(self.path("out.pdf")))


class PlainDetectionTest(CallTest):
    def test_statuses_and_counted_messages(self):
        run = self.call("--model", model(), "--script", self.write("s.jsonl", "\n".join(json.dumps(s) for s in [
            {"op": "DetectPIIInText", "args": ["Anna Rossi wrote."]},
            {"op": "DetectPIIInText", "args": ["nothing here"]}])))
        self.assertEqual([l["result"] for l in run.results()], [[ANNA], []])
        self.assertEqual(statuses(run), [
            ("busy", "Detecting personal identifiers..."), ("ok", "Found 1 personal identifier."),
            ("busy", "Detecting personal identifiers..."), ("ok", "Found 0 personal identifiers.")])

    def test_amounts_survive_only_while_numbers_are_rounded(self):
        steps = [{"op": "DetectPIIInText", "args": [TEXT], "id": "off"},
                 {"op": "DetectInTextWithProgress", "args": [TEXT], "id": "off"},
                 {"op": "SetRoundNumbers", "args": [True]},
                 {"op": "DetectPIIInText", "args": [TEXT], "id": "on"},
                 {"op": "DetectInTextWithProgress", "args": [TEXT], "id": "on"}]
        run = self.script(steps, "--model", model())
        amount = {"label": "amount", "text": "1250.50", "start": 16, "end": 23, "score": 1.0, "original": "1300"}
        for line in run.results("DetectPIIInText") + run.results("DetectInTextWithProgress"):
            with self.subTest(op=line["op"], round=line["id"]):
                self.assertEqual(line["result"], [ANNA] if line["id"] == "off" else [ANNA, amount])
        partials = [e["payload"] for e in run.events("detect-entities-partial")]
        self.assertEqual([p["gen"] for p in partials], [1, 2])
        self.assertEqual(partials[0]["entities"], [ANNA])
        self.assertEqual(partials[1]["entities"], [ANNA, amount])

    def test_documents(self):
        docx = os.path.join(FIXTURES, "docs", "lo-letter.docx")
        png = self.write("scan.png", "not really a picture")
        run = self.script([{"op": "DetectPIIInFile", "args": [docx]}, {"op": "DetectPIIInFile", "args": [png]},
                           {"op": "LoadFileForPreview", "args": [docx]}, {"op": "LoadFileForPreview", "args": [png]}],
                          "--model", model())
        detected, failed, preview, preview_failed = run.results()
        self.assertGreater(len(detected["result"]), 0)
        self.assertEqual(failed["error"],
                         'extract: unsupported document format: ".png" requires OCR, which is not available in this build')
        self.assertIn(("err", "Could not extract text from scan.png."), statuses(run))
        p = preview["result"]
        self.assertEqual(list(p), ["path", "filename", "text", "entities", "html"])
        self.assertEqual((p["path"], p["filename"]), (docx, "lo-letter.docx"))
        self.assertEqual(p["entities"], detected["result"])
        self.assertTrue(p["html"].startswith('<pre class="pii-preview">'))
        self.assertEqual(p["html"].count("<mark "), len(p["entities"]))
        self.assertIn(("ok", "Preview ready: %d entities found." % len(p["entities"])), statuses(run))
        self.assertTrue(preview_failed["error"].startswith("extract: unsupported document format"))
        with open(os.path.join(self.home, ".ordavix", "errors.log"), encoding="utf-8") as f:
            log = f.read()
        # One line for DetectPIIInFile's failure; LoadFileForPreview logs nothing, and no path is written.
        self.assertEqual(log.count("[extract] docs.ExtractText failed"), 1, log)
        self.assertNotIn(self.root, log)


class GenerationTest(CallTest):
    def test_cancel_with_nothing_running_still_raises_the_generation(self):
        run = self.script([{"op": "CancelDetection"}, {"op": "CancelDetection"}])
        self.assertEqual(run.events("detect-cancelled"),
                         [{"event": "detect-cancelled", "payload": {"gen": 1}},
                          {"event": "detect-cancelled", "payload": {"gen": 2}}])

    def test_a_newer_run_cancels_the_older_one(self):
        steps = [{"op": "DetectInTextWithProgress", "args": [LONG], "id": "first", "async": True},
                 {"op": "__wait_event", "args": ["detect-progress", 2]},
                 {"op": "DetectInTextWithProgress", "args": ["Anna Rossi wrote."], "id": "second"},
                 {"op": "__wait_all"}]
        run = self.script(steps, "--model", model("slow"))
        results = {l["id"]: l for l in run.results("DetectInTextWithProgress")}
        self.assertEqual(results["first"], {"op": "DetectInTextWithProgress", "id": "first", "result": []})
        self.assertEqual(results["second"]["result"], [ANNA])
        started = [e["payload"]["gen"] for e in run.events("detect-started")]
        self.assertEqual(started, [1, 2])
        progress = run.events("detect-progress")
        first_total = progress[0]["payload"]["total"]
        first = [e["payload"] for e in progress if e["payload"]["gen"] == 1]
        second = [e["payload"] for e in progress if e["payload"]["gen"] == 2]
        self.assertGreater(first_total, 10)
        self.assertLess(max(p["done"] for p in first), first_total)  # stopped early
        self.assertEqual(second[-1], {"done": 1, "total": 1, "gen": 2})
        # Only the second run reports a result; the cancelled one sends no status of its own.
        self.assertEqual([s for s in statuses(run) if s[0] != "busy"], [("ok", "Found 1 personal identifier.")])

    def test_cancel_detection_stops_the_running_one(self):
        steps = [{"op": "DetectInTextWithProgress", "args": [LONG], "async": True},
                 {"op": "__wait_event", "args": ["detect-progress", 2]},
                 {"op": "CancelDetection"}, {"op": "__wait_all"},
                 {"op": "DetectInTextWithProgress", "args": ["Anna Rossi wrote."], "id": "after"}]
        run = self.script(steps, "--model", model("slow"))
        self.assertEqual(run.events("detect-cancelled"), [{"event": "detect-cancelled", "payload": {"gen": 2}}])
        by_id = {l.get("id"): l for l in run.results("DetectInTextWithProgress")}
        self.assertEqual(by_id[None]["result"], [])
        self.assertEqual(by_id["after"]["result"], [ANNA])
        self.assertEqual(run.events("detect-started")[-1]["payload"], {"gen": 3})


if __name__ == "__main__":
    unittest.main()
