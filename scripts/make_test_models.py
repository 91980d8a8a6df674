#!/usr/bin/python3
"""Small ONNX models with the real signatures of the span model and of the
secondary token-classification model, whose scores follow from the token ids
by a JSON rule file, so that tests can predict every score.

  make_test_models.py span  OUT.onnx [--rules FILE]
  make_test_models.py token OUT.onnx [--rules FILE] [--config config.json]

Span model: inputs input_ids, attention_mask, words_mask [1,S] int64,
text_lengths [1,1] int64, span_idx [1,N,2] int64, span_mask [1,N] bool;
output logits [1,W,12,K] float. The model finds the tokens of each word
(through words_mask: a word runs from its first token to the next word's
first token) and of each label of the prompt (between its 250103 and the
next 250103 or 250104), gives each the key

  key = sum over its tokens r = 0, 1, ... of id_r * (r + 1)^2

(0 for a word without tokens), reads the word pair of each span through
span_idx, and gives

  logit(span n, label l) = bias + sum of the values of every rule that matches
  logit = masked                   where span_mask is false

A rule {"start": key, "end": key, "width": k, "label": key, "value": v}
matches when the span's start word's key, end word's key, width (end word -
start word) and the label's key equal the given ones; a field left out
matches anything. Rule file defaults: bias -8 (score 0.0), masked 9 (score 1.0:
a decoder must skip masked spans itself), no rules. "hidden" and "layers"
(default 0) add that many [S,hidden]x[hidden,hidden] matrix products whose
result is multiplied by zero: work of a realistic size that leaves the
scores unchanged.

Token model: inputs input_ids, attention_mask [1,S] int64; output logits
[1,S,L] float with L = len(labels) (rule file "labels", default
["O","B-PER","I-PER","B-LOC","I-LOC","B-ORG","I-ORG"]):

  logit(token s, label l) = bias[l] + sum of v over rules {"token": id,
  "label": l, "value": v} whose token equals the token's id

bias defaults to 4 for label 0 and 0 for the others. --config writes a
config.json with "id2label".
"""
import argparse
import json
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 17
LABEL_TOKEN = 250103
PROMPT_END = 250104
MAX_WIDTH = 12


class Graph:
    def __init__(self):
        self.nodes, self.inits, self.n = [], [], 0

    def const(self, value, dtype=np.int64):
        self.n += 1
        name = f"c{self.n}"
        self.inits.append(numpy_helper.from_array(np.asarray(value, dtype=dtype), name))
        return name

    def op(self, kind, inputs, **attrs):
        self.n += 1
        out = f"t{self.n}"
        self.nodes.append(helper.make_node(kind, inputs, [out], **attrs))
        return out

    def cast(self, x, to):
        return self.op("Cast", [x], to=to)

    def match(self, values, keys, wild):
        """[len(values), R] float: 1 where values[i] == keys[r] or rule r ignores the field."""
        eq = self.op("Equal", [self.op("Unsqueeze", [values, self.const([1])]), self.const([keys])])
        return self.cast(self.op("Or", [eq, self.const([wild], np.bool_)]), TensorProto.FLOAT)


def rule_table(rules, field):
    keys = [int(r.get(field, -1)) for r in rules]
    wild = [field not in r for r in rules]
    return keys, wild


def add_dummy_work(g, ids, model_rules):
    hidden, layers = int(model_rules.get("hidden", 0)), int(model_rules.get("layers", 0))
    if hidden <= 0 or layers <= 0:
        return None
    rng = np.random.default_rng(7)
    w = g.const(rng.standard_normal((hidden, hidden)).astype(np.float32) / np.sqrt(hidden), np.float32)
    x = g.op("Mul", [g.op("Unsqueeze", [g.cast(ids, TensorProto.FLOAT), g.const([1])]),
                     g.const(np.full((1, hidden), 1e-6), np.float32)])
    for _ in range(layers):
        x = g.op("Tanh", [g.op("MatMul", [x, w])])
    return g.op("Mul", [g.op("ReduceSum", [x], keepdims=0), g.const(0.0, np.float32)])


