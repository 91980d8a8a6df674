#include "internal/pii/rules/filter.h"

#include <re2/re2.h>

#include <optional>
#include <string>
#include <unordered_map>

#include "internal/base/unicode.h"
#include "internal/pii/rules/filter_rules.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/person_extension.h"
#include "internal/pii/rules/places.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/text_scans.h"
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

// The other entities of the filter's input, as far as a rule asks about
// them: whether a money or organisation entity overlaps an amount. The index
// is built on the first question; `asked` tells the caller that an answer
// depended on them.
struct OtherEntities {
  explicit OtherEntities(const std::vector<Entity>& all) : all(all) {}
  bool overlaps(const Entity& e) {
    asked = true;
    if (!index) index.emplace(all);
    return index->overlaps(e);
  }
  const std::vector<Entity>& all;
  std::optional<AmountOverlapIndex> index;
  bool asked = false;
};

// One entity as the filter's rules see it. The rules run in order; each
// may cut, grow or relabel `e`, or drop it.
struct Screening {
  Screening(const Entity& candidate, std::string_view text, std::string_view lang, OtherEntities& others,
            LowercaseWordIndex& headings)
      : e(candidate),
        label(lowerText(candidate.Label)),
        text(text),
        lang(lang),
        others(others),
        headings(headings) {}

  Entity e;
  std::string label;  // e.Label lower-cased, after relabelling
  bool nameish = false;
  std::string_view text;
  std::string_view lang;
  OtherEntities& others;
  LowercaseWordIndex& headings;

  std::string_view t() const { return trimmed(e); }
  // The trimmed text as the word lists hold it; asked for only once `e`
  // has its final span.
  const std::string& word() {
    if (!word_) word_ = normaliseWord(t());
    return *word_;
  }

 private:
  std::optional<std::string> word_;
};

// A rule: false when the entity is dropped.
using FilterRule = bool (*)(Screening&);
struct NamedFilterRule {
  std::string_view name;
  FilterRule rule;
};

bool relabelDateLike(Screening& s) {
  if (contains(ruleTables().dateLikeLabels, s.label)) {
    s.e.Label = "date";
    s.label = "date";
  }
  s.nameish = labelIsNameish(s.label);
  return true;
}

bool cutAtBoundaries(Screening& s) {
  s.e = trimAtPhraseBoundary(s.lang, std::move(s.e));
  s.e = trimAtPunctBoundary(std::move(s.e));
  s.e = stripLeadingRoleNoun(std::move(s.e));
  return true;
}

bool notBlankOrPronouns(Screening& s) {
  std::string_view t = s.t();
  return !t.empty() && !isAllPronouns(t) && !hasColonFollowedByPronoun(t);
}

bool notShortNameWithNonLetter(Screening& s) {
  return !(s.nameish && charCount(s.t()) < 4 && hasNonLetter(s.t()));
}

// Short addresses are noise, except a Swiss place named after a preposition
// ("nach Bern", "in Chur"), which is what the place rule finds.
bool notShortAddress(Screening& s) {
  return !(s.label == "address" && s.t().size() <= 5 && !isSwissPlaceAfterPreposition(s.text, s.e));
}

bool notCitationOrCoveredAmount(Screening& s) {
  return !(s.label == "amount" && (isLegalCitationNumber(s.text, s.e) || s.others.overlaps(s.e)));
}

bool notStandaloneCitationPrefix(Screening& s) {
  return !(s.nameish && isStandaloneCitationPrefix(s.text, s.e));
}

bool notTooManyNameWords(Screening& s) { return !(s.nameish && countWords(s.t()) > kMaxNameWords); }

// Cuts the entity to its first line; dropped when that line is under 2 bytes.
bool keepFirstLine(Screening& s) {
  std::string_view t = s.t();
  std::size_t lf = t.find('\n');
  if (lf == std::string_view::npos) return true;
  std::string_view line = unicode::TrimWhiteSpace(t.substr(0, lf));
  if (line.size() < 2) return false;
  // line starts where t starts: only trailing white space was removed.
  s.e.Start += static_cast<int64_t>(t.data() - s.e.Text.data());
  s.e.Text = std::string(line);
  s.e.End = s.e.Start + static_cast<int64_t>(s.e.Text.size());
  return true;
}

// Titles can only stand before a person that does not start the text, but
// a hyphenated part or a surname after it is taken wherever it starts, so
// a name at the very start is grown like any other.
bool growPerson(Screening& s) {
  if (s.label == "person" && !s.text.empty()) {
    s.e = extendPersonWithTitle(s.text, std::move(s.e));
    s.e = extendPersonWithHyphen(s.text, std::move(s.e));
    s.e = extendPersonWithSurname(s.text, std::move(s.e));
  }
  return true;
}

