#include "internal/pii/rules/normalise_word.h"

#include "internal/base/unicode.h"

namespace ordavix::pii {

bool isNormaliseTrimChar(char32_t cp) {
  switch (cp) {
    case U'.': case U',': case U';': case U':': case U'!': case U'?': case U'"': case U'\'':
    case U'(': case U')': case U'[': case U']': case U'{': case U'}':
    case U'\u2013': case U'\u2014': case U'-': case U'/': case U'\\':
    case U'\u2018': case U'\u2019': case U'\u201C': case U'\u201D':
      return true;
    default:
      return false;
  }
}

std::string normaliseWord(std::string_view word) {
  std::size_t begin = 0, end = word.size();
  while (begin < end) {
    unicode::Decoded d = unicode::DecodeAt(word, begin);
    if (!d.valid || !isNormaliseTrimChar(d.cp)) break;
    begin += d.len;
  }
  while (end > begin) {
    unicode::Decoded d = unicode::DecodeBefore(word, end);
    if (!d.valid || !isNormaliseTrimChar(d.cp)) break;
    end -= d.len;
  }
  std::string lowered = unicode::LowerSimple(word.substr(begin, end - begin));
  std::string out;
  out.reserve(lowered.size());
  for (std::size_t i = 0; i < lowered.size();) {
    unicode::Decoded d = unicode::DecodeAt(lowered, i);
    if (d.valid && (d.cp == U'\u2018' || d.cp == U'\u2019')) {
      out.push_back('\'');
    } else {
      out.append(lowered, i, d.len);
    }
    i += d.len;
  }
  return out;
}

}  // namespace ordavix::pii
