#include "internal/pii/rules/filter.h"

#include <re2/re2.h>

#include <optional>

#include "internal/base/unicode.h"
#include "internal/pii/rules/filter_rules.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/person_extension.h"
#include "internal/pii/rules/places.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/validate.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/rules/word_tests.h"

namespace ordavix::pii {

namespace {

std::string_view trimmed(const Entity& e) { return unicode::TrimWhiteSpace(e.Text); }

bool fullMatch(const Pattern& p, std::string_view s) { return re2::RE2::FullMatch(s, p.re2()); }

bool inAny(std::string_view w, std::initializer_list<const WordList*> lists) {
  for (const WordList* l : lists)
    if (inList(*l, w)) return true;
  return false;
}

// Cuts e to its first line (step 11); nullopt when that line is under 2 bytes.
std::optional<Entity> firstLine(Entity e) {
  std::string_view t = trimmed(e);
  std::size_t lf = t.find('\n');
  if (lf == std::string_view::npos) return e;
  std::string_view line = unicode::TrimWhiteSpace(t.substr(0, lf));
  if (line.size() < 2) return std::nullopt;
  // line starts where t starts: only trailing white space was removed.
  e.Start += static_cast<int64_t>(t.data() - e.Text.data());
  e.Text = std::string(line);
  e.End = e.Start + static_cast<int64_t>(e.Text.size());
  return e;
}

// Steps 21 to 25, for name-like labels only: whether e is dropped.
bool droppedAsName(const Entity& e, std::string_view t, const std::string& w, std::string_view text,
                   LowercaseWordIndex& headings) {
  const RuleTables& tables = ruleTables();
  if (inAny(w, {&tables.genericOrgWords, &tables.genericNouns})) return true;
  if (w.find('/') != std::string::npos) {
    bool allGeneric = true;
    std::string_view rest = w;
    while (allGeneric) {
      std::size_t slash = rest.find('/');
      std::string_view part = unicode::TrimWhiteSpace(rest.substr(0, slash));
      if (!part.empty() && !inAny(part, {&tables.genericNouns, &tables.roleNouns})) allGeneric = false;
      if (slash == std::string_view::npos) break;
      rest = rest.substr(slash + 1);
    }
    if (allGeneric) return true;
  }
  if (isLikelyGenericRolePhrase(t) || allWordsAreNoise(t)) return true;

  std::size_t words = countWords(t);
  if (isAllLowercase(t) && e.Start > 2 && (words >= 2 || !inList(tables.orgKeywords, w))) return true;
  if (words == 1 && isSentenceStart(e.Start, text) && inAny(w, {&tables.stopWords, &tables.genericNouns}))
    return true;
  if (isAllCapsHeadingWord(text, e, headings)) return true;
  return words == 1 && charCount(t) >= 15 && hasCamelCase(t);
}

// Steps 1 to 25 for one entity: the entity to validate, or nullopt when dropped.
std::optional<Entity> screen(Entity e, const AmountOverlapIndex& others, std::string_view text,
                             std::string_view lang, LowercaseWordIndex& headings) {
  const RuleTables& tables = ruleTables();
  std::string label = lowerText(e.Label);
  if (contains(tables.dateLikeLabels, label)) {
    e.Label = "date";
    label = "date";
  }
  const bool nameish = labelIsNameish(label);

  e = trimAtPhraseBoundary(lang, std::move(e));
  e = trimAtPunctBoundary(std::move(e));
  e = stripLeadingRoleNoun(std::move(e));

  std::string_view t = trimmed(e);
  if (t.empty() || isAllPronouns(t) || hasColonFollowedByPronoun(t)) return std::nullopt;
  if (nameish && charCount(t) < 4 && hasNonLetter(t)) return std::nullopt;
  // Short addresses are noise, except a Swiss place named after a
  // preposition ("nach Bern", "in Chur"), which is what the place rule finds.
  if (label == "address" && t.size() <= 5 && !isSwissPlaceAfterPreposition(text, e)) return std::nullopt;
  if (label == "amount" && (isLegalCitationNumber(text, e) || others.overlaps(e))) return std::nullopt;
  if (nameish && isStandaloneCitationPrefix(text, e)) return std::nullopt;
  if (nameish && countWords(t) > kMaxNameWords) return std::nullopt;

  std::optional<Entity> cut = firstLine(std::move(e));
  if (!cut) return std::nullopt;
  e = std::move(*cut);

  // Titles can only stand before a person that does not start the text, but
  // a hyphenated part or a surname after it is taken wherever it starts, so
  // a name at the very start is grown like any other.
  if (label == "person" && !text.empty()) {
    e = extendPersonWithTitle(text, std::move(e));
    e = extendPersonWithHyphen(text, std::move(e));
    e = extendPersonWithSurname(text, std::move(e));
  }
  if (nameish && countWords(trimmed(e)) >= 2) {
    std::size_t k = trimLeadingNoise(e.Text);
    if (k > 0 && e.Text.size() >= k + 2) {
      e.Start += static_cast<int64_t>(k);
      e.Text.erase(0, k);
    }
  }
  if (nameish && countWords(trimmed(e)) >= 3) {
    std::size_t m = trimTrailingNoise(e.Text);
    if (m < e.Text.size() && m >= 2) {
      e.Text.resize(m);
      e.End = e.Start + static_cast<int64_t>(m);
    }
  }
  t = trimmed(e);

  if (isOnlyPunctuation(t)) return std::nullopt;
  std::string field = stripFormFieldLabel(t);
  if (!field.empty() && inList(tables.formFieldLabelWords, lowerText(field))) return std::nullopt;

  const std::string w = normaliseWord(t);
  if (inList(tables.titleWords, w)) return std::nullopt;
  std::string unelided = stripElidedArticle(w);
  if (unelided != w &&
      inAny(unelided, {&tables.titleWords, &tables.roleNouns, &tables.genericOrgWords, &tables.genericNouns}))
    return std::nullopt;
  if (firstWordIsRoleNoun(t)) return std::nullopt;

  for (const Pattern* p :
       {&tables.citationNumberPattern, &tables.citationRefPattern, &tables.singleLetterPattern,
        &tables.bracketedMarkPattern, &tables.functionWordPattern})
    if (fullMatch(*p, t)) return std::nullopt;

  if ((label == "location" || label == "address") && countWords(t) == 1 &&
      inList(tables.genericPlaceWords, w))
    return std::nullopt;

  std::string lower = lowerText(t);
  if (inList(tables.formFieldLabelWords, w) || inList(tables.formFieldLabelWords, lower)) return std::nullopt;
  std::string unprefixed = stripLeadingNoise(lower);
  if (unprefixed != lower && inList(tables.formFieldLabelWords, unprefixed)) return std::nullopt;

  if (inAny(w, {&tables.stopWords, &tables.elidedArticles})) return std::nullopt;
  if (nameish && droppedAsName(e, t, w, text, headings)) return std::nullopt;
  return e;
}

}  // namespace

std::vector<Entity> FilterFalsePositivesWithLang(const std::vector<Entity>& entities, std::string_view text,
                                                 std::string_view lang) {
  std::vector<Entity> kept;
  kept.reserve(entities.size());
  LowercaseWordIndex headings(text);
  const AmountOverlapIndex others(entities);  // over the whole input, not the entities kept so far
  for (const Entity& candidate : entities) {
    std::optional<Entity> e = screen(candidate, others, text, lang, headings);
    if (e && validateEntity(*e)) kept.push_back(std::move(*e));
  }
  return kept;
}

}  // namespace ordavix::pii
