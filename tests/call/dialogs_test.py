"""Dialog operations: titles, proposed names, filters, answers, no context."""
import unittest

from harness import CallTest

DOCS = [{"name": "Documents (*.pdf, *.docx)", "patterns": ["*.pdf", "*.docx"]}]
WORD = [{"name": "Word document (*.docx)", "patterns": ["*.docx"]}]
PDF_WORD = [{"name": "PDF document (*.pdf)", "patterns": ["*.pdf"]}] + WORD
KEY = [{"name": "Key file (*.json)", "patterns": ["*.json"]}]
TXT = [{"name": "Text (*.txt)", "patterns": ["*.txt"]}]
WORD_RT = [{"name": "Word (*.docx)", "patterns": ["*.docx"]}]

# op, args, kind, title, default, filters
CASES = [
    ("PickFile", [], "open", "Choose a PDF or Word document", "", DOCS),
    ("PickKeyFile", [], "open", "Choose a de-pseudonymization key file", "", KEY),
    ("PickTemplateFile", [], "open", "Open Template", "",
     [{"name": "Template Files (*.quva)", "patterns": ["*.quva"]}]),
    ("PickMultipleDocxFiles", ["Pick some"], "open-multiple", "Pick some", "",
     [{"name": "Word documents (*.docx)", "patterns": ["*.docx"]}]),
    ("PickMultipleDocxFiles", ["   "], "open-multiple", "Choose Word documents", "",
     [{"name": "Word documents (*.docx)", "patterns": ["*.docx"]}]),
    ("PickMultipleDocxFiles", [None], "open-multiple", "Choose Word documents", "",
     [{"name": "Word documents (*.docx)", "patterns": ["*.docx"]}]),
    ("PickFolder", [""], "folder", "Choose output folder", "", []),
    ("PickFolder", ["   "], "folder", "   ", "", []),
    ("PickSavePath", ["Brief.PDF"], "save", "Save redacted document", "Brief.PDF", PDF_WORD),
    ("PickSavePath", ["Brief.docx"], "save", "Save redacted document", "Brief.docx", WORD),
    ("PickSavePath", [""], "save", "Save redacted document", "", WORD),
    ("PickSavePathForKey", ["k.json"], "save", "Save de-pseudonymization key", "k.json", KEY),
    ("PickSavePathForText", ["t.txt"], "save", "Save de-pseudonymized text", "t.txt",
     [{"name": "Text file (*.txt)", "patterns": ["*.txt"]}]),
    ("PickSavePathForDepseudoDOCX", ["r.docx"], "save", "Save restored document", "r.docx",
     [{"name": "Word Document (*.docx)", "patterns": ["*.docx"]}]),
    ("PickSavePathForRoundTrip", ["a", "DOCX"], "save", "Save round-trip document", "a", WORD_RT),
    ("PickSavePathForRoundTrip", ["a", ".docx"], "save", "Save round-trip document", "a", WORD_RT),
    ("PickSavePathForRoundTrip", ["a", "..docx"], "save", "Save round-trip document", "a", TXT),
    ("PickSavePathForRoundTrip", ["a", "doc"], "save", "Save round-trip document", "a", TXT),
    ("PickSavePathForRoundTrip", ["a", "md"], "save", "Save round-trip document", "a", TXT),
    ("PickSavePathForPopulated", ["p", ".Docx"], "save", "Save populated document", "p", WORD_RT),
    ("PickSavePathForPopulated", ["p", "txt"], "save", "Save populated document", "p", TXT),
    ("PickSavePathForPromptGen", ["out"], "save", "Save AI output as", "out",
     TXT + [{"name": "Markdown (*.md)", "patterns": ["*.md"]}]),
    ("PickSavePathForReceipt", ["r"], "save", "Save receipt", "r", TXT),
    ("PickSavePathForTemplate", ["Lease"], "save", "Save template", "Lease.quva",
     [{"name": "Quva Template (*.quva)", "patterns": ["*.quva"]}]),
    ("PickSavePathForTemplate", ["Lease.quva"], "save", "Save template", "Lease.quva.quva",
     [{"name": "Quva Template (*.quva)", "patterns": ["*.quva"]}]),
]


