/*
 * Narrows a word from both ends one code point at a time, then lower-cases what is left and
 * rewrites its curly single quotes in place.
 */
#include "internal/pii/rules/normalise_word.h"

#include "internal/base/unicode.h"
#include "internal/pii/rules/text_scan.h"

namespace ordavix::pii {

bool isNormaliseTrimChar(char32_t cp) {
  switch (cp) {
    case U'.':
    case U',':
    case U';':
    case U':':
    case U'!':
    case U'?':
    case U'"':
    case U'\'':
    case U'(':
    case U')':
    case U'[':
    case U']':
    case U'{':
    case U'}':
    case U'\u2013':
    case U'\u2014':
    case U'-':
    case U'/':
    case U'\\':
    case U'\u2018':
    case U'\u2019':
    case U'\u201C':
    case U'\u201D':
      return true;
    default:
      return false;
  }
}

std::string normaliseWord(std::string_view word) {
  std::size_t begin = 0, end = word.size();
  while (begin < end) {
    unicode::Decoded d = unicode::DecodeAt(word, begin);
    // An undecodable byte ends the trimming, so it stays in the word instead of being skipped.
    if (!d.valid || !isNormaliseTrimChar(d.cp)) break;
    begin += d.len;
  }
  while (end > begin) {
    unicode::Decoded d = unicode::DecodeBefore(word, end);
    if (!d.valid || !isNormaliseTrimChar(d.cp)) break;
    end -= d.len;
  }
  std::string out = lowerText(word.substr(begin, end - begin));
  // U+2018 and U+2019 (E2 80 98 / E2 80 99) become the ASCII apostrophe.
  if (out.find('\xE2') == std::string::npos) return out;
  std::size_t w = 0;
  for (std::size_t r = 0; r < out.size();) {
    if (out.compare(r, 3, "\xE2\x80\x98") == 0 || out.compare(r, 3, "\xE2\x80\x99") == 0) {
      out[w++] = '\'';
      r += 3;
    } else {
      out[w++] = out[r++];
    }
  }
  out.resize(w);
  return out;
}

}  // namespace ordavix::pii
