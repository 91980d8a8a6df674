/*
 * Finds reference numbers, currency amounts and dates by pattern, and the place written before a
 * date. The first three gather candidate spans from the text alone and leave the merge with the
 * given entities to replaceByTextCandidates. DetectCityBeforeDate returns additions only and
 * checks the overlaps itself.
 */
#include "internal/pii/rules/reference_dates.h"

#include "internal/pii/rules/contained_merge.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

// Whole matches of each pattern in table order, each span once.
void collectWholeMatches(CandidateSpans& found, std::string_view text, const std::vector<Pattern>& table,
                         std::string_view label, double score) {
  for (const Pattern& p : table) {
    for (const Match& m : p.FindAll(text)) found.add(m.Start, m.End, label, score);
  }
}

// The table's whole matches, remembered under the table.
MergeResult scanTable(std::string_view text, const std::vector<Entity>& entities,
                      const std::vector<Pattern>& table, std::string_view label, double score) {
  // The address of the table is the key for the remembered candidates, so a table must be scanned
  // with the same label and score each time.
  return replaceByTextCandidates(text, &table, entities, [&](CandidateSpans& found) {
    collectWholeMatches(found, text, table, label, score);
  });
}

}  // namespace

MergeResult DetectReferenceNumbers(std::string_view text, const std::vector<Entity>& entities) {
  const RuleTables& t = ruleTables();
  // The remembered candidates also include the order numbers added below, so no other scan may use
  // this table as its key.
  return replaceByTextCandidates(text, &t.referenceNumberPatterns, entities, [&](CandidateSpans& found) {
    constexpr std::string_view kLabel = "registration number";
    collectWholeMatches(found, text, t.referenceNumberPatterns, kLabel, rule_score::kReferenceNumber);
    for (const Match& m : t.orderNumberPattern.FindAll(text)) {
      Span number = m.group(1);
      if (number.matched()) found.add(number.Start, number.End, kLabel, rule_score::kReferenceNumber);
    }
  });
}

MergeResult DetectCurrencyAmounts(std::string_view text, const std::vector<Entity>& entities) {
  return scanTable(text, entities, ruleTables().currencyPatterns, "currency amount", rule_score::kPattern);
}

MergeResult DetectDates(std::string_view text, const std::vector<Entity>& entities) {
  return scanTable(text, entities, ruleTables().datePatterns, "date", rule_score::kPattern);
}

std::vector<Entity> DetectCityBeforeDate(std::string_view text, const std::vector<Entity>& entities) {
  const RuleTables& t = ruleTables();
  const SpanIndex index(entities);
  std::vector<Entity> added;
  for (const Match& m : t.cityBeforeDatePattern.FindAll(text)) {
    Span word = m.group(1);
    if (!word.matched()) continue;
    std::string key = normaliseWord(text.substr(word.Start, word.End - word.Start));
    if (inSortedList(t.stopWords, key) || inSortedList(t.genericNouns, key)) continue;
    // Only the word itself is tested: in "Lugano, 3 marzo 2024" it spans bytes 0 to 6 and the date
    // starts at 8, so a date already found does not block the place. The index holds just the
    // given entities, not the additions.
    if (index.anyOverlapping(word.Start, word.End)) continue;
    added.push_back(spanEntity(text, word.Start, word.End, "address", rule_score::kAddress));
  }
  return added;
}

}  // namespace ordavix::pii
