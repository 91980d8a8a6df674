// The organisation detectors: companies by legal form, Swiss and US public
// bodies by full name and acronym, courts whose name holds a Swiss place, and
// US federal court citations.
#include "internal/pii/rules/organisations.h"

#include <array>
#include <optional>

#include "internal/base/unicode.h"
#include "internal/pii/rules/gazetteer_search.h"
#include "internal/pii/rules/org_blocking.h"
#include "internal/pii/rules/places.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/rules/word_tests.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {

// Companies by legal form: capitalised words (and connectors) before a
// legal-form suffix or an ampersand form, on the same line.
namespace {

// Limit on the words before the suffix; connectors use up places too, the suffix does not.
constexpr std::size_t kMaxWords = 6;

bool isLineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Compares the word without the punctuation around it and in lower case, so "(von" and "Von" both
// count as connectors.
bool isConnector(std::string_view word) {
  static constexpr std::array<std::string_view, 16> kConnectors{
      "&", "di", "de", "du", "des", "von", "of", "und", "et", "e", "der", "del", "dei", "della", "y", "and"};
  std::size_t b = 0, e = word.size();
  while (b < e) {
    unicode::Decoded d = unicode::DecodeAt(word, b);
    if (isLetterChar(d.cp) || isDigitChar(d.cp)) break;
    b += d.len;
  }
  while (e > b) {
    unicode::Decoded d = unicode::DecodeBefore(word, e);
    if (isLetterChar(d.cp) || isDigitChar(d.cp)) break;
    e -= d.len;
  }
  // Nothing but symbols: a run of ampersands still joins two names, while a lone dash or an empty
  // word does not.
  if (b == e) return word.find_first_not_of('&') == std::string_view::npos && !word.empty();
  std::string core = lowerText(word.substr(b, e - b));
  for (std::string_view c : kConnectors)
    if (core == c) return true;
  return false;
}

struct Word {
  std::size_t start;
  std::string_view text;
};

// The company ending at the suffix span [s, e), needing at least minCapitals
// capitalised words before it.
std::optional<Entity> companyBefore(std::string_view text, std::size_t s, std::size_t e, int minCapitals,
                                    const OrgBlocking& blocks) {
  // The full stop is missing on purpose of the result: a form such as "S.p.A." keeps its last dot.
  static constexpr std::string_view kTrailing{" \t,:;)]/"};
  while (e > s && kTrailing.find(text[e - 1]) != std::string_view::npos) --e;
  if (e == s) return std::nullopt;

  // Words before s on the same line, nearest first, as far as they belong to the name.
  std::vector<Word> accepted;
  // The walk goes backwards from s, one word per round, and stops at the first word that cannot
  // belong to the name. Connectors are collected on the way because a capitalised word may still
  // stand before them.
  int capitals = 0;
  std::size_t pos = s;
  while (accepted.size() < kMaxWords) {
    bool lineBreak = false;
    while (pos > 0 && isLineSpace(text[pos - 1])) lineBreak |= text[--pos] == '\n';
    // A newline anywhere in the gap ends the name, so a heading on the line above is not drawn
    // into it.
    if (lineBreak || pos == 0) break;
    std::size_t end = pos;
    while (pos > 0 && !isLineSpace(text[pos - 1])) --pos;
    std::string_view word = text.substr(pos, end - pos);
    // The word closes the sentence before, so the name can begin only after it.
    if (isSentenceEndingToken(word)) break;
    bool connector = isConnector(word);
    if (!connector && !startsUpper(word)) break;
    accepted.push_back({pos, word});
    // A connector never counts here, even when capitalised, so joining words alone cannot reach
    // minCapitals.
    if (!connector) ++capitals;
  }
  // The suffix is not counted: with minCapitals 2, a single capitalised word before it is not
  // enough.
  if (accepted.empty() || capitals < minCapitals) return std::nullopt;

  // Leading connectors are not part of the name.
  std::size_t start = accepted.back().start;
  // Words were stored nearest first, so the last one stored is the leftmost. Connectors are
  // dropped from there on: "von Muster Handel AG" starts at "Muster", while a connector between
  // two names stays.
  for (;;) {
    std::size_t end = start;
    while (end < text.size() && !isLineSpace(text[end])) ++end;
    if (end >= text.size() || text[end] == '\r' || !isConnector(text.substr(start, end - start))) break;
    start = end + 1;
  }
  if (start >= s) return std::nullopt;
  static constexpr std::string_view kLeading{" \t([,;"};
  while (start < e && kLeading.find(text[start]) != std::string_view::npos) ++start;
  // Tested after the trimming at both ends, so that punctuation beside the name cannot make it
  // overlap a neighbouring range.
  if (start >= e || blocks.blocked(static_cast<int64_t>(start), static_cast<int64_t>(e))) return std::nullopt;

  std::string_view span = text.substr(start, e - start);
  std::string_view name = unicode::TrimWhiteSpace(span);
  // Counted in bytes and with the suffix included, so an accented letter weighs more than a plain
  // one.
  if (name.size() <= 3) return std::nullopt;
  Entity company;
  company.Label = "company name";
  company.Text = std::string(name);
  // The distance between the two views is the white space trimmed in front; adding it keeps the
  // offsets in step with Text.
  company.Start = static_cast<int64_t>(start + static_cast<std::size_t>(name.data() - span.data()));
  company.End = company.Start + static_cast<int64_t>(name.size());
  company.Score = rule_score::kCompany;
  return company;
}

}  // namespace

