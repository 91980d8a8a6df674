// Entity expansion: a name found once is marked everywhere it occurs. For
// every person, organisation and company name, ExpandEntities adds its other
// word-bounded occurrences in any letter case — the whole name and the
// shorter word runs inside it (a surname alone, a given name alone) — with
// the lower-cased label and score 0.
//
//   std::vector<Entity> all = ExpandEntities(entities, text);   // input + additions, sorted by Start
//   isExpandNoise("GmbH");                                      // true: never expanded alone
//
// Offsets are byte offsets into `text`. Pure; reads only the shared rule
// tables; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

// Every input entity unchanged, plus the further occurrences of the names,
// sorted stably by Start. An empty list or text comes back unchanged.
std::vector<Entity> ExpandEntities(const std::vector<Entity>& entities, std::string_view text);

// Whether a word is too weak to be expanded on its own: trimmed of
// punctuation and quotation marks and lower-cased, it has at most 2 bytes
// or is a stop word, elided article, title, generic organisation word or
// generic noun.
bool isExpandNoise(std::string_view word);

// The characters trimmed from single words before they are expanded.
bool isExpandTrimChar(char32_t cp);

}  // namespace ordavix::pii
