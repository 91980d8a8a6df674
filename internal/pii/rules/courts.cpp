// Courts: a court word with a connector and a name that holds a Swiss place,
// and US federal court citations.
#include "internal/base/unicode.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/org_blocking.h"
#include "internal/pii/rules/organisations.h"
#include "internal/pii/rules/places.h"
#include "internal/pii/rules/rule_tables.h"

namespace ordavix::pii {

namespace {

// Takes the half-open byte range [s, e), which must lie inside `text`; the entity holds its own
// copy of those bytes.
Entity court(std::string_view text, std::size_t s, std::size_t e) {
  Entity c;
  c.Label = "organization";
  c.Text = std::string(text.substr(s, e - s));
  c.Start = static_cast<int64_t>(s);
  c.End = static_cast<int64_t>(e);
  c.Score = 0.88;
  return c;
}

}  // namespace

// Each match is trimmed first, so the capital, place and blocking tests and the stored offsets all
// see the same final span. A match "Gericht Bern)." of 14 bytes ends up as the 12 bytes "Gericht
// Bern".
std::vector<Entity> DetectCompoundCourts(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  OrgBlocking blocks(entities, OrgBlocking::kStrictInside, /*nonEmptyOnly=*/true);
  static constexpr std::string_view kTrailing{" \t.,)]:;"};
  for (const Match& m : ruleTables().courtPattern.FindAll(text)) {
    std::size_t s = static_cast<std::size_t>(m.Start), e = static_cast<std::size_t>(m.End);
    while (e > s && kTrailing.find(text[e - 1]) != std::string_view::npos) --e;
    if (e == s) continue;
    // courtExpr ignores the case of the court word, so a lower-case start has to be rejected here;
    // decoding a whole code point lets "Ä" count as a capital.
    if (!isUpperChar(unicode::DecodeAt(text, s).cp)) continue;
    if (!namesSwissPlace(text.substr(s, e - s))) continue;
    if (blocks.blocked(static_cast<int64_t>(s), static_cast<int64_t>(e))) continue;
    // Registered only once every test has passed, so a rejected match cannot block a later one.
    blocks.add(static_cast<int64_t>(s), static_cast<int64_t>(e));
    found.push_back(court(text, s, e));
  }
  return found;
}

// Matches are taken as they stand, without trimming or a place test; earlier finds join the given
// entities in `blocks`.
std::vector<Entity> DetectUSCourts(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  OrgBlocking blocks(entities, OrgBlocking::kStrictInside);
  for (const Match& m : ruleTables().usCourtPattern.FindAll(text)) {
    if (blocks.blocked(m.Start, m.End)) continue;
    blocks.add(m.Start, m.End);
    found.push_back(court(text, static_cast<std::size_t>(m.Start), static_cast<std::size_t>(m.End)));
  }
  return found;
}

}  // namespace ordavix::pii
