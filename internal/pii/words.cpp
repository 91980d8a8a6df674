#include "internal/pii/words.h"

#include "internal/base/unicode.h"

namespace ordavix::pii {

namespace u = ordavix::unicode;

bool isWhitespace(char32_t cp) { return u::IsWhiteSpace(cp) || u::IsSeparator(cp); }

namespace {
// The characters of the pattern's first alternative: [\p{L}\p{N}_'].
bool isWordPart(char32_t cp) {
  if (cp < 0x80) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '_' ||
           cp == '\'';
  }
  return u::IsLetter(cp) || u::IsNumber(cp);
}
// What the pattern skips between words: RE2's \s (ASCII \t \n \f \r and space,
// not \v) and the Z separators.
bool isSkipped(char32_t cp) {
  return cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r' || cp == ' ' ||
         (cp >= 0x80 && u::IsSeparator(cp));
}
}  // namespace

std::vector<Word> SplitWords(std::string_view text) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    u::Decoded d = u::DecodeAt(text, i);
    if (d.valid && isWordPart(d.cp)) {
      std::size_t start = i;
      i += d.len;
      while (i < text.size()) {
        u::Decoded n = u::DecodeAt(text, i);
        if (!n.valid || !isWordPart(n.cp)) break;
        i += n.len;
      }
      words.push_back(
          {std::string(text.substr(start, i - start)), static_cast<int64_t>(start), static_cast<int64_t>(i)});
      continue;
    }
    if (!d.valid || !isSkipped(d.cp)) {
      words.push_back(
          {std::string(text.substr(i, d.len)), static_cast<int64_t>(i), static_cast<int64_t>(i + d.len)});
    }
    i += d.len;
  }
  return words;
}

}  // namespace ordavix::pii
