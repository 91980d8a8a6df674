// Text anonymisation: replaces the entities of a plain text by "[REDACTED]",
// by pseudonym markers (pseudonym.h), by the user's overrides or by whatever a
// caller's replacement function returns, and sweeps the text for further
// whole-word occurrences of texts already found so that a name found once is
// replaced everywhere.
//
//   std::string out = Anonymize("Anna wrote to Bob.", entities);
//   // "[REDACTED] wrote to [REDACTED]."
//   AnonymizeResult r = AnonymizeWithPseudonymsAndMarks(text, entities, overrides);
//   // r.Marks[i]: where replacement i now stands in r.Text (byte offsets),
//   //             Original = the replaced text
//
// Every entity offset is a half-open byte offset into the given text. Entities
// outside the text, inverted or overlapping a kept one are left alone.
//
// Thread-safety: all functions are pure and reentrant. A replacement function
// is called synchronously on the caller's thread, exactly once per replaced
// entity, from the last entity of the text to the first, so it may keep its
// own counter.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

// Entity -> its replacement text. An empty function means "[REDACTED]".
using ReplacementFunc = std::function<std::string(const Entity&)>;
// Text key (text_key.h) -> the pseudonym the user typed; an empty value counts
// as no override.
using PseudonymOverrides = std::map<std::string, std::string, std::less<>>;

inline constexpr std::string_view kRedactedPlaceholder = "[REDACTED]";

struct AnonymizeResult {
  std::string Text;
  // One per replacement, sorted by Start: Label, Score and Source of the
  // replaced entity; Text the replacement; Start/End its byte range in Text;
  // Original the replaced entity's Text.
  std::vector<Entity> Marks;
};

// "[REDACTED]", or the rounded amount (Original) of an entity labelled exactly
// "amount" that carries one: Anonymize's replacement.
std::string placeholderReplacement(const Entity& e);

std::string Anonymize(std::string_view text, const std::vector<Entity>& entities);
std::string AnonymizeWith(std::string_view text, const std::vector<Entity>& entities,
                          const ReplacementFunc& fn);
std::string AnonymizeWithPseudonyms(std::string_view text, const std::vector<Entity>& entities);
// Pseudonym rule: an "amount" with an Original gives its Original; else a
// non-empty override of the entity's text key; else the key's marker from
// BuildPseudonymMap over PickNonOverlapping(entities); else "[REDACTED]".
std::string AnonymizeWithCustomPseudonyms(std::string_view text, const std::vector<Entity>& entities,
                                          const PseudonymOverrides& overrides = {});

// With an empty function every entity, "amount" included, becomes "[REDACTED]".
AnonymizeResult AnonymizeWithReplacementAndMarks(std::string_view text, const std::vector<Entity>& entities,
                                                 const ReplacementFunc& fn);
AnonymizeResult AnonymizeWithPseudonymsAndMarks(std::string_view text, const std::vector<Entity>& entities,
                                                const PseudonymOverrides& overrides = {});

// The core loop under all of the above: adds the swept occurrences, keeps a
// non-overlapping subset and replaces it from the last entity to the first.
AnonymizeResult anonymizeWithMarks(std::string_view text, const std::vector<Entity>& entities,
                                   const ReplacementFunc& fn);

// Further whole-word, case-insensitive occurrences of the entities' texts that
// no given entity covers: Label of the seed entity, Text as found, Score 0,
// Source "sweep". Seeds shorter than 4 bytes (person, organization, company
// name) or 3 bytes (other labels) are not searched. In the order found.
std::vector<Entity> SweepMissedOccurrences(std::string_view text, const std::vector<Entity>& entities);
// The given entities followed by SweepMissedOccurrences' findings.
std::vector<Entity> augmentWithMissedOccurrences(std::string_view text, const std::vector<Entity>& entities);

}  // namespace ordavix::pii
