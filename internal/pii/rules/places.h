// Place detectors: Swiss places after a locative preposition ("in Lugano",
// "nach Zürich" -> "address"), country names and major world cities
// ("location"), compound Swiss place names ("Kanton Zürich", "Flughafen
// Zürich", "Canton de Vaud" -> "location") and Swiss licence plates ("ZH 123
// 456" -> "license plate number").
//
//   std::vector<Entity> added = DetectCountries(text, entities);   // only the new entities
//
// Each detector reads the entities found so far (which block overlapping
// findings as each detector's rule says) and returns only its additions in
// the order found; the caller appends them and re-sorts by Start. Gazetteer
// names are found in a lower-cased copy of the text, word-bounded and
// starting with an upper-case letter. Offsets are byte offsets into text and
// Text is exactly the bytes Start..End. Pure over the read-only rule tables;
// thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

std::vector<Entity> DetectSwissPlaces(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectCountries(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectGlobalCities(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectCompoundPlaces(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectSwissPlates(std::string_view text, const std::vector<Entity>& entities);

// "location", "address", "city", "country" or "state", in any letter case.
bool isLocationishLabel(std::string_view label);

// The word that ends before byte offset pos, past spaces, tabs, line feeds,
// commas, colons and semicolons, lower-cased; "" when none.
std::string precedingWord(std::string_view text, std::size_t pos);

// Whether a name holds a Swiss place (of more than 3 bytes) as a whole word:
// the first place of the list whose first occurrence in the lower-cased
// name is word-bounded within it.
bool namesSwissPlace(std::string_view name);

// Whether e is what DetectSwissPlaces finds: an "address" whose text is a
// Swiss place right after a locative preposition. Such places are often
// short ("in Chur"), and the filter keeps them although it drops other
// addresses of five bytes or fewer.
bool isSwissPlaceAfterPreposition(std::string_view text, const Entity& e);

}  // namespace ordavix::pii
