#include "internal/pii/rules/filter_rules.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "internal/base/spans.h"
#include "internal/base/unicode.h"
#include "internal/pii/rules/gazetteer_search.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/rules/word_tests.h"

namespace ordavix::pii {

namespace {

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether text[at, at + length) stands as a word of its own: a letter at
// either edge of it is not joined by a letter outside it. Digits do not join,
// so "CHF1'000" and "100m²" count; "§" and "art." need nothing before or after.
bool isWholeWord(std::string_view text, std::size_t at, std::size_t length) {
  const std::size_t end = at + length;
  auto letter = [](unicode::Decoded d) { return isLetterChar(d.cp); };
  if (at > 0 && letter(unicode::DecodeAt(text, at)) && letter(unicode::DecodeBefore(text, at))) return false;
  return end >= text.size() || !letter(unicode::DecodeBefore(text, end)) ||
         !letter(unicode::DecodeAt(text, end));
}

// Replaces e's text by its piece [from, from + length), moving the offsets with it.
void keepPiece(Entity& e, std::size_t from, std::size_t length) {
  e.Start += static_cast<int64_t>(from);
  e.Text = e.Text.substr(from, length);
  e.End = e.Start + static_cast<int64_t>(e.Text.size());
}

// Keeps the trimmed piece of e's text before `cut` when it is at least 2 bytes long.
void keepTrimmedPrefix(Entity& e, std::size_t cut) {
  std::string_view head = std::string_view(e.Text).substr(0, cut);
  std::string_view kept = unicode::TrimWhiteSpace(head);
  if (kept.size() < 2) return;
  keepPiece(e, static_cast<std::size_t>(kept.data() - head.data()), kept.size());
}

}  // namespace

bool labelIsNameish(std::string_view label) {
  std::string l = lowerText(label);
  return l.find("person") != std::string::npos || l.find("organ") != std::string::npos ||
         l.find("compan") != std::string::npos;
}

Entity trimAtPhraseBoundary(std::string_view lang, Entity e) {
  if (!labelIsNameish(e.Label)) return e;
  const RuleTables& t = ruleTables();
  const WordList* list = &t.phraseBoundaryWords;
  if (!lang.empty() && lang != "unknown") {
    auto it = t.phraseBoundaryWordsByLang.find(lang);
    if (it != t.phraseBoundaryWordsByLang.end()) list = &it->second;
  }
  std::string_view s = e.Text;
  std::size_t g = 0, i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpaceOrTab(s[i])) ++i;
    if (i == s.size()) break;
    std::size_t start = i;
    while (i < s.size() && !isSpaceOrTab(s[i])) ++i;
    if (inList(*list, normaliseWord(s.substr(start, i - start)))) {
      e.Text.resize(g);
      e.End = e.Start + static_cast<int64_t>(g);
      return e;
    }
    g = i;
  }
  return e;
}

Entity trimAtPunctBoundary(Entity e) {
  if (!labelIsNameish(e.Label)) return e;
  std::string_view s = e.Text;
  std::size_t cut = std::string_view::npos;
  std::size_t c = s.find(", ");
  if (c != std::string_view::npos && c >= 1 && c + 2 < s.size() &&
      isLowerChar(unicode::DecodeAt(s, c + 2).cp))
    cut = c;
  for (std::size_t i = 1; i + 1 < s.size() && i < cut; ++i) {
    if (s[i] == '.' && s[i + 1] == ' ' && !isAsciiLetter(s[i - 1])) {
      cut = i;
      break;
    }
  }
  if (cut != std::string_view::npos) keepTrimmedPrefix(e, cut);
  return e;
}

Entity stripLeadingRoleNoun(Entity e) {
  if (!labelIsNameish(e.Label)) return e;
  const RuleTables& t = ruleTables();
  std::vector<WordSpan> spans = fieldSpans(e.Text);
  std::vector<std::string_view> words;
  for (const WordSpan& w : spans) words.push_back(std::string_view(e.Text).substr(w.start, w.end - w.start));
  if (words.size() < 2) return e;
  std::size_t a = 0;
  if (inList(t.articleWords, normaliseWord(words[0]))) {
    if (words.size() < 3) return e;
    a = 1;
  }
  std::string r = normaliseWord(words[a]);
  if (!inList(t.roleNouns, r)) {
    std::string s = stripElidedArticle(r);
    if (s == r || !inList(t.roleNouns, s)) return e;
  }
  std::string_view name = words[a + 1];
  if (!startsUpper(name)) return e;
  std::string n = normaliseWord(name);
  for (const WordList* l :
       {&t.articleWords, &t.roleNouns, &t.titleWords, &t.genericOrgWords, &t.genericNouns, &t.stopWords})
    if (inList(*l, n)) return e;

  // The name starts where the name word was found: a line feed or a no-break
  // space between the role noun and the name separates them like a space, so
  // the given name is never cut off with the role noun.
  std::size_t i = spans[a + 1].start;
  std::string_view tail = std::string_view(e.Text).substr(i);
  std::string_view rest = unicode::TrimWhiteSpace(tail);
  if (rest.size() < 2) return e;
  keepPiece(e, i + static_cast<std::size_t>(rest.data() - tail.data()), rest.size());
  return e;
}

