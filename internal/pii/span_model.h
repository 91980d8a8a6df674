// The span model's encoder, decoder and window merge.
//
// encodeBatch turns one window of text and the label prompt into the six
// input tensors; decodeLogits turns the model's scores back into entities
// with byte offsets relative to the window text; MergeEntities joins the
// entities of all windows of a text into one list without overlaps, the
// highest score winning.
//
//   modelInputs in = encodeBatch(tok, window, labels, 12);
//   std::vector<float> scores = session.Infer(in);
//   std::vector<Entity> found = decodeLogits(scores, in, window, labels);
//   std::vector<Entity> merged = MergeEntities(perWindow, windowStarts);
//
// Pure functions apart from the tokenizer they are given; thread-safe as long
// as the tokenizer is not closed during encodeBatch.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/model_inputs.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {

class Tokenizer;

// Fixed token ids of the span model's vocabulary.
inline constexpr int64_t kSequenceStartToken = 1;
inline constexpr int64_t kSequenceEndToken = 2;
inline constexpr int64_t kLabelToken = 250103;      // precedes each label of the prompt
inline constexpr int64_t kPromptEndToken = 250104;  // ends the prompt
inline constexpr int64_t kModelMaxTokens = 512;     // the longest sequence the model takes

// The token ids of the texts a run's encodings have asked for, so that a
// word, a label or the halves of a window too long for the model are encoded
// only once (a word's ids do not depend on where it stands). The memo holds
// the tokenizer it was filled with and starts afresh for another one.
class TokenIDMemo {
 public:
  // Binds the memo to the tokenizer of the next encodings.
  void use(std::shared_ptr<const Tokenizer> tok);
  // The ids of `text`; the reference holds until the next call.
  const std::vector<uint32_t>& ids(const Tokenizer& tok, std::string_view text);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::shared_ptr<const Tokenizer> tok_;
  std::unordered_map<std::string, std::vector<uint32_t>, Hash, std::equal_to<>> ids_;
};

// Throws "pii: tokenizer not loaded" (kTokenizerNotLoaded) without a
// tokenizer and "pii: encoded input exceeds model max length"
// (kInputTooLong) for a sequence over 512 tokens. With a memo, the ids of
// texts encoded before come from it.
modelInputs encodeBatch(const Tokenizer* tok, std::string_view window, const std::vector<std::string>& labels,
                        int64_t maxWidth, TokenIDMemo* memo = nullptr);
// The same without the error for a sequence too long: nothing then (a
// detection run halves such windows, so that is no failure).
std::optional<modelInputs> encodeBatchIfFits(const Tokenizer* tok, std::string_view window,
                                             const std::vector<std::string>& labels, int64_t maxWidth,
                                             TokenIDMemo* memo = nullptr);

// Every span (start word, width, label) whose rounded sigmoid score is at
// least 0.3, in that visiting order, overlaps and repeats included. Throws
// "decode: logits length ..." or "decode: labels length ..." on a size
// mismatch.
std::vector<Entity> decodeLogits(const std::vector<float>& scores, const modelInputs& in,
                                 std::string_view window, const std::vector<std::string>& labels);

// The sigmoid of a logit, rounded to two decimals (halves away from zero).
double spanScore(float logit);

// Shifts each window's entities by its start offset, keeps the highest score
// of each overlapping group (earlier window, then decoder order, on ties)
// and returns them by Start. Only Label, Text, Start, End and Score are
// kept. Throws "merge: chunkResults length (<n>) != chunkOffsets length (<n>)".
std::vector<Entity> MergeEntities(const std::vector<std::vector<Entity>>& chunkResults,
                                  const std::vector<int64_t>& chunkOffsets);

// MergeEntities over a run's windows as they come, each call giving what
// MergeEntities gives for the windows so far. The highest score wins only
// among entities that overlap one another, so entities that end before a
// point no entity crosses, and before every later window, are merged once and
// kept; only the rest is merged again. Falls back to the whole merge for
// windows other than those it was made for and for empty or inverted spans.
class WindowMerge {
 public:
  // `windowStarts`: the start of every window of the run, in order.
  explicit WindowMerge(std::vector<int64_t> windowStarts) : windowStarts_(std::move(windowStarts)) {}

  // The windows so far, a prefix of the run's windows with their starts.
  std::vector<Entity> update(const std::vector<std::vector<Entity>>& chunkResults,
                             const std::vector<int64_t>& chunkOffsets);

 private:
  bool takeNewWindows(const std::vector<std::vector<Entity>>& chunkResults,
                      const std::vector<int64_t>& chunkOffsets);
  void freezeBefore(int64_t limit, std::vector<Entity>& merged);

  std::vector<int64_t> windowStarts_;
  std::size_t windowsTaken_ = 0;
  bool wholeMerge_ = false;      // set for good once the shortcut cannot be used
  std::vector<Entity> frozen_;   // merged and final, by start
  std::vector<Entity> pending_;  // window entities after the cut, shifted, in window order
};

}  // namespace ordavix::pii
