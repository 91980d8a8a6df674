// Titled persons: a person named after an honorific, a salutation or a
// professional title ("Dott.ssa Maria Rossi" -> "Maria Rossi", "Dear Mr
// Smith" -> "Smith", "Sehr geehrte Frau Meier" -> "Meier"), with the
// French "M." taken only in French or undetermined text.
//
//   MergeResult r = DetectTitledPersonsWithLang(text, entities, "fr");
//   entities = sortEntitiesByStart(std::move(r.Merged));
//
// The persons ("person", score 0.8) join the list by replaceContainedEntities.
// lang is the document's language code ("en", "de", "fr", "it", "unknown")
// or empty. Offsets are byte offsets into text. Pure over the read-only rule
// tables; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"

namespace ordavix::pii {

MergeResult DetectTitledPersonsWithLang(std::string_view text, const std::vector<Entity>& entities,
                                        std::string_view lang);

}  // namespace ordavix::pii
