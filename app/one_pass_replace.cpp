/*
 * Sorts markers by length and swaps them for their replacements in a single walk. Matching reads
 * just the input while the result grows in a separate string, so inserted text is never matched.
 * Where one marker is a prefix of another, the caller must sort first, or the shorter one may
 * claim the place.
 */
#include "app/one_pass_replace.h"

#include <algorithm>
#include <array>

namespace ordavix::app {

void sortLongestFirst(std::vector<MarkerReplacement>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MarkerReplacement& a, const MarkerReplacement& b) {
                     return a.Marker.size() > b.Marker.size();
                   });
}

std::string replaceInOnePass(std::string_view text, const std::vector<MarkerReplacement>& entries) {
  // The entries that can start at a byte, by that byte, in priority order.
  std::array<std::vector<const MarkerReplacement*>, 256> byFirstByte;
  for (const auto& e : entries) {
    if (!e.Marker.empty()) byFirstByte[static_cast<unsigned char>(e.Marker[0])].push_back(&e);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  std::size_t copied = 0;  // text before this is already in out
  while (at < text.size()) {
    const MarkerReplacement* claimed = nullptr;
    for (const MarkerReplacement* e : byFirstByte[static_cast<unsigned char>(text[at])]) {
      if (text.substr(at).starts_with(e->Marker)) {
        claimed = e;
        break;
      }
    }
    if (claimed == nullptr) {
      ++at;
      continue;
    }
    // With "ab" -> "X" and text "cabd", the match at 1 appends "c", then "X", and sets both
    // indexes to 3.
    out.append(text.substr(copied, at - copied));
    out.append(claimed->Replacement);
    at += claimed->Marker.size();
    copied = at;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace ordavix::app
