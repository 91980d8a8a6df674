#include "internal/pii/rules/reference_dates.h"

#include "internal/pii/rules/contained_merge.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/rules/text_scans.h"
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

// The candidates depend on the text alone: reduced once per text of the
// scans in use, under the table's key.
MergeResult scanTable(std::string_view text, const std::vector<Entity>& entities,
                      const std::vector<Pattern>& table, std::string_view label, double score) {
  std::optional<std::vector<Entity>> local;
  const std::vector<Entity>& outer = TextScans::RememberedRef(
      text, &table,
      [&] {
        CandidateSpans found(text);
        collectWholeMatches(found, text, table, label, score);
        return outermostCandidates(found.entities());
      },
      local);
  return replaceByOutermostCandidates(entities, outer);
}

}  // namespace

MergeResult DetectReferenceNumbers(std::string_view text, const std::vector<Entity>& entities) {
  const RuleTables& t = ruleTables();
  std::optional<std::vector<Entity>> local;
  const std::vector<Entity>& outer = TextScans::RememberedRef(
      text, &t.referenceNumberPatterns,
      [&] {
        constexpr std::string_view kLabel = "registration number";
        CandidateSpans found(text);
        collectWholeMatches(found, text, t.referenceNumberPatterns, kLabel, rule_score::kReferenceNumber);
        for (const Match& m : t.orderNumberPattern.FindAll(text)) {
          Span number = m.group(1);
          if (number.matched()) found.add(number.Start, number.End, kLabel, rule_score::kReferenceNumber);
        }
        return outermostCandidates(found.entities());
      },
      local);
  return replaceByOutermostCandidates(entities, outer);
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
    if (index.anyOverlapping(word.Start, word.End)) continue;
    added.push_back(spanEntity(text, word.Start, word.End, "address", rule_score::kAddress));
  }
  return added;
}

}  // namespace ordavix::pii