class DialogTest(CallTest):
    def test_each_dialog_asks_with_its_title_name_and_filters(self):
        steps = [{"op": op, "args": args, "id": str(i)} for i, (op, args, *_rest) in enumerate(CASES)]
        answers = [["/picked/%d" % i] if kind == "open-multiple" else "/picked/%d" % i
                   for i, (_op, _args, kind, *_rest) in enumerate(CASES)]
        run = self.script(steps, answers=answers)
        self.assertEqual(run.code, 0, run.stderr)
        dialogs = run.dialogs()
        self.assertEqual(len(dialogs), len(CASES))
        for i, (op, args, kind, title, default, filters) in enumerate(CASES):
            with self.subTest(op=op, args=args):
                d = dialogs[i]
                self.assertEqual(d["id"], str(i))
                self.assertEqual(d["dialog"], kind)
                self.assertEqual(d["title"], title)
                self.assertEqual(d["default"], default)
                self.assertEqual(d["filters"], filters)
                r = [l for l in run.results(op) if l.get("id") == str(i)][0]
                expected = ["/picked/%d" % i] if kind == "open-multiple" else "/picked/%d" % i
                self.assertEqual(r["result"], expected)

    def test_cancel_gives_an_empty_answer_and_a_failing_dialog_its_error(self):
        run = self.script([{"op": "PickFile"}, {"op": "PickMultipleDocxFiles", "args": [""]},
                           {"op": "PickSavePath", "args": ["a.docx"]}, {"op": "PickFolder", "args": [""]}],
                          answers=["", "", {"error": "portal failed"}])
        self.assertEqual(run.result("PickFile")["result"], "")
        self.assertEqual(run.result("PickMultipleDocxFiles")["result"], [])
        self.assertEqual(run.result("PickSavePath")["error"], "portal failed")
        self.assertEqual(run.result("PickFolder")["error"], "no answer left")

    def test_confirm_is_true_only_for_exactly_yes(self):
        for answer, expected in [("Yes", True), ("yes", False), ("No", False), ("", False), ("Ja", False)]:
            with self.subTest(answer=answer):
                run = self.call("ConfirmDialog", '["Delete?", "The template goes."]', answers=[answer])
                d = run.dialogs()[0]
                self.assertEqual(d["dialog"], "question")
                self.assertEqual((d["title"], d["message"]), ("Delete?", "The template goes."))
                self.assertEqual(d["buttons"], ["Yes", "No"])
                self.assertEqual((d["default"], d["cancel"]), ("Yes", "No"))
                self.assertEqual(run.result("ConfirmDialog")["result"], expected)
        run = self.call("ConfirmDialog", '["t", "m"]', answers=[{"error": "no display"}])
        self.assertEqual(run.result("ConfirmDialog")["error"], "no display")

    def test_without_a_context_every_dialog_fails_and_asks_nothing(self):
        steps = [{"op": op, "args": args} for op, args, *_ in CASES] + [{"op": "ConfirmDialog", "args": ["t", "m"]}]
        run = self.script(steps, "--no-context", answers=["/x"] * 40)
        self.assertEqual(run.dialogs(), [])
        for line in run.results():
            self.assertEqual(line.get("error"), "no app context", line)

    def test_window_title(self):
        run = self.script([{"op": "SetWindowTitle", "args": ["Brief.docx — Ordavix"]},
                           {"op": "SetWindowTitle", "args": [""]}])
        self.assertEqual([l["title"] for l in run.lines if "title" in l and "op" not in l and "dialog" not in l],
                         ["Brief.docx — Ordavix", "Ordavix"])
        run = self.call("--no-context", "SetWindowTitle", '["x"]')
        self.assertEqual(run.lines, [{"op": "SetWindowTitle", "result": None}])

    def test_async_calls_keep_their_ids(self):
        run = self.script([{"op": "PickFile", "id": "a", "async": True}, {"op": "__wait_all"},
                           {"op": "PickKeyFile", "id": "b", "async": True}],
                          answers=["/one.docx", "/key.json"])
        self.assertEqual({(l["id"], l["result"]) for l in run.results()}, {("a", "/one.docx"), ("b", "/key.json")})
        self.assertEqual({d["id"] for d in run.dialogs()}, {"a", "b"})


if __name__ == "__main__":
    unittest.main()
