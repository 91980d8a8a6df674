// modelInputs: one window encoded for the span model, the six input tensors'
// data and their dimensions. Built by encodeBatch (span_model.h), read by the
// session's Infer (onnx_session.h) and by decodeLogits.
//
// The lists are the tensors' own storage: Infer binds them without copying,
// so they must stay unchanged while a run uses them.
#pragma once

#include <cstdint>
#include <vector>

#include "internal/pii/words.h"

namespace ordavix::pii {

struct modelInputs {
  std::vector<int64_t> inputIDs;       // the token sequence, seqLen ids
  std::vector<int64_t> attentionMask;  // 1 per token
  std::vector<int64_t> wordsMask;      // per token: 1-based word number of a word's first token, else 0
  std::vector<int64_t> textLengths;    // one element: W
  std::vector<int64_t> spanIdx;        // W * maxWidth pairs (start word, end word), flattened
  std::vector<uint8_t> spanMask;       // W * maxWidth bool bytes (0 or 1): the pair's end word exists
  int64_t seqLen = 0;
  int64_t W = 0;
  int64_t maxWidth = 0;
  int64_t K = 0;
  std::vector<Word> words;  // the window's words, byte offsets into the window text
};

}  // namespace ordavix::pii
