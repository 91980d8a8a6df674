/*
 * Strips the bytes that would disturb detection and keeps, beside the shortened text, where each
 * remaining byte came from. The first function builds that map and the second reads it to move
 * found spans back, so both must be given the same original. An empty map means the text was left
 * as it was, and spans then pass through untouched.
 */
#include "internal/pii/detection_text.h"

#include <algorithm>

namespace ordavix::pii {

DetectionText normalizeTextForDetection(std::string_view original) {
  const bool bom = original.size() >= 3 && original.substr(0, 3) == "\xEF\xBB\xBF";
  if (!bom && original.find('\r') == std::string_view::npos) return {std::string(original), {}};
  DetectionText out;
  out.Text.reserve(original.size());
  out.Map.reserve(original.size() + 1);
  for (std::size_t i = bom ? 3 : 0; i < original.size(); ++i) {
    char c = original[i];
    if (c == '\r') {
      // Returns before a line feed, another return or the end are dropped; a
      // lone return (old Mac line ending) becomes a line feed, so that the
      // words on either side of it stay apart.
      if (i + 1 == original.size() || original[i + 1] == '\n' || original[i + 1] == '\r') continue;
      c = '\n';
    }
    out.Text.push_back(c);
    out.Map.push_back(static_cast<int64_t>(i));
  }
  // This extra entry lets an empty span at the very end look up its start, and it keeps the map
  // non-empty even when the text was nothing but a byte-order mark.
  out.Map.push_back(static_cast<int64_t>(original.size()));
  return out;
}

std::vector<Entity> remapEntitiesToOriginal(std::vector<Entity> entities, const DetectionText& normalized,
                                            std::string_view original) {
  if (!normalized.changed() || entities.empty()) return entities;
  const auto& map = normalized.Map;
  const int64_t n = static_cast<int64_t>(normalized.Text.size());
  const int64_t limit = static_cast<int64_t>(original.size());
  std::vector<Entity> out;
  out.reserve(entities.size());
  for (Entity& e : entities) {
    if (e.Start < 0 || e.Start > e.End || e.End > n) continue;
    const int64_t start = map[static_cast<std::size_t>(e.Start)];
    // The end comes from the last covered byte plus one, not from the map entry at End, which
    // would take in dropped returns after the span. For "a\r\nb" the map is 0, 2, 3, 4: a span
    // 0..1 ends at 0 + 1 = 1, where the entry at End would give 2.
    int64_t end = e.End == e.Start ? start : map[static_cast<std::size_t>(e.End - 1)] + 1;
    end = std::min(end, limit);
    e.Start = start;
    e.End = end;
    if (start < end)
      e.Text = std::string(
          original.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace ordavix::pii
