// Stand-ins for the steps whose modules have not landed yet: each returns its
// input unchanged. A module that implements a step deletes its stand-in here.
#include "internal/pii/rules/pending_steps.h"

namespace ordavix::pii {

std::vector<Entity> NER2::Detect(std::string_view) const { return {}; }
void NER2::Close() {}

std::vector<Entity> ensembleWithNER2(const std::vector<Entity>& entities, const std::vector<Entity>&, std::string_view,
                                     std::string_view) {
  return entities;
}

}  // namespace ordavix::pii
