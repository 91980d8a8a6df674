"""Templates through ordavix-call: marker naming, template names, the layout
tokens, strict and lenient reading, the size cap, updating and deleting, and
populating to DOCX (body, headers and footers) and to text."""
import base64
import json
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest
import zipfile

from documents import PROBE, ent, ent_in, extract, fixture, repackage, side_part_xml
from harness import FIXTURES, CallTest
from models import ModelFolder

OVERWRITE = "output would overwrite the original file: choose a different name or folder"
CAP = 10485760
BUILT = None


def setUpModule():
    global BUILT
    BUILT = tempfile.mkdtemp(prefix="ordavix-models-")
    ModelFolder(os.path.join(BUILT, "m")).score("Jürgen Groß", "person", 10).score("Düsseldorf", "location", 10).build()


def tearDownModule():
    shutil.rmtree(BUILT, ignore_errors=True)


def layout_vectors():
    with open(os.path.join(FIXTURES, "templates", "layout_vectors.json"), encoding="utf-8") as f:
        return json.load(f)["vectors"]


def record(text, markers=None, docx=None, **extra):
    t = {"version": 1, "created": "2024-03-15T10:00:00+01:00", "source_ext": "docx", "source_name": "a.docx",
         "pseudonymized_text": text, "markers": markers}
    if docx is not None:
        with open(docx, "rb") as f:
            t["pseudo_docx_base64"] = base64.b64encode(f.read()).decode("ascii")
    t.update(extra)
    return t


