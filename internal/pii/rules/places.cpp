/*
 * Finds place names and Swiss licence plates by gazetteer search or pattern, then checks each
 * candidate against what is already known. The detectors turn the given entities into a RangeSet
 * of blocking ranges and add each accepted finding to it, so an earlier finding can block a later
 * one in the same call. The order of the names in a gazetteer therefore decides which of two
 * overlapping names wins. The gazetteer searches are built once and shared, and the Swiss place
 * candidates are also remembered per text.
 */
#include "internal/pii/rules/places.h"

#include <algorithm>

#include "internal/base/unicode.h"
#include "internal/pii/rules/gazetteer_search.h"
#include "internal/pii/rules/range_set.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/text_scans.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

// The Swiss places of more than 3 bytes, lower-cased, in their written order.
std::vector<std::string> swissPlaceNames() {
  std::vector<std::string> out;
  for (const std::string& p : ruleTables().swissPlaces) {
    std::string lower = lowerText(p);
    // The length is counted in bytes after lower-casing: "zug" has 3 and is dropped, "chur" has 4
    // and stays.
    if (lower.size() > 3) out.push_back(std::move(lower));
  }
  return out;
}

// One search per gazetteer, built on first use and shared by all calls.
struct PlaceSearches {
  GazetteerSearch swissPlaces{swissPlaceNames()};
  // The same names again for exact membership tests, which isSwissPlaceAfterPreposition needs for
  // a span it already has.
  WordList swissPlaceSet = stringSet(swissPlaceNames());
  GazetteerSearch countries{ruleTables().sortedCountries};
  GazetteerSearch cities{ruleTables().sortedGlobalCities};
};

// The static is initialised once even when threads race for it, and it lives until the program
// ends, so references into it may be kept.
const PlaceSearches& searches() {
  static const PlaceSearches s;
  return s;
}

Entity finding(std::string_view text, std::size_t s, std::size_t e, std::string_view label, double score) {
  return spanEntity(text, static_cast<int64_t>(s), static_cast<int64_t>(e), label, score);
}

// A gazetteer occurrence counts when it is a whole word that the text
// writes with a capital.
bool counted(std::string_view text, std::size_t s, std::size_t e) {
  // The occurrence was found in lower case, so the capital is read from the original text, as a
  // whole character because a name may start with a non-ASCII letter. "Chur" in "Churfirsten"
  // fails on the letter after it.
  return !wordCharBefore(text, s) && !wordCharAt(text, e) && unicode::IsUpper(unicode::DecodeAt(text, s).cp);
}

bool afterLocativePreposition(std::string_view text, std::size_t s) {
  std::string word = precedingWord(text, s);
  return !word.empty() && inList(ruleTables().locativePrepositions, word);
}

// The spans of the entities with Start < End, tagged 1 when tag(e) holds.
template <class Tag>
RangeSet blockingRanges(const std::vector<Entity>& entities, Tag tag) {
  std::vector<RangeSet::Range> spans;
  spans.reserve(entities.size());
  for (const Entity& e : entities) {
    // Empty spans must stay out: RangeSet counts one inside a candidate as overlapping, and
    // detectGazetteerPlaces divides by the span's length.
    if (e.Start < e.End) spans.push_back({e.Start, e.End, tag(e) ? 1 : 0});
  }
  return RangeSet(std::move(spans));
}

// Holds the search by reference, so the search must outlive the rule; the callers pass the shared
// static ones.
struct GazetteerRule {
  const GazetteerSearch& names;
  bool needsPreposition;
  // The share of a non-place entity that a name must cover to stand over it.
  double (*shareNeeded)(std::size_t nameBytes);
};

