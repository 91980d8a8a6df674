/*
 * Offers a lower-casing that leaves byte offsets usable, tests for word characters on either side
 * of an offset, and a default cache directory. The word tests decode one character next to the
 * given byte offset and treat an invalid byte as no word character.
 */
#include "internal/base/error.h"
#include "internal/base/files.h"
#include "internal/base/unicode.h"
#include "internal/pii/entity.h"

namespace ordavix::pii {

namespace u = ordavix::unicode;

std::string lowerPreservingLength(std::string_view text) {
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {  // fast path: ASCII
      if (b >= 'A' && b <= 'Z') {
        if (!changed) {
          out.reserve(text.size());
          out.assign(text.substr(0, i));
          changed = true;
        }
        out.push_back(static_cast<char>(b + 32));
      } else if (changed) {
        out.push_back(static_cast<char>(b));
      }
      ++i;
      continue;
    }
    u::Decoded d = u::DecodeAt(text, i);
    char32_t lower = d.valid ? u::SimpleLower(d.cp) : d.cp;
    // A mapping is used only when it takes as many bytes as the original, so offsets found in the
    // result also hold in the input. The Kelvin sign, three bytes, stays because its lower case
    // "k" has one.
    if (d.valid && lower != d.cp && u::Utf8Length(lower) == d.len) {
      if (!changed) {
        out.reserve(text.size());
        out.assign(text.substr(0, i));
        changed = true;
      }
      u::AppendUtf8(out, lower);
    } else if (changed) {
      out.append(text.substr(i, d.len));
    }
    i += d.len;
  }
  return changed ? out : std::string(text);
}

bool isWordRune(char32_t cp) { return cp == U'_' || u::IsLetter(cp) || u::IsDecimalDigit(cp); }

bool wordCharBefore(std::string_view text, std::size_t index) {
  if (index == 0 || index > text.size()) return false;
  u::Decoded d = u::DecodeBefore(text, index);
  return d.valid && isWordRune(d.cp);
}

bool wordEndsAt(std::string_view text, std::size_t index) {
  if (!wordCharAt(text, index)) return true;
  // A single trailing s still counts as the end: in "IBANs" index 4 gives true, in "IBANsx" false.
  // Reading text[index] is in range because wordCharAt has just succeeded there.
  return (text[index] == 's' || text[index] == 'S') && !wordCharAt(text, index + 1);
}

bool wordCharAt(std::string_view text, std::size_t index) {
  if (index >= text.size()) return false;
  u::Decoded d = u::DecodeAt(text, index);
  return d.valid && isWordRune(d.cp);
}

std::string defaultCacheDir() {
  try {
    return homeDir() + "/.cache/ordavix";
  } catch (const Error&) {
    return ".cache/ordavix";
  }
}

}  // namespace ordavix::pii
