// The replacement function through which every DOCX writer asks what text
// stands in place of an entity.
//
//   ReplacementFunc numbered = [n = 0](const pii::Entity&) mutable {
//     return "[" + std::to_string(++n) + "]";
//   };
//   std::string r = replacementFor(numbered, entity);
//
// A function may keep state between calls (a counting style numbers its
// calls), so writers document when they call it; it is always called
// synchronously on the writer's thread. An empty function stands for the
// fixed placeholder "[REDACTED]".
#pragma once

#include <string>

#include "internal/pii/anonymize.h"
#include "internal/pii/entity.h"

namespace ordavix::docs {

using pii::ReplacementFunc;

inline std::string replacementFor(const ReplacementFunc& fn, const pii::Entity& e) {
  return fn ? fn(e) : std::string(pii::kRedactedPlaceholder);
}

}  // namespace ordavix::docs