class TemplateTest(CallTest):
    def setUp(self):
        super().setUp()
        self.templates = os.path.join(self.home, "Ordavix", "templates")

    def ok(self, op, *args, argv=()):
        line = self.call(op, json.dumps(list(args)), *argv).result(op)
        self.assertIn("result", line, line)
        return line["result"]

    def error(self, op, *args):
        line = self.call(op, json.dumps(list(args))).result(op)
        self.assertIn("error", line, line)
        return line["error"]

    def stored(self, name):
        with open(os.path.join(self.templates, name), encoding="utf-8") as f:
            return json.load(f)

    def put(self, name, content):
        os.makedirs(self.templates, exist_ok=True)
        path = os.path.join(self.templates, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(content if isinstance(content, str) else json.dumps(content, ensure_ascii=False))
        return path

    def docx_of(self, name, text):
        path = self.path(name)
        subprocess.run([PROBE, "write-docx", path], input=text.encode("utf-8"), check=True, capture_output=True)
        return path

    def read(self, path):
        with open(path, encoding="utf-8") as f:
            return f.read()

    def user_temp_files(self):
        """Everything in $TMPDIR but the empty per-user folder."""
        left = []
        for root, dirs, files in os.walk(self.tmp):
            left += [os.path.join(root, f) for f in files]
        return left


class SaveTemplateTest(TemplateTest):
    def setUp(self):
        super().setUp()
        self.src = shutil.copy(fixture("lo-letter.docx"), self.path("Brief.docx"))
        self.body = extract(self.src)["text"]

    def test_marker_names_from_custom_names_and_the_field_counter(self):
        e = lambda label, text: ent_in(self.body, label, text)
        entities = [e("location", "Zürich"), e("person", "Hans Köhler"), e("person", "Frau Müller"),
                    e("person", "Jürgen Groß"), e("location", "München"), e("organization", "Lindenweg 7"),
                    e("person", "Élodie Lefèvre"), e("location", "Besançon")]
        defs = {"jürgen groß": {"custom_name": "  client name ", "description": ""},
                "zürich": {"custom_name": "ÜÉÖ"},                        # sanitises to nothing
                "münchen": {"custom_name": "city-of.residence\t!"},
                "élodie lefèvre": {"custom_name": "Client_Name", "description": "second text, same name"},
                "lindenweg 7": {"custom_name": "x9_y z"},
                "hans köhler": {"custom_name": "ß", "description": "kept"}}
        path = self.ok("SaveTemplate", self.src, entities, json.dumps(defs), "")
        self.assertEqual(path, os.path.join(self.templates, "Brief.quva"))
        t = self.stored("Brief.quva")
        self.assertEqual(t["markers"], {
            "[[PII_FIELD_001]]": {"custom_name": "FIELD_001", "label": "person"},       # Frau Müller
            "[[PII_CLIENT_NAME]]": {"custom_name": "CLIENT_NAME", "label": "person",
                                    "description": "second text, same name"},
            "[[PII_FIELD_002]]": {"custom_name": "FIELD_002", "label": "location"},     # Zürich
            "[[PII_CITYOFRESIDENCE]]": {"custom_name": "CITYOFRESIDENCE", "label": "location"},
            "[[PII_FIELD_003]]": {"custom_name": "FIELD_003", "label": "location"},     # Besançon
            "[[PII_FIELD_004]]": {"custom_name": "FIELD_004", "label": "person", "description": "kept"},
            "[[PII_X9_Y_Z]]": {"custom_name": "X9_Y_Z", "label": "organization"},
        })
        self.assertIn("Name:[[TAB]][[PII_CLIENT_NAME]]\nOrt:[[TAB]][[PII_FIELD_002]]", t["pseudonymized_text"])
        self.assertIn("Madame [[PII_CLIENT_NAME]], l’avocate de [[PII_FIELD_003]]", t["pseudonymized_text"])
        self.assertIn("Kasten: Im Kasten: [[PII_X9_Y_Z]]\nIm Kasten: [[PII_X9_Y_Z]]", t["pseudonymized_text"])
        self.assertEqual([k for k in t], ["version", "created", "source_ext", "source_name", "pseudonymized_text",
                                          "markers", "pseudo_docx_base64"])
        self.assertEqual((t["version"], t["source_ext"], t["source_name"]), (1, "docx", "Brief.docx"))
        self.assertRegex(t["created"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)$")
        raw = self.read(path)
        self.assertTrue(raw.startswith('{\n  "version": 1,\n  "created": '), raw[:40])
        self.assertTrue(raw.endswith("}"))
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(self.templates).st_mode), 0o755)
        self.assertEqual(self.user_temp_files(), [])

    def test_status_and_names(self):
        run = self.call("SaveTemplate", json.dumps([self.src, [], None, ""]))
        self.assertEqual(run.events("status"), [{"event": "status", "payload": {"text": "Template saved: Brief.quva",
                                                                                 "kind": "ok"}}])
        upper = shutil.copy(self.src, self.path("Lease.DOCX"))
        self.assertEqual(self.ok("SaveTemplate", upper, [], "", ""), os.path.join(self.templates, "Lease.DOCX.quva"))
        self.assertEqual(self.stored("Lease.DOCX.quva")["source_ext"], "docx")

    def test_template_name_rules(self):
        refused = {
            "": "template name cannot be empty",
            " \t": "template name cannot be empty",
            "a/b": 'template name cannot contain slashes or be "." / ".."',
            "a\\b": 'template name cannot contain slashes or be "." / ".."',
            "..": 'template name cannot contain slashes or be "." / ".."',
            "a:b": 'template name cannot contain any of : * ? " < > |',
            "a*b": 'template name cannot contain any of : * ? " < > |',
            "why?": 'template name cannot contain any of : * ? " < > |',
            'a"b': 'template name cannot contain any of : * ? " < > |',
            "<a>": 'template name cannot contain any of : * ? " < > |',
            "a|b": 'template name cannot contain any of : * ? " < > |',
            "a\x01b": "template name cannot contain control characters",
            "a\x7f": "template name cannot contain control characters",
            "a\nb": "template name cannot contain control characters",
            "name.": "template name cannot end with a dot or a space",
            "name ": "template name cannot end with a dot or a space",
            ".": 'template name cannot contain slashes or be "." / ".."',
        }
        for name in ("CON", "con", "Aux.txt", "  nul.tar.gz", "COM1", "lpt9.quva", "Prn . x"):
            refused[name] = '"%s" is a reserved device name on Windows — please pick another template name' % name
        for name, error in refused.items():
            with self.subTest(name=name):
                given = name if name else None
                if name in ("", ):
                    continue  # an empty name takes the source's name
                self.assertEqual(self.error("SaveTemplate", self.src, [], "", given), error)
        accepted = ["CONTRACT", "COM10", "LPT12", "..a", "Vorlage Müller", "con-x", "COM0"]
        for name in accepted:
            with self.subTest(name=name):
                self.assertEqual(self.ok("SaveTemplate", self.src, [], "", name),
                                 os.path.join(self.templates, name + ".quva"))
        self.assertEqual(sorted(os.listdir(self.templates)), sorted(n + ".quva" for n in accepted))

    def test_a_damaged_source_writes_nothing(self):
        for name in ("crafted-cp1252.docx", "crafted-zero-bytes.docx", "crafted-missing-body.docx"):
            with self.subTest(name=name):
                error = self.error("SaveTemplate", fixture(name), [], "", "x")
                self.assertTrue(error.startswith("extract: "), error)
        self.assertFalse(os.path.exists(os.path.join(self.templates, "x.quva")))

    def test_side_part_texts_are_named_after_every_body_text(self):
        entities = [ent_in(self.body, "person", "Jürgen Groß"), ent_in(self.body, "person", "Frau Müller")]
        model = os.path.join(BUILT, "m")
        path = self.ok("SaveTemplate", self.src, entities, "", "", argv=("--model", model))
        t = self.stored("Brief.quva")
        fields = sorted(k for k in t["markers"] if k.startswith("[[PII_FIELD_"))
        self.assertEqual(fields[:2], ["[[PII_FIELD_001]]", "[[PII_FIELD_002]]"])
        self.assertIn("Sehr geehrte [[PII_FIELD_001]],", t["pseudonymized_text"])  # the earlier start
        self.assertIn("Name:[[TAB]][[PII_FIELD_002]]", t["pseudonymized_text"])
        side_tokens = [k for k in t["markers"] if k not in ("[[PII_FIELD_001]]", "[[PII_FIELD_002]]")]
        self.assertTrue(side_tokens, t["markers"])
        embedded = self.path("embedded.docx")
        with open(embedded, "wb") as f:
            f.write(base64.b64decode(t["pseudo_docx_base64"]))
        sides = "\n".join(p["text"] for p in extract(embedded)["ancillary"])
        for token in side_tokens:
            self.assertIn(token, sides)
        self.assertNotIn("Düsseldorf", sides)
        self.assertNotIn("Jürgen Groß", extract(embedded)["text"])


