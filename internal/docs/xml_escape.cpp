/*
 * Builds the escaped text in one pass: bytes 0x20 to 0x7F are escaped or copied singly, while
 * control characters and multi-byte sequences are decoded first and then replaced, dropped or
 * copied whole.
 */
#include "internal/docs/xml_escape.h"

#include "internal/base/unicode.h"

namespace ordavix::docs {

namespace {

// The Char production of XML 1.0, for valid code points.
bool allowedInXML(char32_t cp) {
  if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
  // Surrogates are not tested, since cp must already be a valid code point.
  return cp != 0xFFFE && cp != 0xFFFF;
}

}  // namespace

std::string escapeXMLText(std::string_view text, XMLTextRepairs* repairs) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x80) {  // printable ASCII: the common case
      switch (b) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        default:
          out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    unicode::Decoded d = unicode::DecodeAt(text, i);
    if (!d.valid) {
      unicode::AppendUtf8(out, unicode::kReplacement);
      if (repairs) ++repairs->InvalidBytes;
    } else if (!allowedInXML(d.cp)) {
      // Nothing is written for the character, yet i still moves past it below.
      if (repairs) ++repairs->DroppedCharacters;
    } else {
      out.append(text.substr(i, d.len));
    }
    i += d.len;
  }
  return out;
}

}  // namespace ordavix::docs
