// Stand-ins for the steps whose modules have not landed yet: each returns its
// input unchanged. A module that implements a step deletes its stand-in here.
#include "internal/pii/rules/pending_steps.h"

namespace ordavix::pii {

// Gives each step the neutral result for its kind of return value. List steps copy the incoming
// entities into the merged list and add nothing, addition steps return an empty list, and
// whole-list steps hand back a copy. Text and language go unread and no state is kept, so calls
// may come in any order.
MergeResult DetectTitledPersonsWithLang(std::string_view, const std::vector<Entity>& entities, std::string_view) {
  return {entities, {}};
}
MergeResult DetectKeywordEntities(std::string_view, const std::vector<Entity>& entities) { return {entities, {}}; }

// Only additions go back: two entities in still give an empty list, since a caller that appends
// the result would otherwise hold both twice.
std::vector<Entity> DetectNumbers(std::string_view, const std::vector<Entity>&) { return {}; }
std::vector<Entity> DetectSwissPlaces(std::string_view, const std::vector<Entity>&) { return {}; }
std::vector<Entity> DetectCountries(std::string_view, const std::vector<Entity>&) { return {}; }
std::vector<Entity> DetectGlobalCities(std::string_view, const std::vector<Entity>&) { return {}; }
std::vector<Entity> DetectCompoundPlaces(std::string_view, const std::vector<Entity>&) { return {}; }
std::vector<Entity> DetectReligions(std::string_view, const std::vector<Entity>&) { return {}; }
std::vector<Entity> DetectSexualOrientation(std::string_view, const std::vector<Entity>&) { return {}; }
std::vector<Entity> DetectSwissPlates(std::string_view, const std::vector<Entity>&) { return {}; }
std::vector<Entity> DetectQuotedNames(std::string_view, const std::vector<Entity>&) { return {}; }

// This result is the whole list, so returning empty would lose the findings; it is sorted by Start
// only if the input was.
std::vector<Entity> ExpandEntities(const std::vector<Entity>& entities, std::string_view) { return entities; }

std::vector<Entity> NER2::Detect(std::string_view) const { return {}; }
void NER2::Close() {}

// Drops the secondary findings and keeps weak main ones too.
std::vector<Entity> ensembleWithNER2(const std::vector<Entity>& entities, const std::vector<Entity>&, std::string_view,
                                     std::string_view) {
  return entities;
}

}  // namespace ordavix::pii
