// trimCharsIf: a text without a set of characters at both ends, the trim
// the rule detectors apply to single words before looking them up.
//
//   trimCharsIf("(Rossi),", isExpandTrimChar)   // "Rossi"
//
// The view points into the argument, which must outlive it. An invalid byte
// decodes as U+FFFD. Pure; thread-safe.
#pragma once

#include <string_view>

#include "internal/base/unicode.h"

namespace ordavix::pii {

// s without the leading and trailing characters for which trim(cp) holds.
template <class Trim>
std::string_view trimCharsIf(std::string_view s, Trim trim) {
  std::size_t begin = 0, end = s.size();
  while (begin < end) {
    unicode::Decoded d = unicode::DecodeAt(s, begin);
    if (!trim(d.cp)) break;
    begin += d.len;
  }
  while (end > begin) {
    unicode::Decoded d = unicode::DecodeBefore(s, end);
    if (!trim(d.cp)) break;
    end -= d.len;
  }
  return s.substr(begin, end - begin);
}

}  // namespace ordavix::pii
