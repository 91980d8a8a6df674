// The text a detection works on, and the way back to the caller's text.
//
// Normalisation drops a leading UTF-8 byte-order mark and the carriage
// returns of line endings; a lone carriage return (one followed by anything
// but a line feed or another return) becomes a line feed. Nothing else
// changes. When something was dropped, a position map
// gives for every byte k of the normalised text the byte offset in the
// caller's text it came from (entry n, one past the end, is the caller's
// length).
//
//   DetectionText t = normalizeTextForDetection(original);
//   auto found = detect(t.Text);
//   found = remapEntitiesToOriginal(found, t, original);   // caller's byte offsets
//
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

struct DetectionText {
  std::string Text;          // the normalised text
  std::vector<int64_t> Map;  // Text.size() + 1 entries, or empty when nothing changed
  bool changed() const { return !Map.empty(); }
};

DetectionText normalizeTextForDetection(std::string_view original);

// Offsets of the normalised text back to the caller's: entities outside
// 0 <= Start <= End <= normalised length are dropped; Text is re-cut from
// `original` (so a carriage return inside a span becomes part of it).
std::vector<Entity> remapEntitiesToOriginal(std::vector<Entity> entities, const DetectionText& normalized,
                                            std::string_view original);

}  // namespace ordavix::pii
