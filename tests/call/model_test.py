"""Model management: the search order, the folder dialog, the remembered
folder, the secondary model, the cache folder and the label prompt."""
import json
import os
import shutil
import stat
import tempfile
import unittest

from harness import CALL, CallTest
from models import ModelFolder

TEXT = "Letter from Anna Rossi."
ANNA = {"label": "person", "text": "Anna Rossi", "start": 12, "end": 22, "score": 0.88}

BUILT = None


def setUpModule():
    global BUILT
    BUILT = tempfile.mkdtemp(prefix="ordavix-models-")
    ModelFolder(os.path.join(BUILT, "plain")).score("Anna Rossi", "person", 10).build()
    ModelFolder(os.path.join(BUILT, "ner")).score("Anna Rossi", "person", 10).tag("Quillmarsh", "LOC", 12).build()


def tearDownModule():
    shutil.rmtree(BUILT, ignore_errors=True)


class ModelTest(CallTest):
    def model(self, where, kind="plain"):
        """A copy of a built model folder at the path (parents made)."""
        shutil.copytree(os.path.join(BUILT, kind), where)
        return where

    def cache(self, *parts):
        return os.path.join(self.home, ".cache", "Ordavix", *parts)

    def pointer(self):
        return self.cache("model_path.txt")

    def statuses(self, run):
        return [(e["payload"]["kind"], e["payload"]["text"]) for e in run.events("status")]

    def errors_log(self):
        path = os.path.join(self.home, ".ordavix", "errors.log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8") as f:
            return f.read()


class SearchTest(ModelTest):
    def test_nothing_found_loads_nothing_and_says_nothing(self):
        run = self.call("TryAutoLoadModel")
        self.assertEqual(run.lines, [{"op": "TryAutoLoadModel", "result": False}])

    def test_a_picked_folder_is_loaded_and_remembered(self):
        folder = self.model(self.path("picked", "gliner"))
        run = self.script([{"op": "LoadModel"}, {"op": "DetectPIIInText", "args": [TEXT]}, {"op": "LoadModel"}],
                          answers=[folder])
        self.assertEqual([l["result"] for l in run.results()],
                         ["Model loaded from " + folder, [ANNA], "Model already loaded."])
        self.assertEqual(run.dialogs()[0]["dialog"], "folder")
        self.assertEqual(run.dialogs()[0]["title"],
                         "Select the gliner_onnx folder (must contain model.onnx + tokenizer.json)")
        kinds = self.statuses(run)
        self.assertEqual(kinds[:2], [("busy", "Checking detection files…"), ("busy", "Choose the gliner_onnx directory…")])
        self.assertIn(("ok", "Detection ready."), kinds)
        # The engine's own progress texts pass untranslated as "busy" statuses.
        self.assertIn(("busy", "Loading tokenizer…"), kinds)
        # The second LoadModel sends nothing.
        self.assertEqual(run.lines[-1], {"op": "LoadModel", "result": "Model already loaded."})
        self.assertEqual(run.lines[-2]["op"], "DetectPIIInText")
        with open(self.pointer(), encoding="utf-8") as f:
            self.assertEqual(f.read(), folder)
        self.assertEqual(stat.S_IMODE(os.stat(self.pointer()).st_mode), 0o600)
        # The next start finds it without a dialog.
        again = self.call("TryAutoLoadModel")
        self.assertEqual(again.result()["result"], True)
        self.assertIn(("ok", "Detection ready."), self.statuses(again))

    def test_the_dialog_can_fail_be_cancelled_or_pick_a_wrong_folder(self):
        os.makedirs(self.path("empty"))
        half = self.path("half")
        os.makedirs(half)
        open(os.path.join(half, "model.onnx"), "w").close()
        for answer, want in [("", "no directory selected"), ({"error": "portal gone"}, "dialog: portal gone"),
                             (self.path("empty"), "selected directory is missing model.onnx or tokenizer.json: " +
                              self.path("empty")),
                             (half, "selected directory is missing model.onnx or tokenizer.json: " + half)]:
            with self.subTest(answer=answer):
                run = self.call("LoadModel", answers=[answer])
                self.assertEqual(run.result()["error"], want)
                self.assertFalse(os.path.exists(self.pointer()))
        run = self.script([{"op": "LoadModel"}], "--no-context")
        self.assertEqual(run.lines, [{"op": "LoadModel", "error": "dialog: no app context"}])

    def test_a_remembered_folder_that_lost_its_tokenizer_is_forgotten(self):
        folder = self.model(self.path("old"))
        os.makedirs(self.cache())
        with open(self.pointer(), "w", encoding="utf-8") as f:
            f.write("  " + folder + "\n")
        self.assertEqual(self.call("TryAutoLoadModel").result()["result"], True)
        self.assertTrue(os.path.exists(self.pointer()))
        os.remove(os.path.join(folder, "tokenizer.json"))
        self.assertEqual(self.call("TryAutoLoadModel").result()["result"], False)
        self.assertFalse(os.path.exists(self.pointer()))

    def test_the_default_places_are_searched_in_order_and_never_remembered(self):
        work = self.path("work")
        os.makedirs(work)
        self.model(os.path.join(work, "gliner_onnx"))
        run = self.call("LoadModel", cwd=work)
        self.assertEqual(run.results("LoadModel")[0]["result"], "Model loaded from " + os.path.join(work, "gliner_onnx"))
        self.assertEqual(run.dialogs(), [])
        # "model" in the cache folder comes before the working folder.
        self.model(self.cache("model"))
        run = self.call("TryAutoLoadModel", cwd=work)
        self.assertEqual(run.result()["result"], True)
        self.assertEqual(self.call("LoadModel", cwd=work).result()["result"], "Model loaded from " + self.cache("model"))
        self.assertFalse(os.path.exists(self.pointer()))

    def test_the_places_beside_the_program(self):
        # A link to the program in a folder of its own: /proc/self/exe names it.
        app = self.path("app")
        os.makedirs(os.path.join(app, "bin"))
        exe = os.path.join(app, "bin", "ordavix-call")
        try:
            os.link(CALL, exe)
        except OSError:
            shutil.copy2(CALL, exe)
        self.env["ORT_LIBRARY_PATH"] = os.path.join(os.path.dirname(CALL), "libonnxruntime.so.1")
        work = self.path("work")
        os.makedirs(work)
        self.model(os.path.join(work, "gliner_onnx"))
        beside = self.model(os.path.join(app, "bin", "gliner_onnx"))
        resources = self.model(os.path.join(app, "Resources", "gliner_onnx"))
        for want in (resources, beside):
            run = self.run_program(exe, "LoadModel", cwd=work)
            self.assertEqual(run.result()["result"], "Model loaded from " + want)
            shutil.rmtree(want)

    def run_program(self, exe, *argv, cwd=None):
        import subprocess
        from harness import Run
        return Run(subprocess.run([exe] + list(argv), env=self.env, capture_output=True, text=True, timeout=120,
                                  cwd=cwd))


