// Entity: the one record in which every finding travels through the system,
// and the small helpers that several subsystems share.
//
// Offsets are half-open byte offsets into the UTF-8 text that was analysed;
// `Text` is exactly those bytes. All functions here are pure and thread-safe.
//
//   std::vector<Entity> kept = PickNonOverlapping(found);  // longest first, sorted by Start
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::pii {

struct Entity {
  std::string Label;     // lower-case English phrase: "person", "phone number", ...
  std::string Text;      // the bytes Start..End of the analysed text
  int64_t Start = 0;     // byte offset of the first covered byte
  int64_t End = 0;       // byte offset one past the last covered byte
  double Score = 0;      // 0..1
  std::string Original;  // "original" in JSON, left out when empty
  std::string Source;    // "source" in JSON, left out when empty: "ner2", "quoted", "user", "sweep"

  friend bool operator==(const Entity&, const Entity&) = default;
};

// JSON form: keys "label","text","start","end","score" then "original" and
// "source" when not empty, in that order.
nlohmann::ordered_json EntityToJson(const Entity& e);
nlohmann::ordered_json EntitiesToJson(const std::vector<Entity>& entities);
// Appends the JSON text of EntitiesToJson(entities) as nlohmann writes it
// compactly with the replace error handler, byte for byte, without building
// the value first: for the long lists of partial results.
void AppendEntitiesJson(std::string& out, const std::vector<Entity>& entities);
// Reads the JSON form; missing keys take their zero value. Throws Error on a
// value of the wrong type.
Entity EntityFromJson(const nlohmann::json& j);
std::vector<Entity> EntitiesFromJson(const nlohmann::json& j);

// A stable sort by Start; the input is not changed.
std::vector<Entity> sortEntitiesByStart(std::vector<Entity> entities);

// Drops empty, inverted and negative spans, then keeps the longest entity
// first (then the higher score, then the earlier start, then input order),
// greedily dropping overlaps; the kept ones come back sorted by Start.
std::vector<Entity> PickNonOverlapping(const std::vector<Entity>& entities);

// Lower-cases each character by its simple mapping only where the lower form
// has the same UTF-8 length, so every byte offset stays valid. Invalid bytes
// are copied unchanged.
std::string lowerPreservingLength(std::string_view text);
inline std::string LowerPreservingLength(std::string_view text) { return lowerPreservingLength(text); }

// Underscore, any letter (L) or decimal digit (Nd).
bool isWordRune(char32_t cp);
// Whether the character ending exactly at byte `index` is a word character
// (false at 0). index must lie in 0..text.size().
bool wordCharBefore(std::string_view text, std::size_t index);
// Whether the character starting at byte `index` is a word character (false
// at the end). index must lie in 0..text.size().
bool wordCharAt(std::string_view text, std::size_t index);
// Whether a whole word ends at byte `index`: no word character follows, or
// only the possessive "s" of German ("Anna Meiers Akte") does. The English
// "'s" needs no exception, its apostrophe is no word character.
bool wordEndsAt(std::string_view text, std::size_t index);

// homeDir() (internal/base/files.h) + "/.cache/ordavix", or ".cache/ordavix"
// when there is no home.
std::string defaultCacheDir();

}  // namespace ordavix::pii