def group_keys(g, ids, group, member, rel, count):
    """[count] keys: for groups 1..count, sum of id * (rel + 1)^2 over member tokens."""
    weight = g.op("Mul", [g.op("Add", [rel, g.const(1)]), g.op("Add", [rel, g.const(1)])])
    value = g.op("Mul", [g.op("Mul", [ids, weight]), g.cast(member, TensorProto.INT64)])    # [S]
    numbers = g.op("Range", [g.const(1), g.op("Add", [count, g.const(1)]), g.const(1)])      # [count]
    onehot = g.op("Equal", [g.op("Unsqueeze", [numbers, g.const([1])]),
                            g.op("Unsqueeze", [group, g.const([0])])])                        # [count,S]
    return g.op("ReduceSum", [g.op("Mul", [g.cast(onehot, TensorProto.INT64),
                                           g.op("Unsqueeze", [value, g.const([0])])]),
                              g.const([1])], keepdims=0)


def running_max(g, values, pos):
    """[S]: max of values[0..s] for each s (values >= 0)."""
    upto = g.op("LessOrEqual", [g.op("Unsqueeze", [pos, g.const([0])]), g.op("Unsqueeze", [pos, g.const([1])])])
    spread = g.op("Mul", [g.cast(upto, TensorProto.INT64), g.op("Unsqueeze", [values, g.const([0])])])
    return g.op("ReduceMax", [spread], axes=[1], keepdims=0)


def span_model(model_rules):
    g = Graph()
    rules = model_rules.get("rules", []) or [{"value": 0.0}]
    flat = g.op("Mul", [g.op("Reshape", ["input_ids", g.const([-1])]),
                        g.op("Reshape", ["attention_mask", g.const([-1])])])          # [S]
    words_mask = g.op("Reshape", ["words_mask", g.const([-1])])                       # [S]
    seq = g.op("Reshape", [g.op("Shape", [flat]), g.const([])])
    pos = g.op("Range", [g.const(0), seq, g.const(1)])                                # [S]: 0..S-1
    w = g.op("Reshape", ["text_lengths", g.const([])])                                # scalar W

    # Words: a token belongs to the last word started at or before it; the
    # closing token does not belong to any word.
    starts_word = g.op("Greater", [words_mask, g.const(0)])
    word_of = running_max(g, words_mask, pos)
    word_first = running_max(g, g.op("Mul", [pos, g.cast(starts_word, TensorProto.INT64)]), pos)
    in_words = g.op("And", [g.op("Greater", [word_of, g.const(0)]),
                            g.op("Less", [pos, g.op("Sub", [seq, g.const(1)])])])
    word_key = group_keys(g, flat, word_of, in_words, g.op("Sub", [pos, word_first]), w)   # [W]

    # Labels: the tokens after each 250103, up to the next marker or 250104.
    is_mark = g.op("Equal", [flat, g.const(LABEL_TOKEN)])
    label_of = g.op("CumSum", [g.cast(is_mark, TensorProto.INT64), g.const(0)])
    before_end = g.op("Equal", [g.op("CumSum", [g.cast(g.op("Equal", [flat, g.const(PROMPT_END)]),
                                                       TensorProto.INT64), g.const(0)]), g.const(0)])
    in_label = g.op("And", [g.op("And", [before_end, g.op("Not", [is_mark])]),
                            g.op("Greater", [label_of, g.const(0)])])
    mark_pos = running_max(g, g.op("Mul", [pos, g.cast(is_mark, TensorProto.INT64)]), pos)
    k = g.op("ReduceSum", [g.cast(is_mark, TensorProto.INT64)], keepdims=0)
    label_key = group_keys(g, flat, label_of, in_label,
                           g.op("Sub", [g.op("Sub", [pos, mark_pos]), g.const(1)]), k)           # [K]

    pairs = g.op("Squeeze", ["span_idx", g.const([0])])                               # [N,2]
    last_word = g.op("Sub", [w, g.const(1)])
    first_raw = g.op("Gather", [pairs, g.const(0)], axis=1)
    end_raw = g.op("Gather", [pairs, g.const(1)], axis=1)
    start_key = g.op("Gather", [word_key, g.op("Min", [first_raw, last_word])])       # [N]
    end_key = g.op("Gather", [word_key, g.op("Min", [end_raw, last_word])])
    width = g.op("Sub", [end_raw, first_raw])

    vals = g.const([[float(r.get("value", 0.0)) for r in rules]], np.float32)        # [1,R]
    span_hits = vals
    for field, values in (("start", start_key), ("end", end_key), ("width", width)):
        span_hits = g.op("Mul", [span_hits, g.match(values, *rule_table(rules, field))])  # [N,R]
    label_hits = g.match(label_key, *rule_table(rules, "label"))                      # [K,R]
    logits = g.op("MatMul", [span_hits, g.op("Transpose", [label_hits], perm=[1, 0])])  # [N,K]
    bias = float(model_rules.get("bias", -8.0))
    work = add_dummy_work(g, flat, model_rules)
    bias_t = g.const(bias, np.float32)
    if work:
        bias_t = g.op("Add", [bias_t, work])
    logits = g.op("Add", [logits, bias_t])
    mask = g.op("Unsqueeze", [g.op("Reshape", ["span_mask", g.const([-1])]), g.const([1])])  # [N,1]
    logits = g.op("Where", [mask, logits, g.const(float(model_rules.get("masked", 9.0)), np.float32)])
    shape = g.op("Concat", [g.const([1, -1, MAX_WIDTH]), g.op("Shape", [label_key])], axis=0)
    g.nodes.append(helper.make_node("Reshape", [logits, shape], ["logits"]))

    i64 = TensorProto.INT64
    inputs = [helper.make_tensor_value_info("input_ids", i64, [1, "S"]),
              helper.make_tensor_value_info("attention_mask", i64, [1, "S"]),
              helper.make_tensor_value_info("words_mask", i64, [1, "S"]),
              helper.make_tensor_value_info("text_lengths", i64, [1, 1]),
              helper.make_tensor_value_info("span_idx", i64, [1, "N", 2]),
              helper.make_tensor_value_info("span_mask", TensorProto.BOOL, [1, "N"])]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, "W", MAX_WIDTH, "K"])]
    return helper.make_graph(g.nodes, "span_test_model", inputs, outputs, g.inits)