// Looks at the character before the final mark: "gestern." ends a sentence, whereas "J." and
// "S.p.A." do not, because a capital stands before the dot.
bool isSentenceEndingToken(std::string_view word) {
  if (word.size() < 2) return false;
  char last = word.back();
  if (last != '.' && last != '!' && last != '?') return false;
  return isLowerChar(unicode::DecodeBefore(word, word.size() - 1).cp);
}

// Runs the suffix forms first and the ampersand forms second, with one set of blocking ranges, so
// a company from the first pass can block a candidate of the second. With kAnyInside, an
// organisation of exactly the same span does not by itself block a company.
std::vector<Entity> DetectCompaniesBySuffix(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  const RuleTables& t = ruleTables();
  OrgBlocking blocks(entities, OrgBlocking::kAnyInside);
  auto take = [&](std::size_t s, std::size_t e, int minCapitals) {
    if (std::optional<Entity> c = companyBefore(text, s, e, minCapitals, blocks)) {
      blocks.add(c->Start, c->End);
      found.push_back(std::move(*c));
    }
  };
  // Two capitalised words are required before a suffix, against one before an ampersand form.
  for (const Match& m : t.companySuffixPattern.FindAll(text))
    take(static_cast<std::size_t>(m.Start), static_cast<std::size_t>(m.End), 2);
  for (const Match& m : t.companyAmpersandPattern.FindAll(text)) {
    std::size_t s = static_cast<std::size_t>(m.Start);
    // Steps onto the first character of the form. If the blank is a newline, the backward walk
    // then meets it at once and finds no company; left in the match, it would go unseen and the
    // line above would be read.
    if (s < text.size() && (text[s] == ' ' || text[s] == '\t' || text[s] == '\n')) ++s;
    take(s, static_cast<std::size_t>(m.End), 1);
  }
  return found;
}

// Swiss and US public bodies: full names from the gazetteers (any letter case
// after a capital first letter), then the case-sensitive acronyms.
namespace {

Entity organisation(std::string_view text, std::size_t s, std::size_t e, double score) {
  Entity o;
  o.Label = "organization";
  o.Text = std::string(text.substr(s, e - s));
  o.Start = static_cast<int64_t>(s);
  o.End = static_cast<int64_t>(e);
  o.Score = score;
  return o;
}

// Finds names and then acronyms, and passes both through the same blocking ranges; the result is
// ordered by pass and by gazetteer position, not by offset.
std::vector<Entity> detectBodies(std::string_view text, const std::vector<Entity>& entities,
                                 const GazetteerSearch& names, const Pattern& acronymPattern,
                                 const StringMap& acronyms) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  OrgBlocking blocks(entities, OrgBlocking::kStrictInside);
  auto take = [&](std::size_t s, std::size_t e, double score) {
    // With kStrictInside, a body whose exact span is already listed is blocked, so the same name
    // is not reported twice. A strictly shorter range inside the candidate lets it through,
    // provided no earlier range decides otherwise.
    if (blocks.blocked(static_cast<int64_t>(s), static_cast<int64_t>(e))) return;
    blocks.add(static_cast<int64_t>(s), static_cast<int64_t>(e));
    found.push_back(organisation(text, s, e, score));
  };

