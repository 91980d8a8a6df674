"""The native file-drop handler, driven through __drop."""
import os
import shutil
import unittest

from harness import FIXTURES, CallTest

LETTER = os.path.join(FIXTURES, "docs", "lo-letter.docx")
BROKEN = os.path.join(FIXTURES, "docs", "crafted-zero-bytes.docx")


class DropTest(CallTest):
    def drop(self, paths, *argv, startup=False):
        steps = ([{"op": "__startup"}] if startup else []) + [{"op": "__drop", "args": [paths]}, {"op": "__wait_all"}]
        run = self.script(steps, *argv)
        self.assertEqual(run.code, 0, run.stderr)
        return run

    def copy(self, name):
        p = self.path(name)
        shutil.copy(LETTER, p)
        return p

    def test_nothing_dropped_emits_nothing(self):
        self.assertEqual(self.drop([]).lines, [])

    def test_only_a_text_file_gives_one_info_status(self):
        run = self.drop(["/docs/notes.txt"])
        self.assertEqual(run.events(), [{"event": "status", "payload": {
            "text": "Drop a DOCX, PDF, or JSON key file.", "kind": "info"}}])

    def test_first_supported_path_wins_whatever_its_kind(self):
        run = self.drop(["/keys/Vertrag-key.JSON", "/docs/Vertrag.docx", "/docs/notes.txt"])
        self.assertEqual(run.events(), [
            {"event": "bulk-files-dropped", "payload": [{"path": "/docs/Vertrag.docx", "name": "Vertrag.docx"}]},
            {"event": "key-file-dropped", "payload": {"path": "/keys/Vertrag-key.JSON", "filename": "Vertrag-key.JSON"}},
        ])

    def test_three_documents_give_one_list_and_the_first_opened(self):
        paths = [self.copy("a.docx"), self.copy("B.DOCX"), self.path("c.pdf")]
        run = self.drop(paths)
        bulk = run.events("bulk-files-dropped")
        self.assertEqual(len(bulk), 1)
        self.assertEqual(bulk[0]["payload"], [{"path": p, "name": os.path.basename(p)} for p in paths])
        dropped = run.events("file-dropped")
        self.assertEqual(len(dropped), 1)
        f = dropped[0]["payload"]
        self.assertEqual(list(f), ["path", "filename", "text", "html"])
        self.assertEqual((f["path"], f["filename"]), (paths[0], "a.docx"))
        self.assertTrue(f["text"].strip())
        self.assertTrue(f["html"].startswith('<pre class="pii-preview">'))
        self.assertEqual(run.events("status"), [{"event": "status", "payload": {
            "text": "Extracting text from a.docx…", "kind": "busy"}}])
        self.assertEqual(run.events().index(bulk[0]), 0)

    def test_a_document_that_cannot_be_read_gives_an_error_status_and_a_log_line(self):
        broken = self.path("Kaputt.docx")
        shutil.copy(BROKEN, broken)
        run = self.drop([broken])
        self.assertEqual(run.events("file-dropped"), [])
        self.assertEqual(run.events("status")[-1]["payload"],
                         {"text": "Could not load the dropped file.", "kind": "err"})
        with open(os.path.join(self.home, ".ordavix", "errors.log"), encoding="utf-8") as f:
            log = f.read()
        self.assertIn("[drop] extract dropped document failed: extract:", log)
        self.assertNotIn(self.root, log)  # folders are cut from the log

    def test_drops_before_start_up_are_not_handled(self):
        run = self.drop(["/docs/a.docx"], "--no-context")
        self.assertEqual(run.lines, [])
        run = self.drop(["/docs/a.docx"], "--no-context", startup=True)
        self.assertEqual(len(run.events("bulk-files-dropped")), 1)


if __name__ == "__main__":
    unittest.main()
