// The replacing loop and the replacement rules built on it.
#include "internal/pii/anonymize.h"

#include "internal/pii/pseudonym.h"
#include "internal/pii/text_key.h"

namespace ordavix::pii {

namespace {

bool isRoundedAmount(const Entity& e) { return e.Label == "amount" && !e.Original.empty(); }

// The pseudonym rule over a map built from the caller's entities; the map and
// the overrides must outlive the returned function.
ReplacementFunc pseudonymRule(const PseudonymMap& map, const PseudonymOverrides& overrides) {
  return [&map, &overrides](const Entity& e) -> std::string {
    if (isRoundedAmount(e)) return e.Original;
    std::string key = textKey(e.Text);
    if (auto it = overrides.find(key); it != overrides.end() && !it->second.empty()) return it->second;
    if (auto it = map.Markers.find(key); it != map.Markers.end()) return it->second;
    return std::string(kRedactedPlaceholder);
  };
}

}  // namespace

std::string placeholderReplacement(const Entity& e) {
  return isRoundedAmount(e) ? e.Original : std::string(kRedactedPlaceholder);
}

AnonymizeResult anonymizeWithMarks(std::string_view text, const std::vector<Entity>& entities,
                                   const ReplacementFunc& fn) {
  if (entities.empty()) return {std::string(text), {}};
  std::vector<Entity> kept =
      sortEntitiesByStart(PickNonOverlapping(augmentWithMissedOccurrences(text, entities)));
  if (kept.empty()) return {std::string(text), {}};

  // Walk backwards so the function sees the last entity first; a kept entity
  // must end at or before the start of the one after it.
  struct Replacement {
    const Entity* entity;
    std::string text;
  };
  const auto length = static_cast<int64_t>(text.size());
  int64_t bound = length;
  std::vector<Replacement> replacements;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    const Entity& e = *it;
    if (e.Start < 0 || e.End < 0 || e.Start >= e.End || e.End > length || e.End > bound) continue;
    replacements.push_back({&e, fn ? fn(e) : std::string(kRedactedPlaceholder)});
    bound = e.Start;
  }

  // Assemble the new text once, front to back; each mark's offsets are those
  // of its replacement in the new text.
  AnonymizeResult out;
  out.Text.reserve(text.size());
  out.Marks.reserve(replacements.size());
  std::size_t cursor = 0;
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
    const Entity& e = *it->entity;
    out.Text.append(text.substr(cursor, static_cast<std::size_t>(e.Start) - cursor));
    auto start = static_cast<int64_t>(out.Text.size());
    out.Text.append(it->text);
    out.Marks.push_back(Entity{e.Label, it->text, start, start + static_cast<int64_t>(it->text.size()),
                               e.Score, e.Text, e.Source});
    cursor = static_cast<std::size_t>(e.End);
  }
  out.Text.append(text.substr(cursor));
  return out;
}

std::string Anonymize(std::string_view text, const std::vector<Entity>& entities) {
  return anonymizeWithMarks(text, entities, placeholderReplacement).Text;
}

std::string AnonymizeWith(std::string_view text, const std::vector<Entity>& entities,
                          const ReplacementFunc& fn) {
  return anonymizeWithMarks(text, entities, fn).Text;
}

std::string AnonymizeWithPseudonyms(std::string_view text, const std::vector<Entity>& entities) {
  return AnonymizeWithCustomPseudonyms(text, entities, {});
}

std::string AnonymizeWithCustomPseudonyms(std::string_view text, const std::vector<Entity>& entities,
                                          const PseudonymOverrides& overrides) {
  return AnonymizeWithPseudonymsAndMarks(text, entities, overrides).Text;
}

AnonymizeResult AnonymizeWithReplacementAndMarks(std::string_view text, const std::vector<Entity>& entities,
                                                 const ReplacementFunc& fn) {
  return anonymizeWithMarks(text, entities, fn);
}

AnonymizeResult AnonymizeWithPseudonymsAndMarks(std::string_view text, const std::vector<Entity>& entities,
                                                const PseudonymOverrides& overrides) {
  if (entities.empty()) return {std::string(text), {}};
  PseudonymMap map = BuildPseudonymMap(PickNonOverlapping(entities));
  return anonymizeWithMarks(text, entities, pseudonymRule(map, overrides));
}

}  // namespace ordavix::pii
