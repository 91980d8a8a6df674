"""The command line of ordavix-call, the operation table, events before
start-up, the translation glue and the session operations."""
import json
import os
import unittest

from harness import CallTest


class CommandLineTest(CallTest):
    def test_usage_errors_exit_2(self):
        bad_script = self.write("bad.jsonl", '{"op": "GetVersion"}\n[1]\n')
        for argv in (["GetVersion", "not json"], ["GetVersion", '{"a": 1}'], ["--bogus", "GetVersion"], [],
                     ["--script", bad_script], ["--script", self.path("missing.jsonl")],
                     ["--answers", self.write("a.json", '{"x": 1}'), "PickFile"]):
            with self.subTest(argv=argv):
                run = self.call(*argv)
                self.assertEqual(run.code, 2)
                self.assertEqual(run.lines, [])

    def test_failed_calls_still_exit_0(self):
        run = self.script([{"op": "NoSuchThing"}, {"op": "GetVersion", "args": [1]}, {"op": "GetVersion", "id": "v"}])
        self.assertEqual(run.code, 0)
        self.assertEqual(run.lines, [
            {"op": "NoSuchThing", "error": "unknown operation NoSuchThing"},
            {"op": "GetVersion", "error": "bad arguments for GetVersion: expected 0 arguments, got 1"},
            {"op": "GetVersion", "id": "v", "result": "1.0.1"},
        ])

    def test_arguments_of_the_wrong_type_are_refused(self):
        for args, why in [('[1]', "argument 1: expected a string, got number"),
                          ('[["a"]]', "argument 1: expected a string, got array"),
                          ('["a", "b"]', "expected 1 argument, got 2")]:
            with self.subTest(args=args):
                run = self.call("PickFolder", args)
                self.assertEqual(run.result()["error"], "bad arguments for PickFolder: " + why)

    def test_waiting_for_events(self):
        run = self.script([{"op": "__drop", "args": [["/a.txt"]]}, {"op": "__wait_event", "args": ["status"]},
                           {"op": "__wait_event", "args": ["status", 1]}, {"op": "__wait_event", "args": [3]}])
        self.assertEqual(run.lines[0]["event"], "status")
        self.assertEqual(run.lines[1:], [{"op": "__wait_event",
                                          "error": "bad arguments for __wait_event: expected [NAME] or [NAME, N]"}])


class EventsBeforeStartupTest(CallTest):
    def test_events_are_dropped_until_start_up(self):
        run = self.script([{"op": "SetLanguage", "args": ["fr"]}, {"op": "__startup"},
                           {"op": "SetLanguage", "args": ["it"]}, {"op": "__wait_event", "args": ["language"]}],
                          "--no-context")
        self.assertEqual(run.lines, [
            {"op": "SetLanguage", "result": None},
            {"event": "language", "payload": "it"},
            {"op": "SetLanguage", "result": None},
        ])


class LanguageTest(CallTest):
    def prefs(self):
        with open(os.path.join(self.home, ".ordavix", "preferences.json"), encoding="utf-8") as f:
            return json.load(f)

    def test_language_glue(self):
        run = self.script([
            {"op": "GetLanguage"},
            {"op": "AvailableLanguages"},
            {"op": "SetLanguage", "args": ["es"]},
            {"op": "SetLanguage", "args": ["de"]},
            {"op": "GetLanguage", "id": "after"},
            {"op": "T", "args": ["status_drop_supported"]},
            {"op": "T", "args": ["no_such_key"]},
            {"op": "Translations", "args": ["xx"], "id": "xx"},
            {"op": "Translations", "args": [""], "id": "current"},
            {"op": "LogPath"},
        ])
        r = {(l["op"], l.get("id")): l for l in run.results()}
        self.assertEqual(r[("GetLanguage", None)]["result"], "en")
        self.assertEqual(r[("AvailableLanguages", None)]["result"],
                         {"de": "Deutsch", "en": "English", "fr": "Français", "it": "Italiano"})
        self.assertEqual(r[("GetLanguage", "after")]["result"], "de")
        self.assertEqual(run.results("T")[1]["result"], "no_such_key")
        self.assertEqual(run.results("T")[0]["result"], "Legen Sie eine DOCX-, PDF- oder JSON-Schlüsseldatei ab.")
        self.assertEqual(r[("Translations", "xx")]["result"]["status_drop_supported"],
                         "Drop a DOCX, PDF, or JSON key file.")
        self.assertEqual(r[("Translations", "current")]["result"]["status_drop_supported"],
                         "Legen Sie eine DOCX-, PDF- oder JSON-Schlüsseldatei ab.")
        self.assertEqual(r[("LogPath", None)]["result"], os.path.join(self.home, ".ordavix", "errors.log"))
        errors = [l["error"] for l in run.results("SetLanguage") if "error" in l]
        self.assertEqual(errors, ['i18n: unsupported language "es" (available: [de en fr it])'])
        self.assertEqual(run.events("language"), [{"event": "language", "payload": "de"}])
        self.assertEqual(self.prefs()["language"], "de")
        # The next start begins in the saved language.
        self.assertEqual(self.call("GetLanguage").result()["result"], "de")


class SessionTest(CallTest):
    def test_wipe_session_and_the_version(self):
        run = self.script([{"op": "WipeSession"}, {"op": "GetVersion"}, {"op": "__shutdown"}, {"op": "WipeSession"}])
        self.assertEqual(run.lines, [
            {"op": "WipeSession", "result": None},
            {"op": "GetVersion", "result": "1.0.1"},
            {"op": "WipeSession", "result": None},
        ])

    def test_a_model_folder_that_cannot_load_stops_before_the_first_step(self):
        run = self.call("--model", self.path("no-model"), "GetVersion")
        self.assertEqual(run.code, 1)
        self.assertEqual(run.lines, [])
        self.assertIn("model.onnx missing", run.stderr)


if __name__ == "__main__":
    unittest.main()
