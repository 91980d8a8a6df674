/*
 * Walks the input one decoded character at a time and builds the quoted form, copying ordinary
 * characters as they stand and replacing the rest with escapes.
 */
#include "internal/docs/quote.h"

#include "internal/base/unicode.h"

namespace ordavix::docs {

namespace {

// Two digits are written whatever the value, high nibble first: 0x07 gives \x07.
void appendHexByte(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out = "\"";
  out.reserve(s.size() + 2);
  for (std::size_t i = 0; i < s.size();) {
    auto d = unicode::DecodeAt(s, i);
    if (!d.valid) {
      appendHexByte(out, static_cast<unsigned char>(s[i]));
      // Stepping a single byte lets decoding restart right after the bad one, so a valid character
      // following it is kept.
      i += 1;
      continue;
    }
    switch (d.cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (d.cp < 0x20 || d.cp == 0x7F) {
          appendHexByte(out, static_cast<unsigned char>(d.cp));
        } else {
          out.append(s.substr(i, d.len));
        }
    }
    i += d.len;
  }
  out += '"';
  return out;
}

}  // namespace ordavix::docs