class LayoutTest(TemplateTest):
    def test_runs_of_line_feeds_and_tabs_are_stored_as_tokens_and_come_back(self):
        tried = 0
        for v in layout_vectors():
            text = v["text"]
            if not text or text.endswith("\n"):
                continue  # the written document ends every paragraph with a line feed
            src = self.docx_of("layout.docx", text)
            if extract(src)["text"] != text + "\n":
                continue  # the writer trims lines of white space: "\t\n" cannot be written this way
            tried += 1
            with self.subTest(text=text):
                path = self.ok("SaveTemplate", src, [], "", "layout")
                self.assertEqual(self.stored("layout.quva")["pseudonymized_text"], v["encoded"] + "\n")
                self.ok("PopulateTemplate", path, {}, self.path("out.txt"))
                self.assertEqual(self.read(self.path("out.txt")), text + "\n")
        self.assertGreaterEqual(tried, 14)

    def test_every_vector_decodes_on_populating(self):
        for i, v in enumerate(layout_vectors()):
            with self.subTest(encoded=v["encoded"]):
                path = self.put("v%d.quva" % i, record(v["encoded"], {}))
                self.ok("PopulateTemplate", path, {}, self.path("v.txt"))
                self.assertEqual(self.read(self.path("v.txt")), v["text"])


