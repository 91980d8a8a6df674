#include "internal/pii/rules/org_signal.h"

#include "internal/base/unicode.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/rule_tables.h"

namespace ordavix::pii {

bool entityHasOrgSignal(std::string_view text) {
  const RuleTables& t = ruleTables();
  std::size_t wordStart = std::string_view::npos;
  for (std::size_t i = 0; i <= text.size();) {
    unicode::Decoded d{};
    const bool atEnd = i == text.size();
    if (!atEnd) d = unicode::DecodeAt(text, i);
    if (atEnd || unicode::IsWhiteSpace(d.cp)) {
      if (wordStart != std::string_view::npos &&
          inSortedList(t.orgKeywords, normaliseWord(text.substr(wordStart, i - wordStart)))) {
        return true;
      }
      wordStart = std::string_view::npos;
      if (atEnd) break;
    } else if (wordStart == std::string_view::npos) {
      wordStart = i;
    }
    i += d.len;
  }
  return t.companySuffixPattern.Test(text);
}

}  // namespace ordavix::pii