bool trimNameNoise(Screening& s) {
  Entity& e = s.e;
  if (s.nameish && countWords(trimmed(e)) >= 2) {
    std::size_t k = trimLeadingNoise(e.Text);
    if (k > 0 && e.Text.size() >= k + 2) {
      e.Start += static_cast<int64_t>(k);
      e.Text.erase(0, k);
    }
  }
  if (s.nameish && countWords(trimmed(e)) >= 3) {
    std::size_t m = trimTrailingNoise(e.Text);
    if (m < e.Text.size() && m >= 2) {
      e.Text.resize(m);
      e.End = e.Start + static_cast<int64_t>(m);
    }
  }
  return true;
}

bool notOnlyPunctuation(Screening& s) { return !isOnlyPunctuation(s.t()); }

bool notFormFieldWithLabel(Screening& s) {
  std::string field = stripFormFieldLabel(s.t());
  return field.empty() || !inList(ruleTables().formFieldLabelWords, lowerText(field));
}

bool notTitleWord(Screening& s) { return !inList(ruleTables().titleWords, s.word()); }

bool notElidedCommonWord(Screening& s) {
  const RuleTables& tables = ruleTables();
  std::string unelided = stripElidedArticle(s.word());
  return unelided == s.word() || !inAny(unelided, {&tables.titleWords, &tables.roleNouns,
                                                   &tables.genericOrgWords, &tables.genericNouns});
}

bool notLedByRoleNoun(Screening& s) { return !firstWordIsRoleNoun(s.t()); }

bool notCitationOrMark(Screening& s) {
  const RuleTables& tables = ruleTables();
  for (const Pattern* p :
       {&tables.citationNumberPattern, &tables.citationRefPattern, &tables.singleLetterPattern,
        &tables.bracketedMarkPattern, &tables.functionWordPattern})
    if (fullMatch(*p, s.t())) return false;
  return true;
}

bool notGenericPlace(Screening& s) {
  return !((s.label == "location" || s.label == "address") && countWords(s.t()) == 1 &&
           inList(ruleTables().genericPlaceWords, s.word()));
}

bool notFormFieldLabel(Screening& s) {
  const WordList& labels = ruleTables().formFieldLabelWords;
  std::string lower = lowerText(s.t());
  if (inList(labels, s.word()) || inList(labels, lower)) return false;
  std::string unprefixed = stripLeadingNoise(lower);
  return unprefixed == lower || !inList(labels, unprefixed);
}

bool notStopWord(Screening& s) {
  return !inAny(s.word(), {&ruleTables().stopWords, &ruleTables().elidedArticles});
}

// The rules from here to the plausibility check test name-like labels only.
bool notGenericName(Screening& s) {
  return !(s.nameish && inAny(s.word(), {&ruleTables().genericOrgWords, &ruleTables().genericNouns}));
}

bool notGenericSlashParts(Screening& s) {
  if (!s.nameish || s.word().find('/') == std::string::npos) return true;
  const RuleTables& tables = ruleTables();
  std::string_view rest = s.word();
  while (true) {
    std::size_t slash = rest.find('/');
    std::string_view part = unicode::TrimWhiteSpace(rest.substr(0, slash));
    if (!part.empty() && !inAny(part, {&tables.genericNouns, &tables.roleNouns})) return true;
    if (slash == std::string_view::npos) return false;
    rest = rest.substr(slash + 1);
  }
}

bool notRolePhraseOrNoise(Screening& s) {
  return !(s.nameish && (isLikelyGenericRolePhrase(s.t()) || allWordsAreNoise(s.t())));
}

bool notLowercaseName(Screening& s) {
  if (!s.nameish || !isAllLowercase(s.t()) || s.e.Start <= 2) return true;
  return countWords(s.t()) < 2 && inList(ruleTables().orgKeywords, s.word());
}

bool notSentenceStartCommonWord(Screening& s) {
  return !(s.nameish && countWords(s.t()) == 1 && isSentenceStart(s.e.Start, s.text) &&
           inAny(s.word(), {&ruleTables().stopWords, &ruleTables().genericNouns}));
}

bool notAllCapsHeading(Screening& s) { return !(s.nameish && isAllCapsHeadingWord(s.text, s.e, s.headings)); }

bool notLongCamelCaseWord(Screening& s) {
  return !(s.nameish && countWords(s.t()) == 1 && charCount(s.t()) >= 15 && hasCamelCase(s.t()));
}