class ReadingTest(TemplateTest):
    def test_strict_and_lenient_reading(self):
        good = record("Dear [[PII_NAME]]", {"[[PII_NAME]]": {"custom_name": "NAME"}})
        files = {
            "a-good.quva": good,
            "b-extra.quva": dict(good, extra=1),
            "c-extra-marker.quva": record("x", {"[[PII_A]]": {"custom_name": "A", "colour": "red"}}),
            "d-trailing.quva": json.dumps(good) + "\n{not json at all",
            "e-invalid.quva": '{"version": 1,',
            "f-wrong-type.quva": dict(good, version="1"),
            "g-array.quva": "[]",
            "h-nulls.quva": {"version": 1, "created": None, "source_name": None, "pseudonymized_text": "t",
                             "markers": None},
        }
        paths = {name: self.put(name, content) for name, content in files.items()}
        os.makedirs(os.path.join(self.templates, "folder.quva"))
        self.put("UPPER.QUVA", good)
        self.put("notes.txt", good)
        listed = self.ok("ListTemplates")
        self.assertEqual([t["name"] for t in listed], ["a-good", "b-extra", "c-extra-marker", "h-nulls"])
        self.assertEqual(listed[0], {"name": "a-good", "path": paths["a-good.quva"],
                                     "created": "2024-03-15T10:00:00+01:00", "source": "a.docx"})
        results = {name: self.call("LoadTemplate", json.dumps([path])).result() for name, path in paths.items()}
        self.assertEqual(results["a-good.quva"]["result"]["markers"], {"[[PII_NAME]]": {"custom_name": "NAME"}})
        self.assertEqual(results["d-trailing.quva"]["result"]["pseudonymized_text"], "Dear [[PII_NAME]]")
        self.assertEqual(results["h-nulls.quva"]["result"]["markers"], None)
        for name in ("b-extra.quva", "c-extra-marker.quva", "e-invalid.quva", "f-wrong-type.quva", "g-array.quva"):
            with self.subTest(name=name):
                self.assertTrue(results[name]["error"].startswith("template decode: "), results[name])
        self.assertIn('"extra"', results["b-extra.quva"]["error"])
        self.assertIn('"colour"', results["c-extra-marker.quva"]["error"])
        for op, args, prefix in (("UpdateTemplate", [paths["b-extra.quva"], "{}"], "load template: template decode: "),
                                 ("PopulateTemplate", [paths["b-extra.quva"], {}, self.path("o.txt")],
                                  "template decode: ")):
            self.assertTrue(self.error(op, *args).startswith(prefix))
        self.assertFalse(os.path.exists(self.path("o.txt")))

    def test_the_size_cap_at_its_exact_edge(self):
        base = json.dumps(record("x", {}))
        at_cap = base + " " * (CAP - len(base))
        path = self.put("edge.quva", at_cap)
        self.assertEqual(os.path.getsize(path), CAP)
        self.assertEqual(self.ok("LoadTemplate", path)["pseudonymized_text"], "x")
        with open(path, "a") as f:
            f.write(" ")
        self.assertEqual(self.error("LoadTemplate", path), "template file too large (%d bytes, max %d)" % (CAP + 1, CAP))
        self.assertEqual(self.error("LoadTemplate", self.path("missing.quva")),
                         "stat %s: no such file or directory" % self.path("missing.quva"))

    def test_orphan_tokens_and_updates(self):
        path = self.put("o.quva", record("Dear [[PII_NAME]] of [[PII_CITY_1]] [[PII_]] [[PII_A[b]]",
                                         {"[[PII_NAME]]": {"custom_name": "Name", "label": "person"}}))
        loaded = self.ok("LoadTemplate", path)
        self.assertEqual(loaded["markers"], {"[[PII_NAME]]": {"custom_name": "Name", "label": "person"},
                                             "[[PII_CITY_1]]": {"custom_name": "CITY_1"}})
        self.assertEqual(self.ok("UpdateTemplate", path, "null"), None)
        raw = self.read(path)
        self.assertIn('"markers": null', raw)
        self.assertEqual(self.ok("LoadTemplate", path)["markers"],
                         {"[[PII_NAME]]": {"custom_name": "NAME"}, "[[PII_CITY_1]]": {"custom_name": "CITY_1"}})
        markers = {"[[PII_NAME]]": {"custom_name": "Name", "description": "the addressee", "x": 1}}
        self.assertEqual(self.ok("UpdateTemplate", path, json.dumps(markers)), None)
        stored = self.stored("o.quva")
        self.assertEqual(stored["markers"], {"[[PII_NAME]]": {"custom_name": "Name", "description": "the addressee"}})
        self.assertEqual(stored["created"], "2024-03-15T10:00:00+01:00")
        self.assertTrue(self.error("UpdateTemplate", path, "{broken").startswith("parse markers: "))
        self.assertTrue(self.error("UpdateTemplate", path, "[1]").startswith("parse markers: "))
        self.assertEqual(self.stored("o.quva"), stored)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertEqual(sorted(os.listdir(self.templates)), ["o.quva"])


