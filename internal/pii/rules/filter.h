// FilterFalsePositivesWithLang: the false-positive filter the post-processing
// runs over the span model's findings, the keyword organisations, the
// secondary model's additions and the final list.
//
//   std::vector<Entity> kept = FilterFalsePositivesWithLang(found, text, "de");
//
// Returns the surviving entities in their input order, some relabelled
// ("date of birth" -> "date"), cut (at phrase-boundary words of lang, at
// punctuation, to their first line, past noise words) or grown (persons over
// titles, hyphenated parts and a surname). It never adds an entity. lang is
// "en", "de", "fr", "it"; any other code (or "unknown", or empty) uses the
// boundary words of all four. Offsets are byte offsets into text.
// Pure over the read-only rule tables; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

std::vector<Entity> FilterFalsePositivesWithLang(const std::vector<Entity>& entities, std::string_view text,
                                                 std::string_view lang);

}  // namespace ordavix::pii
