// The organisation detectors: companies by legal form ("Hans Muster AG",
// "Meier & Partner"), Swiss and US public bodies by full name and acronym,
// courts whose name holds a Swiss place, and US federal court citations.
//
//   std::vector<Entity> added = DetectSwissOrgs(text, entities);   // only the new entities
//
// Each detector reads the entities found so far (their "organization" and
// "company name" spans block overlapping candidates) and returns only its
// additions, in the order found; the caller appends them and re-sorts by
// Start. Offsets are byte offsets into text and Text is exactly the bytes
// Start..End. Pure over the read-only rule tables; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

std::vector<Entity> DetectCompaniesBySuffix(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectSwissOrgs(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectUSFederalOrgs(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectCompoundCourts(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectUSCourts(std::string_view text, const std::vector<Entity>& entities);

// A word of 2+ bytes whose last byte is . ! or ? after a lower-case
// character: "Zurich." and "Inc." end the walk over a company name, "S.A." does not.
bool isSentenceEndingToken(std::string_view word);

}  // namespace ordavix::pii