class DeleteTest(TemplateTest):
    def test_inside_and_outside_the_folder(self):
        inside = self.put("..a.quva", record("x"))
        sub = self.put("b.quva", record("x"))
        outside = self.write("home/Ordavix/x.quva", "{}")
        elsewhere = self.write("x.quva", "{}")
        os.makedirs(self.path("away"))
        away = self.write("away/c.quva", "{}")
        os.symlink(self.path("away"), os.path.join(self.templates, "link"))
        cases = [
            (os.path.join(self.templates, "..", "x.quva"), "path outside templates directory"),
            (self.templates + "/../templates/../x.quva", "path outside templates directory"),
            (elsewhere, "path outside templates directory"),
            (self.templates + "x.quva", "path outside templates directory"),  # a prefix, not inside
            (os.path.join(self.templates, "link", "c.quva"), "path outside templates directory"),
            (os.path.join(self.templates, "missing.quva"),
             "remove %s: no such file or directory" % os.path.join(self.templates, "missing.quva")),
        ]
        for path, error in cases:
            with self.subTest(path=path):
                self.assertEqual(self.error("DeleteTemplate", path), error)
        for path in (outside, elsewhere, away):
            self.assertTrue(os.path.exists(path))
        self.assertEqual(self.ok("DeleteTemplate", inside), None)
        self.assertEqual(self.ok("DeleteTemplate", os.path.join(self.templates, "sub", "..", "b.quva")), None)
        self.assertFalse(os.path.exists(inside) or os.path.exists(sub))


class PopulateTest(TemplateTest):
    def header_footer_docx(self):
        """A package whose body, header and footer hold marker tokens in mixed case."""
        src = fixture("lo-letter.docx")
        with zipfile.ZipFile(src) as z:
            body = z.read("word/document.xml").decode("utf-8")
        body = body.replace("Jürgen Groß", "[[PII_CLIENT]]").replace("Zürich", "[[pii_city]]").replace(
            "Hans Köhler", "[[PII_ORPHAN]]")
        return repackage(src, self.path("pseudo.docx"), replace={
            "word/document.xml": body.encode("utf-8"),
            "word/header1.xml": side_part_xml("hdr", "Kanzlei [[Pii_Client]], [[PII_CITY]]").encode("utf-8"),
            "word/footer1.xml": side_part_xml("ftr", "Seite 1 [[PII_EMPTY]] [[PII_ORPHAN]]").encode("utf-8")})

    def test_to_docx_fills_body_headers_and_footers(self):
        pseudo = self.header_footer_docx()
        markers = {"[[PII_CLIENT]]": {"custom_name": "CLIENT"}, "[[PII_CITY]]": {"custom_name": "CITY"},
                   "[[PII_EMPTY]]": {"custom_name": "EMPTY"}}
        path = self.put("t.quva", record("Name:[[TAB]][[PII_CLIENT]]", markers, docx=pseudo))
        values = {"[[PII_CLIENT]]": "Bruno Keller", "[[PII_CITY]]": "Basel", "[[PII_EMPTY]]": "",
                  "[[PII_ORPHAN]]": "Clara Roth"}
        os.makedirs(self.path("out"))
        self.assertEqual(self.ok("PopulateTemplate", path, values, self.path("out", "filled.DOCX")), None)
        out = extract(self.path("out", "filled.DOCX"))
        self.assertIn("Name:\tBruno Keller\nOrt:\tBasel\n", out["text"])
        self.assertIn("\nClara Roth\n", out["text"])  # a token of the copy without a marker, given a value
        parts = {p["part"]: p["text"] for p in out["ancillary"]}
        self.assertEqual(parts["word/header1.xml"], "Kanzlei Bruno Keller, Basel\n")
        self.assertEqual(parts["word/footer1.xml"], "Seite 1 [[PII_EMPTY]] Clara Roth\n")
        self.assertEqual(self.user_temp_files(), [])
        self.assertEqual(os.listdir(self.path("out")), ["filled.DOCX"])
        with open(os.path.join(self.home, ".ordavix", "output-dirs.json")) as f:
            self.assertEqual(json.load(f)[0], self.path("out"))

    def test_to_text_and_to_a_new_docx(self):
        text = "To [[PII_A]]\n[[PARAGRAPH]]\nRe:[[TAB]][[PII_B]] and [[PII_A]] [[PII_C]]"
        path = self.put("t.quva", record(text, {"[[PII_A]]": {"custom_name": "A"}, "[[PII_B]]": {"custom_name": "B"}}))
        values = {"[[PII_A]]": "Anna [[PII_B]]", "[[PII_B]]": "Bern", "[[PII_C]]": "C"}
        want = "To Anna [[PII_B]]\n\nRe:\tBern and Anna [[PII_B]] C"  # values are not searched again
        self.ok("PopulateTemplate", path, values, self.path("out.txt"))
        self.assertEqual(self.read(self.path("out.txt")), want)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("out.txt")).st_mode), 0o600)
        self.ok("PopulateTemplate", path, values, self.path("out.docx"))
        self.assertEqual(extract(self.path("out.docx"))["text"], want + "\n")

    def test_the_template_itself_is_never_the_output(self):
        path = self.put("t.quva", record("[[PII_A]]", {"[[PII_A]]": {"custom_name": "A"}}))
        before = self.read(path)
        for output in (path, os.path.join(self.templates, ".", "t.quva"), os.path.join(self.templates, "T.QUVA")):
            with self.subTest(output=output):
                self.assertEqual(self.error("PopulateTemplate", path, {"[[PII_A]]": "x"}, output),
                                 "populate template: " + OVERWRITE)
        self.assertEqual(self.read(path), before)

    def test_a_broken_embedded_copy_fails_and_leaves_nothing(self):
        cases = [("not base64!", "decode embedded docx: illegal base64 data at input byte 3"),
                 (base64.b64encode(b"not a zip").decode(), "extract pseudo docx: ")]
        for data, error in cases:
            with self.subTest(error=error):
                path = self.put("t.quva", record("x", {}, pseudo_docx_base64=data))
                got = self.error("PopulateTemplate", path, {}, self.path("o.docx"))
                self.assertTrue(got.startswith(error), got)
                self.assertFalse(os.path.exists(self.path("o.docx")))
                self.assertEqual(self.user_temp_files(), [])


