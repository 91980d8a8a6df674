// NER2: the optional secondary token-classification model (begin/inside/
// outside tags) that cross-checks the names, places and organisations of the
// main pipeline, and the ensemble that merges its findings in.
//
//   std::shared_ptr<NER2> m = LoadNER2(modelDir + "/ner_hrl");  // throws Error
//   detector->SetNER2(m);
//   NER2Findings f = m->DetectSeen(text);     // entities + the text it classified
//   list = ensembleWithNER2(list, f.Entities, text, "de", &f.Seen);
//
// The folder holds "model.onnx" (inputs "input_ids", "attention_mask";
// output "logits" [1, tokens, labels]), "tokenizer.json" and "config.json"
// whose "id2label" maps the decimal label ids 0..n-1 to tags ("O", "B-PER",
// "I-LOC", ...). Only the types PER, LOC and ORG give entities, labelled
// "person", "location" and "organization", with Source "ner2" and the mean
// probability of their tokens as Score.
//
// Offsets are byte offsets: into the whole text for Detect, into the window
// for detectChunk and decodeTokenClassification.
//
// Thread-safety: Detect may run in several detections at once (the session's
// lock serialises the model runs). Close may be called while they run: it
// waits for an encoding or model run in progress, and later windows of those
// detections find nothing. At detection time every failure of the model
// gives fewer entities, never an error.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/tokenizer.h"
#include "internal/pii/tunables.h"
#include "internal/pii/words.h"

namespace ordavix::pii {

class Session;

// A half-open byte range of the analysed text.
struct ByteRange {
  int64_t Start = 0;
  int64_t End = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The secondary model's findings over a whole text, and the parts of the
// text it actually classified (in text order, touching or white-space
// separated parts joined): text past a window's 512 tokens, and windows
// whose run failed, are not among them.
struct NER2Findings {
  std::vector<Entity> Entities;
  std::vector<ByteRange> Seen;
};

class NER2 {
 public:
  // The most tokens of one window the model classifies.
  static constexpr std::size_t kMaxTokens = 512;

  NER2(std::shared_ptr<Session> session, std::shared_ptr<Tokenizer> tokenizer,
       std::vector<std::string> labels);
  NER2(const NER2&) = delete;
  NER2& operator=(const NER2&) = delete;

  // The model's entities over the whole text, in window order; a name in
  // the overlap of two windows may come twice, with different scores.
  // Nothing after Close. Throws only when the text cannot be cut into windows.
  std::vector<Entity> Detect(std::string_view text) const;
  // Detect, together with the parts of the text the model classified.
  NER2Findings DetectSeen(std::string_view text) const;

  // One window's entities, offsets relative to the window. Any failure
  // (encoding, model run, too few scores) gives none. seenEnd, when given,
  // receives the window bytes [0, *seenEnd) that the model classified (0
  // when it classified nothing).
  std::vector<Entity> detectChunk(std::string_view window, int64_t* seenEnd = nullptr) const;

  // Closes the session and the tokenizer and forgets both; may be called
  // again; never fails.
  void Close();

  const std::vector<std::string>& labels() const { return labels_; }
  const Chunker& chunker() const { return chunker_; }

 private:
  std::pair<std::shared_ptr<Session>, std::shared_ptr<Tokenizer>> parts() const;

  mutable std::mutex mu_;  // guards session_ and tokenizer_ (not their use)
  std::shared_ptr<Session> session_;
  std::shared_ptr<Tokenizer> tokenizer_;
  const std::vector<std::string> labels_;
  const Chunker chunker_{kWindowWords, kWindowOverlap};
};

// Close of a possibly missing model; always succeeds.
inline void Close(NER2* m) {
  if (m) m->Close();
}

// Loads the model of the folder. Throws, in this order of checks:
// "ner2: missing model.onnx: ..." (then tokenizer.json, config.json), the
// errors of readNER2Labels, "ner2 tokenizer: ...", "ner2 session: ..." and
// "ner2 config: id2label has N labels but the model's logits have M" when
// the model file fixes a different label count.
std::shared_ptr<NER2> LoadNER2(const std::string& folder);

// The tags of config.json by label id. Throws "ner2 config: ..." (reading),
// "ner2 config parse: ...", "ner2 config: empty id2label", "ner2 config:
// bad label id \"<key>\"" (a key that is not plain decimal digits) or
// "ner2 config: non-contiguous label ids" (ids not exactly 0..n-1).
std::vector<std::string> readNER2Labels(const std::string& path);

// Tokens and their scores (token-major, labels.size() per token) to
// entities, in token order; offsets are those of the tokens.
std::vector<Entity> decodeTokenClassification(std::string_view window, const std::vector<ClassToken>& tokens,
                                              const std::vector<float>& scores,
                                              const std::vector<std::string>& labels);

struct BIOTag {
  std::string_view Prefix;  // "B", "I", ... or empty
  std::string_view Type;    // "PER", "LOC", ... or empty for "O"
};
// "O" and "" give an empty prefix and type; a tag without a hyphen is a type
// without prefix; otherwise the parts before and after the first hyphen.
BIOTag splitBIO(std::string_view tag);

// The index of the largest score (the first of equals) and its softmax
// probability, computed in double precision (0 when the sum is 0; index 0
// and probability 0 for no scores).
std::pair<std::size_t, double> argmaxSoftmax(std::span<const float> scores);

// The main list with its weak (0 < Score < 0.75), source-less person, place
// and organisation findings dropped unless a secondary entity of the same
// kind overlaps them (or, for an organisation, its text has an organisation
// signal), followed by the secondary model's confident (Score >= 0.9)
// findings that overlap nothing of the list, after the false-positive
// filter. The caller sorts by Start. With `seen`, only entities that lie
// wholly within the seen parts can be dropped; without it the whole text
// counts as seen.
std::vector<Entity> ensembleWithNER2(const std::vector<Entity>& entities,
                                     const std::vector<Entity>& secondary, std::string_view text,
                                     std::string_view lang, const std::vector<ByteRange>* seen = nullptr);

}  // namespace ordavix::pii
