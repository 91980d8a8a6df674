// Growing a person entity over the text around it: titles and one given name
// before it, hyphenated capitalised parts after it, and a surname after a
// title.
//
//   Entity p{.Label = "person", .Text = "Muster", .Start = 9, .End = 15};
//   p = extendPersonWithTitle("Prof. Dr. Muster", p);   // "Prof. Dr. Muster", Start 0
//
// Offsets are byte offsets into text; the entity's Text is kept equal to the
// bytes Start..End. An entity whose offsets do not fit the text comes back
// unchanged. Pure functions; thread-safe.
#pragma once

#include <string_view>

#include "internal/pii/entity.h"

namespace ordavix::pii {

Entity extendPersonWithTitle(std::string_view text, Entity e);
Entity extendPersonWithHyphen(std::string_view text, Entity e);
Entity extendPersonWithSurname(std::string_view text, Entity e);

}  // namespace ordavix::pii