class SecondaryModelTest(ModelTest):
    def test_a_broken_secondary_model_is_logged_and_left_out(self):
        folder = self.model(self.path("m"), "ner")
        with open(os.path.join(folder, "ner_hrl", "config.json"), "w") as f:
            f.write("{not json")
        run = self.script([{"op": "LoadModel"}, {"op": "DetectPIIInText", "args": [TEXT]}], answers=[folder])
        self.assertEqual(run.results("LoadModel")[0]["result"], "Model loaded from " + folder)
        self.assertEqual(run.results("DetectPIIInText")[0]["result"], [ANNA])
        log = self.errors_log()
        self.assertEqual(log.count("[load_model] secondary NER cross-check load failed (non-fatal)"), 1, log)

    def test_a_working_secondary_model_adds_its_findings(self):
        plain = self.model(self.path("plain"))
        ner = self.model(self.path("ner"), "ner")
        text = "Anna Rossi moved to Quillmarsh."
        found = {}
        for name, folder in (("plain", plain), ("ner", ner)):
            run = self.call("--model", folder, "DetectPIIInText", json.dumps([text]))
            # The tagged pieces include the word marker, so the span may take the blank before it.
            found[name] = [e["text"].strip() for e in run.result()["result"]]
        self.assertNotIn("Quillmarsh", found["plain"])
        self.assertIn("Quillmarsh", found["ner"])
        self.assertEqual(self.errors_log(), "")


class SmallOperationsTest(ModelTest):
    def test_reset_forgets_the_folder_but_keeps_the_detector(self):
        folder = self.model(self.path("m"))
        run = self.script([{"op": "ResetModelLocation"}, {"op": "LoadModel"}, {"op": "ResetModelLocation"},
                           {"op": "DetectPIIInText", "args": [TEXT]}], answers=[folder])
        self.assertEqual([l.get("result", l.get("error")) for l in run.results()],
                         [None, "Model loaded from " + folder, None, [ANNA]])
        info = [e for e in run.events("status") if e["payload"]["kind"] == "info"]
        self.assertEqual(len(info), 2)
        self.assertEqual(info[0]["payload"]["text"],
                         "Detection folder cleared. Click “Set up detection” to choose a new one.")
        self.assertFalse(os.path.exists(self.pointer()))

    def test_the_cache_folder_follows_xdg(self):
        self.assertEqual(self.call("AppCacheDir").result()["result"], self.cache())
        self.env["XDG_CACHE_HOME"] = self.path("xdg")
        self.assertEqual(self.call("AppCacheDir").result()["result"], self.path("xdg", "Ordavix"))
        self.assertEqual(stat.S_IMODE(os.stat(self.path("xdg", "Ordavix")).st_mode), 0o755)
        del self.env["XDG_CACHE_HOME"]
        self.assertEqual(self.call("AppCacheDir").result()["result"], self.cache())
        self.env["XDG_CACHE_HOME"] = "relative/cache"
        self.assertTrue(self.call("AppCacheDir").result()["error"].startswith("user cache dir: "))

    def test_labels(self):
        labels = self.call("AvailableLabels").result()["result"]
        self.assertEqual(len(labels), 17)
        self.assertEqual(labels[:3], ["person", "organization", "company name"])
        self.assertEqual(self.call("SetLabels", '[["person"]]').result()["error"], "model not loaded")
        folder = self.model(self.path("m"))
        run = self.call("--model", folder, "--script", self.write("labels.jsonl", "\n".join(json.dumps(s) for s in [
            {"op": "SetLabels", "args": [["organization"]]}, {"op": "DetectPIIInText", "args": [TEXT], "id": "org"},
            {"op": "SetLabels", "args": [[]]}, {"op": "DetectPIIInText", "args": [TEXT], "id": "default"}])))
        by_id = {l.get("id"): l for l in run.results("DetectPIIInText")}
        self.assertNotIn(ANNA, by_id["org"]["result"])
        self.assertEqual(by_id["default"]["result"], [ANNA])


if __name__ == "__main__":
    unittest.main()
