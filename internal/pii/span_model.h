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

// The token ids of the texts one window's encodings have asked for, so that
// encoding the halves of a window that was too long encodes no word again (a
// word's ids do not depend on where it stands). One tokenizer per memo.
class TokenIDMemo {
 public:
  const std::vector<uint32_t>& ids(const Tokenizer& tok, std::string_view text);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<uint32_t>, Hash, std::equal_to<>> ids_;
};

// Throws "pii: tokenizer not loaded" (kTokenizerNotLoaded) without a
// tokenizer and "pii: encoded input exceeds model max length"
// (kInputTooLong) for a sequence over 512 tokens. With a memo, the ids of
// texts encoded before come from it.
modelInputs encodeBatch(const Tokenizer* tok, std::string_view window, const std::vector<std::string>& labels,
                        int64_t maxWidth, TokenIDMemo* memo = nullptr);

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

}  // namespace ordavix::pii
