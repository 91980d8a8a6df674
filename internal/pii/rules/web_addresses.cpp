/*
 * Finds web, IP and e-mail addresses with the patterns of the rule tables and merges them into the
 * entity list. Each detector turns its matches into candidates of one common score and gives them
 * to a merge that settles overlaps. URLs take the shared containment merge; IP and e-mail
 * addresses take candidatesWin, where they displace whatever they touch.
 */
#include "internal/pii/rules/web_addresses.h"

#include "internal/pii/rules/contained_merge.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

constexpr double kScore = rule_score::kPattern;

bool trimmedFromUrl(char c) { return c == ',' || c == '.' || c == ')' || c == ';' || c == ']'; }

// The entities no candidate overlaps, in order, then the candidates.
MergeResult candidatesWin(const std::vector<Entity>& entities, std::vector<Entity> candidates) {
  if (candidates.empty()) return {entities, {}};
  const SpanIndex index(candidates);
  MergeResult result;
  for (const Entity& e : entities) {
    if (!index.anyOverlapping(e.Start, e.End)) result.Merged.push_back(e);
  }
  // Appending leaves Merged out of text order, so callers sort it. The candidates are copied here
  // because the next line moves them into Added.
  result.Merged.insert(result.Merged.end(), candidates.begin(), candidates.end());
  result.Added = std::move(candidates);
  return result;
}

}  // namespace

MergeResult DetectURLs(std::string_view text, const std::vector<Entity>& entities) {
  CandidateSpans found(text);
  for (const Pattern& p : ruleTables().urlPatterns) {
    for (const Match& m : p.FindAll(text)) {
      // Closing marks of the sentence around the address come off one by one, so a match ending in
      // ")." loses both. A match made only of such marks shrinks to nothing and is not added.
      int64_t end = m.End;
      while (m.Start < end && trimmedFromUrl(text[end - 1])) --end;
      if (m.Start < end) found.add(m.Start, end, "website", kScore);
    }
  }
  return replaceContainedEntities(entities, found.entities());
}

MergeResult DetectIPs(std::string_view text, const std::vector<Entity>& entities) {
  CandidateSpans found(text);
  for (const Pattern& p : ruleTables().ipPatterns) {
    for (const Match& m : p.FindAll(text)) found.add(m.Start, m.End, "ip address", kScore);
  }
  return candidatesWin(entities, found.take());
}

MergeResult DetectEmails(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> candidates;
  for (const Match& m : ruleTables().emailPattern.FindAll(text)) {
    Span address = m.group(1);
    if (address.matched())
      candidates.push_back(spanEntity(text, address.Start, address.End, "email", kScore));
  }
  return candidatesWin(entities, std::move(candidates));
}

}  // namespace ordavix::pii