// Countries and cities: a name may stand inside a clearly longer place, and
// over another entity only when it covers most of it.
std::vector<Entity> detectGazetteerPlaces(std::string_view text, const std::vector<Entity>& entities,
                                          const GazetteerRule& rule) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  const Occurrences occ = rule.names.FindInText(text);
  if (occ.empty()) return found;
  RangeSet ranges = blockingRanges(entities, [](const Entity& e) { return isLocationishLabel(e.Label); });
  // Names are tried in gazetteer order, not by position, so the findings are not sorted by Start.
  for (std::size_t n = 0; n < rule.names.size(); ++n) {
    const std::size_t length = rule.names.name(n).size();
    const double share = rule.shareNeeded(length);
    for (std::size_t start : occ.of(n)) {
      const std::size_t end = start + length;
      if (!counted(text, start, end)) continue;
      if (rule.needsPreposition && !afterLocativePreposition(text, start)) continue;
      const auto s = static_cast<int64_t>(start), e = static_cast<int64_t>(end);
      const bool blocked = ranges.anyOverlapping(s, e, [&](const RangeSet::Range& r) {
        const int64_t span = r.End - r.Start;
        // An entity that is no place blocks the name unless the name covers at least the needed
        // share of its bytes.
        if (r.Tag == 0) {
          const int64_t covered = std::min(e, r.End) - std::max(s, r.Start);
          return static_cast<double>(covered) / static_cast<double>(span) < share;
        }
        // A place blocks the name unless it contains the name and is at least 4 bytes longer: a
        // 6-byte name stands inside a place of 10 bytes but not inside one of 9. An equal span
        // blocks too, which keeps repeats out.
        return !(r.Start <= s && e <= r.End && span >= (e - s) + 4);
      });
      if (blocked) continue;
      // Tag 1 puts the finding under the rule for places: a much shorter name inside it can still
      // be found later, but a longer name around it cannot.
      ranges.add(s, e, 1);
      found.push_back(finding(text, start, end, "location", rule_score::kPlace));
    }
  }
  return found;
}

// Labels of entities that a plate may cover. DetectSwissPlates lets such an entity lie inside its
// match, while an overlapping entity with another label blocks the plate.
bool isNumberLikeLabel(std::string_view label) {
  static constexpr std::string_view kLabels[] = {"amount",
                                                 "date",
                                                 "time",
                                                 "percentage",
                                                 "duration",
                                                 "number",
                                                 "quantity",
                                                 "identity card number",
                                                 "identity document number",
                                                 "national id number",
                                                 "registration number",
                                                 "license plate number"};
  const std::string lower = lowerText(label);
  return std::find(std::begin(kLabels), std::end(kLabels), lower) != std::end(kLabels);
}

}  // namespace

bool isLocationishLabel(std::string_view label) {
  const std::string lower = lowerText(label);
  return lower == "location" || lower == "address" || lower == "city" || lower == "country" ||
         lower == "state";
}

std::string precedingWord(std::string_view text, std::size_t pos) {
  // Clamping pos keeps the reads inside the text. With "nach  Zürich" and pos 6, the two spaces
  // take i back to 4, which becomes the end of the word, and the letters take it to 0, giving
  // "nach".
  std::size_t i = std::min(pos, text.size());
  while (i > 0) {
    const char c = text[i - 1];
    if (c != ' ' && c != '\t' && c != '\n' && c != ',' && c != ':' && c != ';') break;
    --i;
  }
  const std::size_t end = i;
  while (i > 0) {
    // Steps back by whole characters, so a multi-byte letter is neither split nor taken for the
    // edge of the word.
    const unicode::Decoded d = unicode::DecodeBefore(text, i);
    if (!isWordRune(d.cp)) break;
    i -= d.len;
  }
  return lowerText(text.substr(i, end - i));
}

bool namesSwissPlace(std::string_view name) {
  const GazetteerSearch& places = searches().swissPlaces;
  const std::string lowered = lowerPreservingLength(name);
  const Occurrences occ = places.Find(lowered);
  for (std::size_t n = 0; n < places.size(); ++n) {
    const std::size_t at = occ.first(n);
    // An absent place has to be skipped before its end is computed, because npos plus a length
    // wraps round.
    if (at == std::string_view::npos) continue;
    if (!wordCharBefore(lowered, at) && !wordCharAt(lowered, at + places.name(n).size())) return true;
  }
  return false;
}

bool isSwissPlaceAfterPreposition(std::string_view text, const Entity& e) {
  if (lowerText(e.Label) != "address") return false;
  // These checks come before the casts to unsigned offsets: a negative Start would turn into a
  // huge one and make substr throw.
  if (e.Start < 0 || e.Start >= e.End || e.End > static_cast<int64_t>(text.size())) return false;
  const std::string_view span = text.substr(e.Start, e.End - e.Start);
  return inList(searches().swissPlaceSet, lowerText(span)) &&
         afterLocativePreposition(text, static_cast<std::size_t>(e.Start));
}

