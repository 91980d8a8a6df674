// Pseudonym map: turns the entities that will be replaced into one stable
// marker per distinct text, such as "[[PII_PERSON_001]]".
//
// Texts are numbered per slug (the label's short upper-case name) in the order
// in which they occur in the document. Shorter forms of a person's or an
// organisation's name (the surname alone, the first name alone) share the
// number of the fullest form and get a letter: the full name "_A", the
// variants "_B", "_C", ... in the order of their first word in the full name.
//
//   PseudonymMap m = BuildPseudonymMap(PickNonOverlapping(entities));
//   m.Markers.at(textKey("John Smith"))   // "[[PII_PERSON_001_A]]"
//   m.Surfaces.at("john smith")           // "John Smith" (case of the first entity)
//
// Both maps are keyed by text key (text_key.h); entities whose text key is
// empty take no part.
//
// Thread-safety: every function here is pure. The label-to-slug table is built
// once on first use and is read-only afterwards, so any number of threads may call
// these functions at once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

// Label (lower case, matched exactly) -> slug.
using LabelSlugTable = std::map<std::string, std::string, std::less<>>;

// Builds a fresh copy of the fixed label-to-slug table (58 rows).
LabelSlugTable BuildLabelSlugs();
// The process-wide table: built by the first call (thread-safe), then shared
// read-only for the life of the program. The rule tables' start-up sequence
// calls it so that the table exists before the first detection.
const LabelSlugTable& labelSlugs();

// The slug of a label: its row in labelSlugs() when the label is there exactly
// as given; otherwise the label trimmed of White_Space, each U+0020 turned into
// "_", and upper-cased ("case id" -> "CASE_ID").
std::string LabelToSlug(std::string_view label);

// Bijective base 26 from 0: 0 "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA";
// a negative number gives "".
std::string letterID(int64_t n);

// "[[PII_<slug>_<number, at least three digits>]]", with "_<variant>" before
// the closing brackets when variant is not empty.
std::string formatMarker(std::string_view slug, int64_t number, std::string_view variant = {});

struct PseudonymMap {
  // text key -> marker
  std::map<std::string, std::string, std::less<>> Markers;
  // text key -> the trimmed text of the first entity with that key (case kept)
  std::map<std::string, std::string, std::less<>> Surfaces;
};

// The markers and surface forms of every distinct text key of the entities.
// The list is only read; its order decides the label and surface form of a key
// and breaks ties. Callers normally pass PickNonOverlapping's result.
PseudonymMap BuildPseudonymMap(const std::vector<Entity>& entities);

}  // namespace ordavix::pii
