/*
 * Builds the model's input for one window: a start token, the labels each behind a marker, a
 * prompt end, the window's words and an end token. encodeBatchIfFits does the work and returns
 * nothing when the sequence is too long, which encodeBatch turns into an error. Token ids come
 * from the memo when one is passed, else straight from the tokenizer. The span lists are filled
 * only once the sequence is known to fit.
 */
#include "internal/pii/engine_errors.h"
#include "internal/pii/span_model.h"
#include "internal/pii/tokenizer.h"

namespace ordavix::pii {
namespace {

// Appends one token and its words-mask value; false once the sequence has
// grown past the model's limit (the caller stops encoding there).
bool push(modelInputs& in, int64_t id, int64_t wordNo) {
  // The token is appended before the test, so the 513th still goes in and yields false; the
  // callers' && then stops further pushes.
  in.inputIDs.push_back(id);
  in.wordsMask.push_back(wordNo);
  return static_cast<int64_t>(in.inputIDs.size()) <= kModelMaxTokens;
}

// A text of many distinct words would otherwise grow the memo without end.
constexpr std::size_t kMaxMemoTexts = 200000;

}  // namespace

void TokenIDMemo::use(std::shared_ptr<const Tokenizer> tok) {
  // ids() does not compare its tokenizer with the held one, so a change of tokenizer has to pass
  // through here first, or old ids would be returned.
  if (tok == tok_) return;
  ids_.clear();
  tok_ = std::move(tok);
}

const std::vector<uint32_t>& TokenIDMemo::ids(const Tokenizer& tok, std::string_view text) {
  auto it = ids_.find(text);
  if (it != ids_.end()) return it->second;
  // Dropping everything ends the life of references handed out earlier, which is why one holds
  // only until the next call.
  if (ids_.size() >= kMaxMemoTexts) ids_.clear();
  return ids_.emplace(std::string(text), tok.EncodeNoSpecials(text)).first->second;
}

modelInputs encodeBatch(const Tokenizer* tok, std::string_view window, const std::vector<std::string>& labels,
                        int64_t maxWidth, TokenIDMemo* memo) {
  std::optional<modelInputs> in = encodeBatchIfFits(tok, window, labels, maxWidth, memo);
  if (!in) throw inputTooLongError();
  return std::move(*in);
}

std::optional<modelInputs> encodeBatchIfFits(const Tokenizer* tok, std::string_view window,
                                             const std::vector<std::string>& labels, int64_t maxWidth,
                                             TokenIDMemo* memo) {
  if (!tok) throw tokenizerNotLoadedError();
  std::vector<uint32_t> fresh;
  // The result refers to a memo entry or to fresh, and the next call may overwrite either, so each
  // loop below finishes with one text's ids before asking for another's.
  const auto idsOf = [&](std::string_view text) -> const std::vector<uint32_t>& {
    if (memo) return memo->ids(*tok, text);
    fresh = tok->EncodeNoSpecials(text);
    return fresh;
  };
  modelInputs in;
  in.words = SplitWords(window);
  in.W = static_cast<int64_t>(in.words.size());
  in.maxWidth = maxWidth;
  in.K = static_cast<int64_t>(labels.size());
  in.inputIDs.reserve(static_cast<std::size_t>(4 * in.W + 16));
  in.wordsMask.reserve(in.inputIDs.capacity());

  bool fits = push(in, kSequenceStartToken, 0);
  for (const std::string& label : labels) {
    fits = fits && push(in, kLabelToken, 0);
    for (uint32_t id : idsOf(label)) fits = fits && push(in, id, 0);
  }
  fits = fits && push(in, kPromptEndToken, 0);
  for (int64_t j = 0; j < in.W && fits; ++j) {
    // A word without tokens adds nothing but still takes its number.
    int64_t wordNo = j + 1;
    for (uint32_t id : idsOf(in.words[static_cast<std::size_t>(j)].Text)) {
      fits = fits && push(in, id, wordNo);
      // Only a word's first token carries its number: three tokens of the second word get 2, 0, 0.
      wordNo = 0;
    }
  }
  fits = fits && push(in, kSequenceEndToken, 0);
  if (!fits) return std::nullopt;

  in.seqLen = static_cast<int64_t>(in.inputIDs.size());
  in.attentionMask.assign(in.inputIDs.size(), 1);
  in.textLengths = {in.W};
  in.spanIdx.reserve(static_cast<std::size_t>(in.W * maxWidth * 2));
  in.spanMask.reserve(static_cast<std::size_t>(in.W * maxWidth));
  for (int64_t k = 0; k < in.W; ++k) {
    // Every start word gets maxWidth pairs, even past the last word, so that the position of a
    // span follows from start and width alone. With W = 3 and maxWidth = 2 the last pair is (2,
    // 3), masked with 0.
    for (int64_t a = 0; a < maxWidth; ++a) {
      in.spanIdx.push_back(k);
      in.spanIdx.push_back(k + a);
      in.spanMask.push_back(k + a < in.W ? 1 : 0);
    }
  }
  return in;
}

}  // namespace ordavix::pii
