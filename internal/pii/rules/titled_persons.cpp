#include "internal/pii/rules/titled_persons.h"

#include <set>
#include <utility>

#include "internal/pii/rules/contained_merge.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

bool isBlank(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }

// Titles, stop words, articles and pronouns lead into the name.
bool isLeadingWord(std::string_view word) {
  const RuleTables& t = ruleTables();
  const std::string w = normaliseWord(word);
  return inList(t.titleWords, w) || inList(t.stopWords, w) || inList(t.articleWords, w) ||
         inList(t.pronounWords, w);
}

// The adjective of the German salutation "Sehr geehrte(r)".
bool isSalutationAdjective(std::string_view word) {
  const std::string w = normaliseWord(word);
  return w == "geehrte" || w == "geehrter";
}

struct WordAt {
  std::size_t start, end;  // byte offsets into the text
};

std::vector<WordAt> blankSeparatedWords(std::string_view text, std::size_t a, std::size_t b) {
  std::vector<WordAt> words;
  std::size_t i = a;
  while (i < b) {
    while (i < b && isBlank(text[i])) ++i;
    if (i == b) break;
    const std::size_t start = i;
    while (i < b && !isBlank(text[i])) ++i;
    words.push_back({start, i});
  }
  return words;
}

// Where the person starts in text[a, b): past the leading titles, stop
// words, articles and pronouns when a word remains; a when every word leads.
std::size_t personStart(std::string_view text, std::size_t a, std::size_t b) {
  const std::vector<WordAt> words = blankSeparatedWords(text, a, b);
  auto leading = [&](std::size_t i) {
    return isLeadingWord(text.substr(words[i].start, words[i].end - words[i].start));
  };
  std::size_t i = 0;
  while (i < words.size() && leading(i)) ++i;
  // "Sehr geehrter Herr Müller": the walk would stop at the salutation's
  // adjective and leave a lower-case phrase that the final filter drops.
  // Past it when titles follow it and a name follows them ("Sehr geehrte
  // Damen" keeps stopping there).
  if (i < words.size() && isSalutationAdjective(text.substr(words[i].start, words[i].end - words[i].start))) {
    std::size_t j = i + 1;
    while (j < words.size() && leading(j)) ++j;
    if (j > i + 1 && j < words.size()) i = j;
  }
  if (i == 0 || i == words.size()) return a;
  return words[i].start;  // past the leading words and the blanks after them
}

}  // namespace

MergeResult DetectTitledPersonsWithLang(std::string_view text, const std::vector<Entity>& entities,
                                        std::string_view lang) {
  const bool frenchHonorific = lang.empty() || lang == "fr" || lang == "unknown";
  std::vector<Entity> candidates;
  std::set<std::pair<std::size_t, std::size_t>> seen;
  for (const Span m : ruleTables().titledPersonPattern.FindAllSpans(text)) {
    std::size_t a = static_cast<std::size_t>(m.Start), b = static_cast<std::size_t>(m.End);
    // "M. Dupont" is French; in other languages "M." is an initial.
    if (text.substr(a, 2) == "M." && !frenchHonorific) continue;
    // The name part of the pattern runs on over line breaks ("Herr Müller\n\n");
    // they are trimmed with the spaces and punctuation, so that redacting the
    // person keeps the paragraph.
    while (a < b) {
      const char c = text[b - 1];
      if (!isBlank(c) && c != ',' && c != '-' && c != '.' && c != ';') break;
      --b;
    }
    if (b - a <= 4) continue;
    a = personStart(text, a, b);
    if (b - a <= 1) continue;
    if (!seen.emplace(a, b).second) continue;
    candidates.push_back(spanEntity(text, static_cast<int64_t>(a), static_cast<int64_t>(b), "person",
                                    rule_score::kTitledPerson));
  }
  return replaceContainedEntities(entities, candidates);
}

}  // namespace ordavix::pii
