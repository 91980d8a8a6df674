/*
 * Tries the keyword list word by word, then the legal-form pattern.
 */
#include "internal/pii/rules/org_signal.h"

#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/rules/word_tests.h"

namespace ordavix::pii {

bool entityHasOrgSignal(std::string_view text) {
  const RuleTables& t = ruleTables();
  for (std::string_view word : fieldWords(text)) {
    if (inList(t.orgKeywords, normaliseWord(word))) return true;
  }
  // Runs on the raw text, since normaliseWord would turn "S.p.A." into "s.p.a".
  return t.companySuffixPattern.Test(text);
}

}  // namespace ordavix::pii