bool firstWordIsRoleNoun(std::string_view phrase) {
  const RuleTables& t = ruleTables();
  std::vector<std::string_view> words = fieldWords(phrase);
  if (words.size() < 2) return false;
  std::string w = normaliseWord(words[0]);
  if (inList(t.articleWords, w)) w = normaliseWord(words[1]);
  if (!inList(t.roleNouns, w)) {
    std::string s = stripElidedArticle(w);
    if (s == w) return false;
    if (!inList(t.roleNouns, s) && !inList(t.titleWords, s)) return false;
  }
  if (isKnownCanonicalOrg(phrase)) return false;
  std::string lower = lowerText(phrase);
  for (const std::string& p : t.courtRolePhrases)
    if (lower.starts_with(p)) return false;
  return true;
}

bool isAllPronouns(std::string_view phrase) {
  const RuleTables& t = ruleTables();
  std::vector<std::string_view> words = fieldWords(phrase);
  if (words.empty()) return false;
  for (std::string_view word : words) {
    std::string w = normaliseWord(word);
    if (!w.empty() && !inList(t.pronounWords, w)) return false;
  }
  return true;
}

bool hasColonFollowedByPronoun(std::string_view phrase) {
  std::size_t colon = phrase.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view rest = unicode::TrimWhiteSpace(phrase.substr(colon + 1));
  return !rest.empty() && isAllPronouns(rest);
}

bool isLegalCitationNumber(std::string_view text, const Entity& e) {
  if (text.empty()) return false;
  int64_t size = static_cast<int64_t>(text.size());
  int64_t from = std::clamp<int64_t>(e.Start - 60, 0, size);
  int64_t to = std::clamp<int64_t>(e.End + 60, 0, size);
  if (to <= from) return false;
  // Every marker in one pass over the window; a marker counts only as a
  // whole word, so "co" inside "account" is none. Its edges are tested in the
  // whole text, where a word cut by the window's edge goes on.
  static const GazetteerSearch markers(ruleTables().legalCitationMarkers);
  const Occurrences found = markers.Find(lowerPreservingLength(text.substr(from, to - from)));
  if (found.empty()) return false;
  for (std::size_t n = 0; n < markers.size(); ++n) {
    for (std::size_t at : found.of(n)) {
      if (isWholeWord(text, static_cast<std::size_t>(from) + at, markers.name(n).size())) return true;
    }
  }
  return false;
}

namespace {
bool isMoneyOrOrganisation(std::string_view label) {
  std::string l = lowerText(label);
  return l == "money" || l == "organization" || l == "organisation" || l == "company name";
}
}  // namespace

bool isAmountOverlappingOtherEntity(const std::vector<Entity>& entities, const Entity& e) {
  // The amount itself and its duplicates are labelled "amount", which is no
  // money or organisation label, so they never count.
  for (const Entity& o : entities) {
    if (!isMoneyOrOrganisation(o.Label)) continue;
    bool contains = o.Start <= e.Start && e.End <= o.End;
    bool overlaps = spansOverlap(e.Start, e.End, o.Start, o.End);
    if (contains || overlaps) return true;
  }
  return false;
}

AmountOverlapIndex::AmountOverlapIndex(const std::vector<Entity>& entities) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const Entity& o : entities)
    if (isMoneyOrOrganisation(o.Label)) spans.emplace_back(o.Start, o.End);
  std::sort(spans.begin(), spans.end());
  int64_t maxEnd = INT64_MIN;
  for (const auto& [start, end] : spans) {
    starts_.push_back(start);
    maxEnd = std::max(maxEnd, end);
    maxEnds_.push_back(maxEnd);
  }
}

bool AmountOverlapIndex::overlaps(const Entity& e) const {
  // Largest End among the spans starting before `limit` (or at it, when inclusive).
  auto maxEndBefore = [&](int64_t limit, bool inclusive) {
    auto it = inclusive ? std::upper_bound(starts_.begin(), starts_.end(), limit)
                        : std::lower_bound(starts_.begin(), starts_.end(), limit);
    return it == starts_.begin() ? INT64_MIN : maxEnds_[static_cast<std::size_t>(it - starts_.begin()) - 1];
  };
  // o overlaps e: o.Start < e.End and o.End > e.Start; o contains e: o.Start <= e.Start and o.End >= e.End.
  return maxEndBefore(e.End, false) > e.Start || maxEndBefore(e.Start, true) >= e.End;
}

bool isStandaloneCitationPrefix(std::string_view text, const Entity& e) {
  if (text.empty()) return false;
  std::string key = lowerText(unicode::TrimWhiteSpace(e.Text));
  if (!contains(ruleTables().citationWords, key)) return false;
  if (e.End < 0 || e.End > static_cast<int64_t>(text.size())) return false;
  std::size_t i = static_cast<std::size_t>(e.End);
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '.' || c == ',') {
      ++i;
    } else if (text.substr(i, 2) == "\xC2\xA0") {
      i += 2;
    } else {
      break;
    }
  }
  if (i >= text.size()) return false;
  char c = text[i];
  if (c >= '0' && c <= '9') return true;
  static constexpr std::string_view kRoman{"CDILMVX"};
  if (kRoman.find(c) == std::string_view::npos) return false;
  std::size_t run = 0;
  while (run < 6 && i < text.size() && kRoman.find(text[i]) != std::string_view::npos) {
    ++run;
    ++i;
  }
  return i >= text.size() || !isAsciiLetter(text[i]);
}

}  // namespace ordavix::pii
