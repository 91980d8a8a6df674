"""Generated model folders for App tests: the fixture span tokenizer with a
span model that scores chosen phrases under chosen labels, and optionally a
"ner_hrl" secondary model that tags chosen words (scripts/make_test_models.py).

    folder = ModelFolder(path).score("Anna Rossi", "person", 10).build()

A phrase is matched by the keys of its first and last span-model word and
its width in words; a key is the model's hash of a text's token ids:
sum of id_r * (r + 1)^2.
"""
import json
import os
import shutil
import subprocess

from harness import BIN, SOURCE

PROBE = os.path.join(BIN, "ordavix-probe")
TOKENIZERS = os.path.join(SOURCE, "tests", "fixtures", "tokenizers")
GENERATOR = os.path.join(SOURCE, "scripts", "make_test_models.py")
SECONDARY_TAGS = ["O", "B-PER", "I-PER", "B-LOC", "I-LOC", "B-ORG", "I-ORG"]


def probe(args, text):
    out = subprocess.run([PROBE] + args, input=text.encode("utf-8"), capture_output=True, check=True)
    return json.loads(out.stdout)


def token_ids(tokenizer, text):
    return probe(["tokenize", "--tokenizer", tokenizer], text)["ids"]


def key(text):
    ids = token_ids(os.path.join(TOKENIZERS, "span.json"), text)
    return sum(i * (r + 1) ** 2 for r, i in enumerate(ids))


def generate(kind, out, model_rules, config=None):
    rules_path = out + ".rules.json"
    with open(rules_path, "w", encoding="utf-8") as f:
        json.dump(model_rules, f)
    argv = ["/usr/bin/python3", GENERATOR, kind, out, "--rules", rules_path]
    if config:
        argv += ["--config", config]
    subprocess.run(argv, check=True, capture_output=True)
    os.remove(rules_path)


class ModelFolder:
    def __init__(self, path, hidden=0, layers=0):
        """hidden/layers: matrix work per model run that leaves the scores
        unchanged, to make detections take measurable time."""
        self.path = path
        self.rules = []
        self.secondary = None
        self.work = {"hidden": hidden, "layers": layers} if layers else {}

    def score(self, phrase, label, logit):
        words = [w["text"] for w in probe(["split"], phrase)]
        self.rules.append({"start": key(words[0]), "end": key(words[-1]), "width": len(words) - 1,
                           "label": key(label), "value": logit})
        return self

    def tag(self, phrase, kind, value):
        """Adds a secondary model that tags the phrase B-/I-<kind>."""
        if self.secondary is None:
            self.secondary = []
        ids = token_ids(os.path.join(TOKENIZERS, "secondary.json"), phrase)
        for i, token in enumerate(ids):
            tag = ("B-" if i == 0 else "I-") + kind
            self.secondary.append({"token": token, "label": SECONDARY_TAGS.index(tag), "value": value})
        return self

    def build(self):
        os.makedirs(self.path, exist_ok=True)
        shutil.copy(os.path.join(TOKENIZERS, "span.json"), os.path.join(self.path, "tokenizer.json"))
        generate("span", os.path.join(self.path, "model.onnx"), dict(self.work, rules=self.rules))
        if self.secondary is not None:
            ner = os.path.join(self.path, "ner_hrl")
            os.makedirs(ner, exist_ok=True)
            shutil.copy(os.path.join(TOKENIZERS, "secondary.json"), os.path.join(ner, "tokenizer.json"))
            generate("token", os.path.join(ner, "model.onnx"), {"rules": self.secondary},
                     config=os.path.join(ner, "config.json"))
        return self.path
