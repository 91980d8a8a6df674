// Word splitting for the span model and word windows for both models.
//
// A window word (ChunkText) is a run of non-white-space characters; a
// span-model word (SplitWords) is a run of letters, numbers, underscores and
// ASCII apostrophes, or any other single non-space character. Both report
// byte offsets into the text they were given and never change it.
//
//   Chunker c{140, 15};
//   for (const TextChunk& w : c.ChunkText(text)) { ... w.StartChar ... }
//
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::pii {

// The span-model word pattern. Splitting is done by hand (SplitWords) so that
// every invalid UTF-8 byte is a word of its own, which RE2 cannot express; on
// valid text the result is the same as this pattern's successive matches.
inline constexpr std::string_view wordSplitPattern = R"([\p{L}\p{N}_']+|[^\p{L}\p{N}\s\p{Z}_])";

struct Word {
  std::string Text;
  int64_t StartByte = 0;  // half-open byte offsets into the split text
  int64_t EndByte = 0;
};

struct TextChunk {
  std::string Text;       // the window: first byte of its first word to last byte of its last word
  int64_t StartChar = 0;  // byte offset (despite the name) of the window's first byte
  int64_t EndChar = 0;    // byte offset one past its last byte
};

struct Chunker {
  int MaxWords = 0;  // 0 means 400; negative is refused
  int Overlap = 0;   // 0 means 50 (or MaxWords/4 when MaxWords <= 50); negative means none

  // The windows in text order. Throws Error when the overlap is not below the
  // maximum ("chunker: overlap (<n>) must be less than max_words (<n>)") or when
  // MaxWords is negative.
  std::vector<TextChunk> ChunkText(std::string_view text) const;
};

// Unicode white space plus every Z separator (U+200B and U+FEFF are not).
bool isWhitespace(char32_t cp);

std::vector<Word> SplitWords(std::string_view text);

}  // namespace ordavix::pii
