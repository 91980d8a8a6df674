/*
 * Cuts a text into windows of a limited number of words, each with its byte range in that text.
 * The words are located first, and the window loop then works on word indexes, turning them back
 * into byte offsets only when it stores a window. A window may end early at a line break, and the
 * next one normally repeats its last words as overlap. Text without words gives no windows.
 */
#include <cstdio>

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "internal/pii/words.h"

namespace ordavix::pii {

namespace u = ordavix::unicode;

namespace {
struct Span {
  std::size_t start, end;
};

// Half-open byte ranges of the runs between white space, in text order; punctuation stays attached
// to its word.
std::vector<Span> windowWords(std::string_view text) {
  std::vector<Span> words;
  std::size_t i = 0, start = 0;
  bool inWord = false;
  while (i < text.size()) {
    u::Decoded d = u::DecodeAt(text, i);
    bool space = d.valid && isWhitespace(d.cp);  // an invalid byte is not white space
    if (space && inWord) {
      words.push_back({start, i});
      inWord = false;
    }
    if (!space && !inWord) {
      start = i;
      inWord = true;
    }
    i += d.len;
  }
  if (inWord) words.push_back({start, text.size()});
  return words;
}
}  // namespace

std::vector<TextChunk> Chunker::ChunkText(std::string_view text) const {
  if (MaxWords < 0) {
    throw Error("chunker: max_words (" + std::to_string(MaxWords) + ") must not be negative", kUsage);
  }
  int maxWords = MaxWords == 0 ? 400 : MaxWords;
  int overlap = Overlap;
  // Zero selects a default: 50 words, or a quarter of a window of 50 words or fewer, so 40 gives
  // 10. A negative overlap passes the check below and means none.
  if (overlap == 0) overlap = maxWords > 50 ? 50 : maxWords / 4;
  if (overlap > 0 && overlap >= maxWords) {
    char msg[128];
    std::snprintf(msg, sizeof msg, "chunker: overlap (%d) must be less than max_words (%d)", overlap,
                  maxWords);
    throw Error(msg);
  }

  std::vector<Span> words = windowWords(text);
  std::vector<TextChunk> chunks;
  const std::size_t w = words.size();
  std::size_t start = 0;
  while (start < w) {
    std::size_t end = std::min(start + static_cast<std::size_t>(maxWords), w);
    // Only the last three tenths of the window size are searched for a line break: with 400 words
    // from 0, cuts 280 to 399. Signed, because a short text goes below zero (10 - 120), and then
    // the limit is start + 1, which leaves at least one word in the window.
    long lowestSigned = static_cast<long>(end) - (static_cast<long>(maxWords) * 3) / 10;
    std::size_t lowest =
        lowestSigned < static_cast<long>(start + 1) ? start + 1 : static_cast<std::size_t>(lowestSigned);
    std::size_t cut = end;
    // Prefer a cut at a line break in one of the gaps before the last words.
    for (std::size_t g = end - 1; g >= lowest && g > 0; --g) {
      std::string_view gap = text.substr(words[g - 1].end, words[g].start - words[g - 1].end);
      if (gap.find('\n') != std::string_view::npos) {
        cut = g;
        break;
      }
    }
    std::size_t b = words[start].start, e = words[cut - 1].end;
    chunks.push_back({std::string(text.substr(b, e - b)), static_cast<int64_t>(b), static_cast<int64_t>(e)});
    if (cut >= w) break;
    // Steps back only when that still lands after the old start, otherwise the loop would not
    // advance. With overlap 50 and start 0, a cut at 400 continues at 350, but a cut at 40
    // continues at 40 without overlap.
    if (overlap > 0 && cut > start + static_cast<std::size_t>(overlap)) {
      start = cut - static_cast<std::size_t>(overlap);
    } else {
      start = cut;
    }
  }
  return chunks;
}

}  // namespace ordavix::pii
