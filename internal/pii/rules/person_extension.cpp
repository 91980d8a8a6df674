#include "internal/pii/rules/person_extension.h"

#include "internal/base/unicode.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/organisations.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/rules/word_tests.h"

namespace ordavix::pii {

namespace {

bool fits(std::string_view text, const Entity& e) {
  return e.Start >= 0 && e.Start <= e.End && e.End <= static_cast<int64_t>(text.size());
}

bool isPerson(const Entity& e) { return lowerText(e.Label) == "person"; }

void setSpan(std::string_view text, Entity& e, std::size_t start, std::size_t end) {
  e.Start = static_cast<int64_t>(start);
  e.End = static_cast<int64_t>(end);
  e.Text = std::string(text.substr(start, end - start));
}

bool upperAt(std::string_view text, std::size_t at) {
  return at < text.size() && isUpperChar(unicode::DecodeAt(text, at).cp);
}

// End of the word that starts at `from`: the first byte of `stops`, or the text's end.
std::size_t wordEnd(std::string_view text, std::size_t from, std::string_view stops) {
  std::size_t end = text.find_first_of(stops, from);
  return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

Entity extendPersonWithTitle(std::string_view text, Entity e) {
  if (!fits(text, e) || e.Start == 0) return e;
  const RuleTables& t = ruleTables();
  const std::size_t end = static_cast<std::size_t>(e.End);
  std::size_t from = static_cast<std::size_t>(e.Start);  // the person's start so far
  std::size_t words = countWords(text.substr(from, end - from));
  while (from > 0) {
    std::size_t wordEnd = from;
    while (wordEnd > 0 && (text[wordEnd - 1] == ' ' || text[wordEnd - 1] == '\t')) --wordEnd;
    if (wordEnd == 0) break;
    std::size_t wordStart = wordEnd;
    while (wordStart > 0) {
      char c = text[wordStart - 1];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\'') break;
      // U+2019 RIGHT SINGLE QUOTATION MARK ends in 0x99 after E2 80.
      if (wordStart >= 3 && text.substr(wordStart - 3, 3) == "\xE2\x80\x99") break;
      --wordStart;
    }
    if (wordStart == wordEnd) break;
    std::string_view word = text.substr(wordStart, wordEnd - wordStart);
    std::string f = normaliseWord(word);
    if (inList(t.titleWords, f) && !inList(t.roleNouns, f)) {
      // Growth over titles stops at the length of a name: in a run of
      // repeated titles ("Dr. Dr. Dr. …") every person would otherwise
      // become as long as the run.
      if (words >= kMaxNameWords) break;
      from = wordStart;
      ++words;
      continue;
    }
    // A word that ends a sentence ("Rossi." before "Rossi sagte") belongs to
    // the sentence before: growing over it would make the person overlap the
    // earlier name, and the longer of the two would then hide this one.
    if (startsUpper(word) && countWords(text.substr(from, end - from)) == 1 && !inList(t.articleWords, f) &&
        !inList(t.pronounWords, f) && !inList(t.roleNouns, f) && !isSentenceEndingToken(word))
      from = wordStart;
    break;
  }
  if (from != static_cast<std::size_t>(e.Start)) setSpan(text, e, from, end);
  return e;
}

Entity extendPersonWithHyphen(std::string_view text, Entity e) {
  if (!isPerson(e) || !fits(text, e)) return e;
  static constexpr std::string_view kStops{" \t\n.,()[]/:;"};
  for (;;) {
    std::size_t end = static_cast<std::size_t>(e.End);
    if (end >= text.size() || text[end] != '-' || !upperAt(text, end + 1)) break;
    std::size_t partEnd = wordEnd(text, end + 1, kStops);
    if (partEnd - (end + 1) < 2) break;
    setSpan(text, e, static_cast<std::size_t>(e.Start), partEnd);
  }
  return e;
}

Entity extendPersonWithSurname(std::string_view text, Entity e) {
  if (!isPerson(e) || !fits(text, e)) return e;
  const RuleTables& t = ruleTables();
  std::vector<std::string_view> words = fieldWords(e.Text);
  if (words.empty() || !inList(t.titleWords, normaliseWord(words[0]))) return e;
  std::size_t end = static_cast<std::size_t>(e.End);
  if (end >= text.size() || text[end] != ' ' || !upperAt(text, end + 1)) return e;
  static constexpr std::string_view kStops{" \t\n.,!\"()[]/:;?"};
  std::size_t wEnd = wordEnd(text, end + 1, kStops);
  if (wEnd - (end + 1) < 2) return e;
  std::string w = normaliseWord(text.substr(end + 1, wEnd - end - 1));
  for (const WordList* l : {&t.articleWords, &t.roleNouns, &t.titleWords, &t.genericOrgWords, &t.genericNouns,
                            &t.stopWords, &t.pronounWords})
    if (inList(*l, w)) return e;
  setSpan(text, e, static_cast<std::size_t>(e.Start), wEnd);
  return e;
}

}  // namespace ordavix::pii
