// Unicode: the one place where UTF-8 is decoded and characters classified,
// over utf8proc. Never use <cctype>, std::tolower or locale functions on text.
//
//   for (size_t i = 0; i < s.size();) {
//     Decoded d = DecodeAt(s, i);   // invalid byte: U+FFFD, length 1
//     if (IsLetter(d.cp)) ...
//     i += d.len;
//   }
//
// All functions are pure and thread-safe. Offsets are byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ordavix::unicode {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t cp;      // the code point, or U+FFFD for an invalid byte
  std::size_t len;  // bytes consumed: 1..4; 1 for an invalid byte
  bool valid;       // false when the byte at the offset starts no valid sequence
};

namespace detail {
Decoded DecodeNonAsciiAt(std::string_view s, std::size_t at);
Decoded DecodeNonAsciiBefore(std::string_view s, std::size_t end);
}  // namespace detail

// Decodes the character that starts at byte offset `at` (at < s.size()).
// ASCII is answered inline: the rule scans and the tokenizer call this for
// every character.
inline Decoded DecodeAt(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  if (b < 0x80) return {b, 1, true};
  return detail::DecodeNonAsciiAt(s, at);
}
// Decodes the character that ends exactly at byte offset `end` (end > 0):
// the last character of s[0, end). An invalid byte decodes as U+FFFD of length 1.
inline Decoded DecodeBefore(std::string_view s, std::size_t end) {
  // No multi-byte sequence ends in an ASCII byte.
  const auto b = static_cast<unsigned char>(s[end - 1]);
  if (b < 0x80) return {b, 1, true};
  return detail::DecodeNonAsciiBefore(s, end);
}

// Appends the UTF-8 encoding of cp (U+FFFD for surrogates and values past U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);
// Bytes of the UTF-8 encoding of cp.
std::size_t Utf8Length(char32_t cp);
// True when s is entirely valid UTF-8.
bool IsValidUtf8(std::string_view s);
// s with every invalid byte replaced by U+FFFD.
std::string ToValidUtf8(std::string_view s);

// General categories.
bool IsLetter(char32_t cp);        // L*
bool IsUpper(char32_t cp);         // Lu
bool IsLower(char32_t cp);         // Ll
bool IsDecimalDigit(char32_t cp);  // Nd
bool IsNumber(char32_t cp);        // N* (Nd, Nl, No)
bool IsMark(char32_t cp);          // M*
bool IsPunctuation(char32_t cp);   // P*
bool IsSymbol(char32_t cp);        // S*
bool IsSeparator(char32_t cp);     // Z*
bool IsControl(char32_t cp);       // Cc
// The Unicode White_Space property.
bool IsWhiteSpace(char32_t cp);

// Simple (one-to-one) case mappings.
char32_t SimpleLower(char32_t cp);
char32_t SimpleUpper(char32_t cp);
// Every character simply lower- or upper-cased (lengths may change; invalid
// bytes are copied unchanged).
std::string LowerSimple(std::string_view s);
std::string UpperSimple(std::string_view s);
// s without leading and trailing White_Space characters.
std::string_view TrimWhiteSpace(std::string_view s);

// Byte offset of the end of the extended grapheme cluster that starts at `at`.
std::size_t NextGraphemeBoundary(std::string_view s, std::size_t at);

}  // namespace ordavix::unicode