  Occurrences occ = names.FindInText(text);
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::size_t length = names.name(n).size();
    for (std::size_t s : occ.of(n)) {
      std::size_t e = s + length;
      if (wordCharBefore(text, s) || wordCharAt(text, e)) continue;
      // The search may hit a name in any letter case; the capital first letter separates a proper
      // name from ordinary words.
      if (!isUpperChar(unicode::DecodeAt(text, s).cp)) continue;
      take(s, e, rule_score::kPublicBodyName);
    }
  }
  for (const Match& m : acronymPattern.FindAll(text)) {
    std::string_view key = text.substr(m.Start, m.End - m.Start);
    // Matching the pattern is not enough: the text must be a key of the acronym table.
    if (acronyms.find(key) == acronyms.end()) continue;
    take(static_cast<std::size_t>(m.Start), static_cast<std::size_t>(m.End), rule_score::kPublicBodyAcronym);
  }
  return found;
}

}  // namespace

std::vector<Entity> DetectSwissOrgs(std::string_view text, const std::vector<Entity>& entities) {
  const RuleTables& t = ruleTables();
  // Built on the first call and kept, so later calls pay only for the search itself.
  static const GazetteerSearch names(t.sortedSwissOrgs);
  return detectBodies(text, entities, names, t.swissAcronymPattern, t.swissOrgAcronyms);
}

std::vector<Entity> DetectUSFederalOrgs(std::string_view text, const std::vector<Entity>& entities) {
  const RuleTables& t = ruleTables();
  static const GazetteerSearch names(t.sortedUSOrgs);
  return detectBodies(text, entities, names, t.usAcronymPattern, t.usOrgAcronyms);
}

// Courts: a court word with a connector and a name that holds a Swiss place,
// and US federal court citations.
namespace {

// Takes the half-open byte range [s, e) as it stands; the callers do any trimming.
Entity court(std::string_view text, std::size_t s, std::size_t e) {
  Entity c;
  c.Label = "organization";
  c.Text = std::string(text.substr(s, e - s));
  c.Start = static_cast<int64_t>(s);
  c.End = static_cast<int64_t>(e);
  c.Score = rule_score::kCourt;
  return c;
}

}  // namespace

std::vector<Entity> DetectCompoundCourts(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  // Empty ranges are left out because they could hide a real one: an earlier [7,7) lies inside the
  // candidate [5,10) and would unblock it before a later [5,10) could block it.
  OrgBlocking blocks(entities, OrgBlocking::kStrictInside, /*nonEmptyOnly=*/true);
  // Unlike the company suffixes, a court name also loses its final full stop.
  static constexpr std::string_view kTrailing{" \t.,)]:;"};
  for (const Match& m : ruleTables().courtPattern.FindAll(text)) {
    std::size_t s = static_cast<std::size_t>(m.Start), e = static_cast<std::size_t>(m.End);
    while (e > s && kTrailing.find(text[e - 1]) != std::string_view::npos) --e;
    if (e == s) continue;
    if (!isUpperChar(unicode::DecodeAt(text, s).cp)) continue;
    // The place test sees the trimmed text, the same bytes that become the entity.
    if (!namesSwissPlace(text.substr(s, e - s))) continue;
    if (blocks.blocked(static_cast<int64_t>(s), static_cast<int64_t>(e))) continue;
    blocks.add(static_cast<int64_t>(s), static_cast<int64_t>(e));
    found.push_back(court(text, s, e));
  }
  return found;
}

// Here the pattern alone decides what a citation is: its match is used whole, without trimming or
// a place test, and only the blocking ranges can reject it.
std::vector<Entity> DetectUSCourts(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  OrgBlocking blocks(entities, OrgBlocking::kStrictInside);
  for (const Match& m : ruleTables().usCourtPattern.FindAll(text)) {
    if (blocks.blocked(m.Start, m.End)) continue;
    // Recorded at once, so that a later match is tested against this citation as well.
    blocks.add(m.Start, m.End);
    found.push_back(court(text, static_cast<std::size_t>(m.Start), static_cast<std::size_t>(m.End)));
  }
  return found;
}

}  // namespace ordavix::pii
