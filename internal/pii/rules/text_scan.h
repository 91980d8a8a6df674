// Fast paths for the rule code's character tests: ASCII is answered inline,
// everything else goes to internal/base/unicode.h with the same answer. The
// filter runs these tests many times per entity.
//
//   for (std::size_t i = 0; i < s.size();) {
//     unicode::Decoded d = unicode::DecodeAt(s, i);
//     if (isUpperChar(d.cp)) ...
//     i += d.len;
//   }
//
// Byte offsets. Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/unicode.h"

namespace ordavix::pii {

inline bool isUpperChar(char32_t c) { return c < 0x80 ? (c >= 'A' && c <= 'Z') : unicode::IsUpper(c); }
inline bool isLowerChar(char32_t c) { return c < 0x80 ? (c >= 'a' && c <= 'z') : unicode::IsLower(c); }
inline bool isLetterChar(char32_t c) {
  return c < 0x80 ? ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) : unicode::IsLetter(c);
}
inline bool isDigitChar(char32_t c) { return c < 0x80 ? (c >= '0' && c <= '9') : unicode::IsDecimalDigit(c); }
inline bool isSpaceChar(char32_t c) {
  return c < 0x80 ? (c == ' ' || (c >= 0x09 && c <= 0x0D)) : unicode::IsWhiteSpace(c);
}

// Simple Unicode lower case (unicode::LowerSimple), with ASCII text lowered in place.
inline std::string lowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return unicode::LowerSimple(s);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace ordavix::pii
