// Swiss and US public bodies: full names from the gazetteers (any letter case
// after a capital first letter), then the case-sensitive acronyms.
#include "internal/base/unicode.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/gazetteer_search.h"
#include "internal/pii/rules/org_blocking.h"
#include "internal/pii/rules/organisations.h"
#include "internal/pii/rules/rule_tables.h"

namespace ordavix::pii {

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

// Shared by the two detectors below, which differ only in their tables. Full names are taken
// before acronyms, so an acronym within a name already taken is blocked by it.
std::vector<Entity> detectBodies(std::string_view text, const std::vector<Entity>& entities,
                                 const GazetteerSearch& names, const Pattern& acronymPattern,
                                 const StringMap& acronyms) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  OrgBlocking blocks(entities, OrgBlocking::kStrictInside);
  auto take = [&](std::size_t s, std::size_t e, double score) {
    if (blocks.blocked(static_cast<int64_t>(s), static_cast<int64_t>(e))) return;
    // Each body taken becomes a range for later candidates. A longer name met after a shorter one
    // inside it can still be taken, so results may overlap.
    blocks.add(static_cast<int64_t>(s), static_cast<int64_t>(e));
    found.push_back(organisation(text, s, e, score));
  };

  Occurrences occ = names.FindInText(text);
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::size_t length = names.name(n).size();
    for (std::size_t s : occ.of(n)) {
      // The end comes from the length of the listed name, so an occurrence must span exactly as
      // many bytes as that name.
      std::size_t e = s + length;
      // Only whole words count; a name that is part of a longer word is skipped.
      if (wordCharBefore(text, s) || wordCharAt(text, e)) continue;
      if (!isUpperChar(unicode::DecodeAt(text, s).cp)) continue;
      take(s, e, 0.9);
    }
  }
  for (const Match& m : acronymPattern.FindAll(text)) {
    std::string_view key = text.substr(m.Start, m.End - m.Start);
    // The pattern merely proposes acronyms; one that is not a key of the table is dropped.
    if (acronyms.find(key) == acronyms.end()) continue;
    take(static_cast<std::size_t>(m.Start), static_cast<std::size_t>(m.End), 0.88);
  }
  return found;
}

}  // namespace

std::vector<Entity> DetectSwissOrgs(std::string_view text, const std::vector<Entity>& entities) {
  const RuleTables& t = ruleTables();
  // The search is built from the table once, on the first call. Each detector holds its own
  // static, because the two lists differ.
  static const GazetteerSearch names(t.sortedSwissOrgs);
  return detectBodies(text, entities, names, t.swissAcronymPattern, t.swissOrgAcronyms);
}

std::vector<Entity> DetectUSFederalOrgs(std::string_view text, const std::vector<Entity>& entities) {
  const RuleTables& t = ruleTables();
  static const GazetteerSearch names(t.sortedUSOrgs);
  return detectBodies(text, entities, names, t.usAcronymPattern, t.usOrgAcronyms);
}

}  // namespace ordavix::pii