bool passesLabelCheck(Screening& s) { return validateEntity(s.e); }

// The filter's rules in the order they run.
constexpr NamedFilterRule kFilterRules[] = {
    {"relabel date-like labels as date", relabelDateLike},
    {"cut at phrase boundaries, punctuation and a leading role noun", cutAtBoundaries},
    {"drop blanks and pronoun phrases", notBlankOrPronouns},
    {"drop short names with a non-letter", notShortNameWithNonLetter},
    {"drop short addresses", notShortAddress},
    {"drop citation numbers and covered amounts", notCitationOrCoveredAmount},
    {"drop a lone citation word", notStandaloneCitationPrefix},
    {"drop over-long names", notTooManyNameWords},
    {"cut to the first line", keepFirstLine},
    {"grow persons over titles, hyphenated parts and a surname", growPerson},
    {"trim leading and trailing noise words of names", trimNameNoise},
    {"drop punctuation only", notOnlyPunctuation},
    {"drop a form field's label", notFormFieldWithLabel},
    {"drop a title word", notTitleWord},
    {"drop an elided article before a common word", notElidedCommonWord},
    {"drop phrases led by a role noun", notLedByRoleNoun},
    {"drop citations, single letters, marks and function words", notCitationOrMark},
    {"drop generic place words", notGenericPlace},
    {"drop form field labels", notFormFieldLabel},
    {"drop stop words and elided articles", notStopWord},
    {"drop generic organisation words and nouns as names", notGenericName},
    {"drop names made only of generic parts between slashes", notGenericSlashParts},
    {"drop generic role phrases and noise words as names", notRolePhraseOrNoise},
    {"drop lower-case names", notLowercaseName},
    {"drop a common word at a sentence start as a name", notSentenceStartCommonWord},
    {"drop an all-caps heading word as a name", notAllCapsHeading},
    {"drop a long camel-case word as a name", notLongCamelCaseWord},
    {"keep what passes its label's plausibility check", passesLabelCheck},
};

// The filter's answer for one entity: the entity kept, or nullopt.
std::optional<Entity> screen(const Entity& candidate, OtherEntities& others, std::string_view text,
                             std::string_view lang, LowercaseWordIndex& headings) {
  Screening s(candidate, text, lang, others, headings);
  for (const NamedFilterRule& r : kFilterRules)
    if (!r.rule(s)) return std::nullopt;
  return std::move(s.e);
}

// Spans and scores tell a run's entities apart well enough to spread them;
// equality compares every field. Hashing the strings would cost more than
// the rest of a lookup.
struct EntityHash {
  std::size_t operator()(const Entity& e) const {
    std::size_t h = std::hash<int64_t>()(e.Start);
    for (std::size_t part : {std::hash<int64_t>()(e.End), std::hash<double>()(e.Score), e.Label.size(),
                             e.Text.size(), e.Original.size(), e.Source.size()})
      h = h * 1000003u ^ part;
    return h;
  }
};

// What a detection run keeps for the filter of its text: the index of the
// text's lower-case words and, per language, the answer for every entity
// screened so far. An answer depends only on the entity, the text and the
// language, unless the other entities were asked (an amount), so the
// partial results and the final list screen only the entities they have
// not seen before.
struct FilterMemo {
  explicit FilterMemo(std::string_view text) : headings(text) {}
  LowercaseWordIndex headings;
  std::unordered_map<std::string, std::unordered_map<Entity, std::optional<Entity>, EntityHash>> answers;
};

}  // namespace

std::vector<Entity> FilterFalsePositivesWithLang(const std::vector<Entity>& entities, std::string_view text,
                                                 std::string_view lang) {
  std::vector<Entity> kept;
  kept.reserve(entities.size());
  static constexpr char kMemo = 0;
  std::optional<FilterMemo> local;
  FilterMemo* memo = TextScans::Kept(text, &kMemo, [&] { return FilterMemo(text); });
  if (memo == nullptr) memo = &local.emplace(text);
  auto& answers = memo->answers[std::string(lang)];
  OtherEntities others(entities);  // the whole input, not the entities kept so far
  for (const Entity& candidate : entities) {
    if (auto it = answers.find(candidate); it != answers.end()) {
      if (it->second) kept.push_back(*it->second);
      continue;
    }
    others.asked = false;
    std::optional<Entity> e = screen(candidate, others, text, lang, memo->headings);
    if (!others.asked && !local) answers.emplace(candidate, e);
    if (e) kept.push_back(std::move(*e));
  }
  return kept;
}

}  // namespace ordavix::pii
