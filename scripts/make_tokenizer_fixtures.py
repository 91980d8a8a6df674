#!/usr/bin/python3
"""Builds the tokenizer.json fixtures under tests/fixtures/tokenizers/.

Trains three small Unigram models with Debian's sentencepiece (nmt_nfkc
character map) on generated English, German, French and Italian sentences
made from the system word lists, and converts each into a tokenizer.json:

  span.json         the span model's layout: Strip + Precompiled + Replace,
                    Metaspace (prepend "always"), "[CLS] $A [SEP]", added
                    tokens [MASK], [FLERT], <<ENT>>, <<SEP>>
  secondary.json    the secondary model's layout: Precompiled + Replace,
                    legacy Metaspace (add_prefix_space), "<s> $A </s>",
                    <mask> with lstrip
  secondary_ws.json WhitespaceSplit + Metaspace (prepend "first"),
                    byte_fallback pieces, RobertaProcessing, truncation and
                    padding

Run with /usr/bin/python3 (needs python3-sentencepiece and the wordlist
packages wamerican, wngerman, wfrench, witalian). Output is deterministic
for a given sentencepiece version; the results are committed.
"""
import base64
import json
import os
import random
import subprocess
import sys
import tempfile

from sentencepiece import sentencepiece_model_pb2 as spm_pb2

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "fixtures", "tokenizers")
DICTS = {
    "en": "/usr/share/dict/american-english",
    "de": "/usr/share/dict/ngerman",
    "fr": "/usr/share/dict/french",
    "it": "/usr/share/dict/italian",
}


def read_words(path, rng, n):
    with open(path, encoding="utf-8", errors="replace") as f:
        words = [w.strip() for w in f if w.strip()]
    rng.shuffle(words)
    return words[:n]


def make_corpus(path, seed):
    rng = random.Random(seed)
    lines = []
    punct = [".", ",", ";", ":", "!", "?", " -", "'s", "’"]
    for lang, dict_path in DICTS.items():
        words = read_words(dict_path, rng, 6000)
        for _ in range(3000):
            n = rng.randint(4, 14)
            sent = []
            for i in range(n):
                w = rng.choice(words)
                if i == 0:
                    w = w[:1].upper() + w[1:]
                sent.append(w)
                if rng.random() < 0.12:
                    sent[-1] += rng.choice(punct)
                if rng.random() < 0.05:
                    sent.append(str(rng.randint(0, 99999)))
            lines.append(" ".join(sent) + rng.choice([".", "!", "?", ""]))
    rng.shuffle(lines)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def train(corpus, prefix, vocab_size, specials, byte_fallback):
    pad, bos, eos, unk = specials
    cmd = [
        "spm_train",
        f"--input={corpus}",
        f"--model_prefix={prefix}",
        f"--vocab_size={vocab_size}",
        "--model_type=unigram",
        "--normalization_rule_name=nmt_nfkc",
        "--character_coverage=0.9995",
        "--num_threads=1",
        "--random_seed=7",
        f"--byte_fallback={'true' if byte_fallback else 'false'}",
        f"--pad_id={pad[1]}", f"--pad_piece={pad[0]}",
        f"--bos_id={bos[1]}", f"--bos_piece={bos[0]}",
        f"--eos_id={eos[1]}", f"--eos_piece={eos[0]}",
        f"--unk_id={unk[1]}", f"--unk_piece={unk[0]}",
        "--minloglevel=2",
    ]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    proto = spm_pb2.ModelProto()
    with open(prefix + ".model", "rb") as f:
        proto.ParseFromString(f.read())
    return proto


def added(id_, content, special=True, lstrip=False, rstrip=False, normalized=False, single_word=False):
    return {"id": id_, "content": content, "single_word": single_word, "lstrip": lstrip,
            "rstrip": rstrip, "normalized": normalized, "special": special}


def precompiled(proto):
    # the model's normalizer settings message carries the compiled character map
    settings = next(value for field, value in proto.ListFields() if field.name.startswith("normalizer"))
    return {"type": "Precompiled",
            "precompiled_charsmap": base64.b64encode(settings.precompiled_charsmap).decode()}


def replace_spaces():
    return {"type": "Replace", "pattern": {"Regex": " {2,}"}, "content": " "}


