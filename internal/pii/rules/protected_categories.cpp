/*
 * Finds protected-category terms by gazetteer search and quoted names by pattern, and drops those
 * that overlap entities already given. The two category detectors share one routine and differ
 * only in their term list and label. DetectQuotedNames passes each quoted text through
 * looksLikeIdentifier before it looks at the entities. Findings never block one another; a set of
 * spans only keeps the same span from being reported twice.
 */
#include "internal/pii/rules/protected_categories.h"

#include <optional>
#include <set>
#include <utility>

#include "internal/base/unicode.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/range_set.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/text_words.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/rules/word_tests.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

// Only entities with these labels keep a term from being reported; a term that overlaps a date or
// a number, for example, is still found.
bool blocksProtectedTerm(std::string_view label) {
  const std::string lower = lowerText(label);
  return lower == "person" || lower == "organization" || lower == "company name" || lower == "location" ||
         lower == "address";
}

// The characters normaliseWord trims, except the backslash and the curly quotes.
bool isQuoteTrimChar(char32_t cp) {
  // The excluded range runs from U+2018 to U+201D. A word that opens with one of these characters
  // keeps it after trimming, and looksLikeIdentifier then rejects the text because that character
  // is no capital.
  return cp != U'\\' && (cp < U'\u2018' || cp > U'\u201D') && isNormaliseTrimChar(cp);
}

bool isConnector(std::string_view lower) {
  static constexpr std::string_view kConnectors[] = {"&",  "and", "et",  "und", "de", "di",
                                                     "du", "des", "von", "of",  "el", "la",
                                                     "le", "the", "der", "die", "das"};
  for (std::string_view c : kConnectors) {
    if (lower == c) return true;
  }
  return false;
}

}  // namespace

std::vector<Entity> detectProtectedCategoryTerms(std::string_view text, const std::vector<Entity>& entities,
                                                 const GazetteerSearch& terms, std::string_view label) {
  std::vector<Entity> found;
  if (text.empty() || terms.size() == 0) return found;
  const Occurrences occ = terms.FindInText(text);
  if (occ.empty()) return found;
  std::vector<RangeSet::Range> spans;
  for (const Entity& e : entities) {
    if (blocksProtectedTerm(e.Label)) spans.push_back({e.Start, e.End});
  }
  const RangeSet blocking(std::move(spans));
  std::set<std::pair<std::size_t, std::size_t>> produced;
  for (std::size_t n = 0; n < terms.size(); ++n) {
    const std::size_t length = terms.name(n).size();
    for (std::size_t s : occ.of(n)) {
      const std::size_t e = s + length;
      if (wordCharBefore(text, s) || wordCharAt(text, e)) continue;
      if (blocking.overlapsAny(static_cast<int64_t>(s), static_cast<int64_t>(e))) continue;
      // Skips identical spans only, such as a term listed twice would give; spans that merely
      // overlap are kept.
      if (!produced.emplace(s, e).second) continue;
      found.push_back(spanEntity(text, static_cast<int64_t>(s), static_cast<int64_t>(e), label,
                                 rule_score::kProtectedCategory));
    }
  }
  return found;
}

std::vector<Entity> DetectReligions(std::string_view text, const std::vector<Entity>& entities) {
  // Built on the first call and kept, so later calls pay only for the search through their text.
  static const GazetteerSearch terms(ruleTables().religionTerms);
  return detectProtectedCategoryTerms(text, entities, terms, "religion");
}

std::vector<Entity> DetectSexualOrientation(std::string_view text, const std::vector<Entity>& entities) {
  static const GazetteerSearch terms(ruleTables().sexualOrientationTerms);
  return detectProtectedCategoryTerms(text, entities, terms, "sexual orientation");
}

bool looksLikeIdentifier(std::string_view quoted) {
  const std::string_view t = unicode::TrimWhiteSpace(quoted);
  if (t.size() < 3 || t.size() > 80) return false;
  const std::string lower = lowerText(t);
  // The whole text is compared with each stop word, so a stop word among other words does not
  // reject it.
  for (const std::string& stop : ruleTables().quoteStopWords) {
    if (lower == stop) return false;
  }
  if (!unicode::IsLetter(unicode::DecodeAt(t, 0).cp)) return false;
  const std::vector<std::string_view> words = fieldWords(t);
  if (words.empty() || words.size() > 5) return false;
  bool capitalised = false;
  for (std::string_view word : words) {
    const std::string_view core = trimCharsIf(word, isQuoteTrimChar);
    // Connectors are passed over before the capital test, so they neither reject the text nor
    // count as capitalised: "Müller & Co" passes, while "Von der" holds nothing but connectors and
    // fails.
    if (core.empty() || isConnector(lowerText(core))) continue;
    const char32_t first = unicode::DecodeAt(core, 0).cp;
    // A number is accepted but supplies no capital: "Studio 54" passes through "Studio". "54
    // Studio" has already failed, because the text must start with a letter.
    if (unicode::IsDecimalDigit(first)) continue;
    if (!unicode::IsUpper(first)) return false;
    capitalised = true;
  }
  return capitalised;
}

std::vector<Entity> DetectQuotedNames(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  // Built on the first quoted text that looks like a name.
  std::optional<RangeSet> blocking;
  // Fills the set from the given entities on its first call and reuses it afterwards. Findings are
  // not added, so quoted names that overlap each other can both be returned.
  auto blocked = [&](int64_t s, int64_t e) {
    if (!blocking) {
      std::vector<RangeSet::Range> spans;
      for (const Entity& x : entities) {
        if (x.Start < x.End) spans.push_back({x.Start, x.End});
      }
      blocking.emplace(std::move(spans));
    }
    return blocking->overlapsAny(s, e);
  };
  std::set<std::pair<int64_t, int64_t>> produced;
  for (const Pattern& pattern : ruleTables().quotedNamePatterns) {
    for (const Match& m : pattern.FindAll(text)) {
      const Span g = m.group(1);
      // A span that several patterns match is taken once, from the earliest pattern. Only accepted
      // spans are recorded, so a rejected one is tested again.
      if (!g.matched() || g.Start >= g.End || produced.contains({g.Start, g.End})) continue;
      const std::string_view quoted = text.substr(g.Start, g.End - g.Start);
      if (!looksLikeIdentifier(quoted) || blocked(g.Start, g.End)) continue;
      produced.emplace(g.Start, g.End);
      found.push_back(spanEntity(text, g.Start, g.End, "organization", rule_score::kQuotedOrganisation));
      found.back().Source = "quoted";
    }
  }
  return found;
}

}  // namespace ordavix::pii