class FixturesRoundTripTest(TemplateTest):
    """A template made from each readable DOCX fixture and filled with its
    own originals gives back the source's body text."""

    def names(self, body):
        """Some words of the body, each written the same way wherever it occurs."""
        words = []
        for m in re.finditer(r"\b[^\W\d_]{4,}\b", body):
            word = m.group(0)
            same = {w for w in re.findall(r"(?i)\b%s\b" % re.escape(word), body)}
            if same == {word} and word.lower() not in {w.lower() for w in words}:
                words.append(word)
        return words[:6]

    def test_every_fixture_populates_back(self):
        for name in ("lo-letter.docx", "lo-links.docx", "pandoc-note.docx"):
            with self.subTest(name=name):
                src = shutil.copy(fixture(name), self.path(name))
                source = extract(src)
                words = self.names(source["text"])
                self.assertGreaterEqual(len(words), 3)
                entities = [ent_in(source["text"], "person", w) for w in words]
                path = self.ok("SaveTemplate", src, entities, "", "")
                t = self.ok("LoadTemplate", path)
                self.assertTrue(t["pseudo_docx_base64"])
                originals = {}
                for token, marker in t["markers"].items():
                    number = int(marker["custom_name"].split("_")[1])
                    originals[token] = words[number - 1]
                self.assertEqual(len(originals), len(words))
                out = self.path(name + "-filled.docx")
                self.ok("PopulateTemplate", path, originals, out)
                filled = extract(out)
                self.assertEqual(filled["text"], source["text"])
                self.assertEqual(filled["ancillary"], source["ancillary"])
                self.ok("PopulateTemplate", path, originals, self.path(name + ".txt"))
                self.assertEqual(self.read(self.path(name + ".txt")), source["text"])
        self.assertEqual(self.user_temp_files(), [])


if __name__ == "__main__":
    unittest.main()