def template(cls, sep, ids):
    return {
        "type": "TemplateProcessing",
        "single": [{"SpecialToken": {"id": cls, "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                   {"SpecialToken": {"id": sep, "type_id": 0}}],
        "pair": [{"SpecialToken": {"id": cls, "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                 {"SpecialToken": {"id": sep, "type_id": 0}}, {"Sequence": {"id": "B", "type_id": 1}},
                 {"SpecialToken": {"id": sep, "type_id": 1}}],
        "special_tokens": {
            cls: {"id": cls, "ids": [ids[cls]], "tokens": [cls]},
            sep: {"id": sep, "ids": [ids[sep]], "tokens": [sep]},
        },
    }


def tokenizer_json(vocab, unk_id, byte_fallback, added_tokens, normalizer, pre_tokenizer, post_processor,
                   truncation=None, padding=None):
    return {
        "version": "1.0",
        "truncation": truncation,
        "padding": padding,
        "added_tokens": added_tokens,
        "normalizer": normalizer,
        "pre_tokenizer": pre_tokenizer,
        "post_processor": post_processor,
        "decoder": {"type": "Metaspace", "replacement": "\u2581", "prepend_scheme": "always", "split": True},
        "model": {"type": "Unigram", "unk_id": unk_id, "vocab": vocab, "byte_fallback": byte_fallback},
    }


def write(name, data):
    path = os.path.join(OUT, name)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")
    print(f"wrote {path} ({os.path.getsize(path)} bytes)")


def span_fixture(tmp, corpus):
    proto = train(corpus, os.path.join(tmp, "span"), 3000,
                  (("[PAD]", 0), ("[CLS]", 1), ("[SEP]", 2), ("[UNK]", 3)), False)
    vocab = [[p.piece, p.score] for p in proto.pieces]
    n = len(vocab)
    toks = [added(0, "[PAD]"), added(1, "[CLS]"), added(2, "[SEP]"), added(3, "[UNK]"),
            added(n, "[MASK]"), added(n + 1, "[FLERT]", special=False, normalized=True),
            added(n + 2, "<<ENT>>", special=False, normalized=True),
            added(n + 3, "<<SEP>>", special=False, normalized=True)]
    normalizer = {"type": "Sequence", "normalizers": [
        {"type": "Strip", "strip_left": True, "strip_right": True}, precompiled(proto), replace_spaces()]}
    pre = {"type": "Metaspace", "replacement": "\u2581", "prepend_scheme": "always", "split": True}
    write("span.json", tokenizer_json(vocab, 3, False, toks, normalizer, pre,
                                      template("[CLS]", "[SEP]", {"[CLS]": 1, "[SEP]": 2})))


def secondary_fixture(tmp, corpus):
    proto = train(corpus, os.path.join(tmp, "secondary"), 2500,
                  (("<pad>", 1), ("<s>", 0), ("</s>", 2), ("<unk>", 3)), False)
    vocab = [[p.piece, p.score] for p in proto.pieces]
    n = len(vocab)
    toks = [added(0, "<s>"), added(1, "<pad>"), added(2, "</s>"), added(3, "<unk>"),
            added(n, "<mask>", lstrip=True)]
    normalizer = {"type": "Sequence", "normalizers": [precompiled(proto), replace_spaces()]}
    pre = {"type": "Metaspace", "replacement": "\u2581", "add_prefix_space": True, "str_rep": "\u2581"}
    write("secondary.json", tokenizer_json(vocab, 3, False, toks, normalizer, pre,
                                           template("<s>", "</s>", {"<s>": 0, "</s>": 2})))


def secondary_ws_fixture(tmp, corpus):
    proto = train(corpus, os.path.join(tmp, "secondary_ws"), 1500,
                  (("<pad>", 1), ("<s>", 0), ("</s>", 2), ("<unk>", 3)), True)
    vocab = [[p.piece, p.score] for p in proto.pieces]
    n = len(vocab)
    toks = [added(0, "<s>"), added(1, "<pad>"), added(2, "</s>"), added(3, "<unk>"),
            added(n, "<mask>", lstrip=True), added(n + 1, "[tag]", special=False, single_word=True, rstrip=True)]
    normalizer = {"type": "Sequence", "normalizers": [precompiled(proto), replace_spaces()]}
    pre = {"type": "Sequence", "pretokenizers": [
        {"type": "WhitespaceSplit"},
        {"type": "Metaspace", "replacement": "\u2581", "prepend_scheme": "first", "split": True}]}
    post = {"type": "RobertaProcessing", "sep": ["</s>", 2], "cls": ["<s>", 0],
            "trim_offsets": True, "add_prefix_space": True}
    truncation = {"direction": "Right", "max_length": 96, "strategy": "LongestFirst", "stride": 0}
    padding = {"strategy": "BatchLongest", "direction": "Right", "pad_to_multiple_of": 8,
               "pad_id": 1, "pad_type_id": 0, "pad_token": "<pad>"}
    write("secondary_ws.json", tokenizer_json(vocab, 3, True, toks, normalizer, pre, post, truncation, padding))


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        corpus = os.path.join(tmp, "corpus.txt")
        make_corpus(corpus, 20261221)
        span_fixture(tmp, corpus)
        secondary_fixture(tmp, corpus)
        secondary_ws_fixture(tmp, corpus)
    return 0


if __name__ == "__main__":
    sys.exit(main())
