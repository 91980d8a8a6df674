/*
 * Turns bytes into code points through utf8proc and back, and builds the checks, case mapping,
 * trimming and grapheme search on that. The scans move by the decoded length, which is at least 1
 * even for a bad byte, so malformed text cannot stall them. Each caller decides what a bad byte
 * means: it is replaced, copied, or ends the scan. Nothing is kept between calls.
 */
#include "internal/base/unicode.h"

#include <utf8proc.h>

namespace ordavix::unicode {

namespace {
utf8proc_category_t Category(char32_t cp) { return utf8proc_category(static_cast<utf8proc_int32_t>(cp)); }
}  // namespace

namespace detail {

Decoded DecodeNonAsciiAt(std::string_view s, std::size_t at) {
  utf8proc_int32_t cp = -1;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data() + at);
  utf8proc_ssize_t n = utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(s.size() - at), &cp);
  // utf8proc_iterate returns a negative value for a malformed or cut-off sequence. Consuming one
  // byte lets the caller try again at the very next one.
  if (n <= 0 || cp < 0) return {kReplacement, 1, false};
  return {static_cast<char32_t>(cp), static_cast<std::size_t>(n), true};
}

Decoded DecodeNonAsciiBefore(std::string_view s, std::size_t end) {
  // A valid sequence is at most 4 bytes: try the longest start first that
  // decodes to exactly the bytes up to `end`.
  std::size_t lo = end >= 4 ? end - 4 : 0;
  // For "aé" with end 3, start 0 decodes "a" and stops at 1, so it is passed over; start 1 decodes
  // two bytes, reaches 3 and is returned.
  for (std::size_t start = lo; start < end; ++start) {
    auto b = static_cast<unsigned char>(s[start]);
    if ((b & 0xC0) == 0x80) continue;  // continuation byte cannot start a character
    // The view is cut at end so that a sequence running past it counts as invalid.
    Decoded d = DecodeAt(s.substr(0, end), start);
    if (d.valid && start + d.len == end) return d;
  }
  return {kReplacement, 1, false};
}

}  // namespace detail

void AppendUtf8(std::string& out, char32_t cp) {
  // This must come before encoding: utf8proc_encode_char does not check validity, and a surrogate
  // would come out as ill-formed UTF-8.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

std::size_t Utf8Length(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    Decoded d = DecodeAt(s, i);
    if (!d.valid) return false;
    i += d.len;
  }
  return true;
}

std::string ToValidUtf8(std::string_view s) {
  std::string out;
  // Only a starting size: each invalid byte grows to the three bytes of U+FFFD, so "a" followed by
  // 0xFF goes from 2 bytes to 4.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    Decoded d = DecodeAt(s, i);
    if (d.valid)
      out.append(s.substr(i, d.len));
    else
      AppendUtf8(out, kReplacement);
    i += d.len;
  }
  return out;
}

bool IsLetter(char32_t cp) {
  switch (Category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}
bool IsUpper(char32_t cp) { return Category(cp) == UTF8PROC_CATEGORY_LU; }
bool IsLower(char32_t cp) { return Category(cp) == UTF8PROC_CATEGORY_LL; }
bool IsDecimalDigit(char32_t cp) { return Category(cp) == UTF8PROC_CATEGORY_ND; }
bool IsNumber(char32_t cp) {
  auto c = Category(cp);
  return c == UTF8PROC_CATEGORY_ND || c == UTF8PROC_CATEGORY_NL || c == UTF8PROC_CATEGORY_NO;
}
bool IsMark(char32_t cp) {
  auto c = Category(cp);
  return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC || c == UTF8PROC_CATEGORY_ME;
}
bool IsPunctuation(char32_t cp) {
  auto c = Category(cp);
  // The range test relies on utf8proc numbering the seven punctuation categories consecutively,
  // from PC to PO; IsSymbol relies on the same for SM to SO.
  return c >= UTF8PROC_CATEGORY_PC && c <= UTF8PROC_CATEGORY_PO;
}
bool IsSymbol(char32_t cp) {
  auto c = Category(cp);
  return c >= UTF8PROC_CATEGORY_SM && c <= UTF8PROC_CATEGORY_SO;
}
bool IsSeparator(char32_t cp) {
  auto c = Category(cp);
  return c == UTF8PROC_CATEGORY_ZS || c == UTF8PROC_CATEGORY_ZL || c == UTF8PROC_CATEGORY_ZP;
}
bool IsControl(char32_t cp) { return Category(cp) == UTF8PROC_CATEGORY_CC; }

// Wider than IsSeparator: tab and line feed are control characters by category, yet count as white
// space here.
bool IsWhiteSpace(char32_t cp) {
  // The White_Space property (PropList.txt); utf8proc has no accessor for it.
  if (cp >= 0x09 && cp <= 0x0D) return true;
  switch (cp) {
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // U+200B, the zero-width space, lies just outside and is not white space.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

char32_t SimpleLower(char32_t cp) {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp)));
}
char32_t SimpleUpper(char32_t cp) {
  // utf8proc maps U+00DF to U+1E9E, which UnicodeData.txt does not: sharp s
  // has no simple upper-case form.
  if (cp == 0xDF) return cp;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
}

namespace {
// Valid characters are re-encoded after mapping, so byte offsets into s may not fit the result:
// the Kelvin sign U+212A takes three bytes and lowers to a one-byte "k".
template <typename Map>
std::string MapSimple(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    Decoded d = DecodeAt(s, i);
    if (d.valid)
      AppendUtf8(out, map(d.cp));
    else
      out.push_back(s[i]);
    i += d.len;
  }
  return out;
}
}  // namespace

std::string LowerSimple(std::string_view s) { return MapSimple(s, SimpleLower); }
std::string UpperSimple(std::string_view s) { return MapSimple(s, SimpleUpper); }

std::string_view TrimWhiteSpace(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e) {
    Decoded d = DecodeAt(s, b);
    if (!d.valid || !IsWhiteSpace(d.cp)) break;
    b += d.len;
  }
  // Running second and stopping at b means that text of white space alone ends as an empty view,
  // and DecodeBefore is not called with end 0.
  while (e > b) {
    Decoded d = DecodeBefore(s, e);
    if (!d.valid || !IsWhiteSpace(d.cp)) break;
    e -= d.len;
  }
  return s.substr(b, e - b);
}

std::size_t NextGraphemeBoundary(std::string_view s, std::size_t at) {
  if (at >= s.size()) return s.size();
  Decoded first = DecodeAt(s, at);
  std::size_t pos = at + first.len;
  if (!first.valid) return pos;
  // The state carries context across pairs, such as whether a regional indicator is already
  // paired. Four of them from offset 0, 4 bytes each, give 8: the first two form one cluster. It
  // starts fresh here, so at should be a cluster boundary.
  utf8proc_int32_t state = 0;
  auto prev = static_cast<utf8proc_int32_t>(first.cp);
  while (pos < s.size()) {
    Decoded d = DecodeAt(s, pos);
    // An invalid byte does not join the cluster before it; the next call returns it alone.
    if (!d.valid) break;
    auto cp = static_cast<utf8proc_int32_t>(d.cp);
    if (utf8proc_grapheme_break_stateful(prev, cp, &state)) break;
    prev = cp;
    pos += d.len;
  }
  return pos;
}

}  // namespace ordavix::unicode