std::vector<Entity> DetectSwissPlaces(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  // Which occurrences count depends on the text alone: found once per text
  // of the scans in use.
  static constexpr char kKey = 0;
  // The address of kKey identifies this scan among the remembered ones. The lambda must not read
  // entities, since its result can be reused in a call with other entities.
  const std::vector<std::pair<std::size_t, std::size_t>> candidates = TextScans::Remembered(text, &kKey, [&] {
    // Written order, not longest first: "basel" comes before "basel-stadt"
    // and wins where both start.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const GazetteerSearch& places = searches().swissPlaces;
    const Occurrences occ = places.FindInText(text);
    for (std::size_t n = 0; n < places.size() && !occ.empty(); ++n) {
      const std::size_t length = places.name(n).size();
      for (std::size_t start : occ.of(n)) {
        const std::size_t end = start + length;
        if (counted(text, start, end) && afterLocativePreposition(text, start))
          spans.emplace_back(start, end);
      }
    }
    return spans;
  });
  if (candidates.empty()) return found;
  // The tag plays no part here: overlapsAny lets an entity block whatever its label.
  RangeSet ranges = blockingRanges(entities, [](const Entity&) { return false; });
  for (const auto& [start, end] : candidates) {
    if (ranges.overlapsAny(static_cast<int64_t>(start), static_cast<int64_t>(end))) continue;
    ranges.add(static_cast<int64_t>(start), static_cast<int64_t>(end));
    found.push_back(finding(text, start, end, "address", rule_score::kAddress));
  }
  return found;
}

std::vector<Entity> DetectCountries(std::string_view text, const std::vector<Entity>& entities) {
  return detectGazetteerPlaces(
      text, entities, {searches().countries, false, [](std::size_t bytes) { return bytes > 8 ? 0.4 : 0.7; }});
}

// A city counts only after a locative preposition and needs a share of 0.55 at any length: 6 bytes
// of a 10-byte entity stand, 5 do not.
std::vector<Entity> DetectGlobalCities(std::string_view text, const std::vector<Entity>& entities) {
  return detectGazetteerPlaces(text, entities, {searches().cities, true, [](std::size_t) { return 0.55; }});
}

// Only places block here, and they do so on any overlap, without the exception for longer places;
// a finding may therefore overlap a person or an organisation.
std::vector<Entity> DetectCompoundPlaces(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  RangeSet ranges = blockingRanges(entities, [](const Entity& e) { return isLocationishLabel(e.Label); });
  for (const Span m : ruleTables().compoundPlacePattern.FindAllSpans(text)) {
    auto s = static_cast<std::size_t>(m.Start), e = static_cast<std::size_t>(m.End);
    // Drops separators the pattern took in at the end, so "Kanton Zürich. " ends after the "h".
    // Comparing bytes is enough, as no byte of a multi-byte UTF-8 character equals an ASCII one.
    while (e > s) {
      const char c = text[e - 1];
      if (c != ' ' && c != '\t' && c != '.' && c != ',' && c != ':' && c != ';') break;
      --e;
    }
    if (e == s || !namesSwissPlace(text.substr(s, e - s))) continue;
    const auto start = static_cast<int64_t>(s), end = static_cast<int64_t>(e);
    if (ranges.anyOverlapping(start, end, [](const RangeSet::Range& r) { return r.Tag == 1; })) continue;
    ranges.add(start, end, 1);
    found.push_back(finding(text, s, e, "location", rule_score::kSwissPlace));
  }
  return found;
}

std::vector<Entity> DetectSwissPlates(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  if (text.empty()) return found;
  const RuleTables& t = ruleTables();
  RangeSet ranges = blockingRanges(entities, [](const Entity& e) { return isNumberLikeLabel(e.Label); });
  for (const Match& m : t.swissPlatePattern.FindAll(text)) {
    const Span code = m.group(1), number = m.group(2);
    if (!code.matched() || !number.matched()) continue;
    // The code is looked up as written, without lower-casing.
    if (!contains(t.swissCantonCodes, text.substr(code.Start, code.End - code.Start))) continue;
    const std::string_view digitsPart = text.substr(number.Start, number.End - number.Start);
    // Only the digits count, not the separators between them: "123 456" has 6 and is within the
    // limits.
    const auto digits =
        std::count_if(digitsPart.begin(), digitsPart.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits < 3 || digits > 6) continue;
    // A canton code before a plain four-digit number (a year, a postcode) is no plate.
    if (digits == 4 && digitsPart.size() == 4) continue;
    // A "number" on "123 456" lies wholly inside "ZH 123 456" and does not block it; one that
    // reaches past the match does. The covered entity is not removed here, since only additions
    // are returned.
    const bool blocked = ranges.anyOverlapping(m.Start, m.End, [&](const RangeSet::Range& r) {
      return !(r.Tag == 1 && m.Start <= r.Start && r.End <= m.End);
    });
    if (blocked) continue;
    // Tag 0 makes the plate block every later match that overlaps it.
    ranges.add(m.Start, m.End, 0);
    found.push_back(finding(text, static_cast<std::size_t>(m.Start), static_cast<std::size_t>(m.End),
                            "license plate number", rule_score::kLicensePlate));
  }
  return found;
}

}  // namespace ordavix::pii