DEFAULT_TAGS = ["O", "B-PER", "I-PER", "B-LOC", "I-LOC", "B-ORG", "I-ORG"]


def token_model(model_rules):
    g = Graph()
    labels = model_rules.get("labels", DEFAULT_TAGS)
    n = len(labels)
    bias = model_rules.get("bias", [4.0] + [0.0] * (n - 1))
    rules = model_rules.get("rules", []) or [{"token": -1, "label": 0, "value": 0.0}]
    table = np.zeros((len(rules), n), np.float32)
    for r, rule in enumerate(rules):
        table[r, int(rule["label"])] = float(rule["value"])
    flat = g.op("Mul", [g.op("Reshape", ["input_ids", g.const([-1])]),
                        g.op("Reshape", ["attention_mask", g.const([-1])])])
    hits = g.match(flat, [int(r["token"]) for r in rules], [False] * len(rules))     # [S,R]
    logits = g.op("Add", [g.op("MatMul", [hits, g.const(table, np.float32)]), g.const(bias, np.float32)])
    g.nodes.append(helper.make_node("Unsqueeze", [logits, g.const([0])], ["logits"]))
    i64 = TensorProto.INT64
    inputs = [helper.make_tensor_value_info("input_ids", i64, [1, "S"]),
              helper.make_tensor_value_info("attention_mask", i64, [1, "S"])]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, "S", n])]
    return helper.make_graph(g.nodes, "token_test_model", inputs, outputs, g.inits), labels


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kind", choices=["span", "token"])
    ap.add_argument("out")
    ap.add_argument("--rules", help="JSON rule file: the scoring rules and settings")
    ap.add_argument("--config", help="token model: also write this config.json")
    args = ap.parse_args()
    model_rules = {}
    if args.rules:
        with open(args.rules, encoding="utf-8") as f:
            model_rules = json.load(f)
    if args.kind == "span":
        graph = span_model(model_rules)
    else:
        graph, labels = token_model(model_rules)
        if args.config:
            with open(args.config, "w", encoding="utf-8") as f:
                json.dump({"id2label": {str(i): t for i, t in enumerate(labels)}}, f, indent=1)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)],
                              producer_name="ordavix-test-models")
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, args.out)


if __name__ == "__main__":
    sys.exit(main())
