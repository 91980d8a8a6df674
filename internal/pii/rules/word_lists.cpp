/*
 * Builds sorted word lists and longest-first name lists, and searches the sorted ones by
 * bisection. All comparisons are on raw bytes. stringSet establishes the order that inSortedList
 * depends on; a gazetteer is ordered by length and cannot be searched that way.
 */
#include "internal/pii/rules/word_lists.h"

#include <algorithm>
#include <unordered_set>

#include "internal/base/unicode.h"

namespace ordavix::pii {

WordList stringSet(std::vector<std::string> source) {
  // Sorting then dropping neighbours keeps one of each equal run; as equal
  // strings are identical bytes, which copy survives does not matter.
  std::sort(source.begin(), source.end());
  source.erase(std::unique(source.begin(), source.end()), source.end());
  return source;
}

// Entries before low are smaller than the word and entries from high on are not, so low ends at
// the first entry not below it. In {"der", "und"}, "um" ends at 1 and differs from "und"; "zu"
// ends at 2, which the size test catches.
bool inSortedList(const WordList& list, std::string_view word) {
  std::size_t low = 0, high = list.size();
  while (low < high) {
    std::size_t middle = (low + high) / 2;
    if (std::string_view(list[middle]) < word) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < list.size() && list[low] == word;
}

namespace {
void sortLongestFirst(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}
}  // namespace

Gazetteer buildGazetteer(const std::vector<std::string>& source, GazetteerBuild how) {
  Gazetteer out;
  std::unordered_set<std::string> taken;
  for (const std::string& entry : source) {
    std::string name = how.trim ? std::string(unicode::TrimWhiteSpace(entry)) : entry;
    if (how.lower) name = unicode::LowerSimple(name);
    if (name.empty() || name.size() <= how.minBytes) continue;
    // Duplicates are judged after trimming and lower-casing, so with how.lower "Bern" and "BERN"
    // are one name.
    if (!taken.insert(name).second) continue;
    out.push_back(std::move(name));
  }
  sortLongestFirst(out);
  return out;
}

std::vector<std::string> longestFirst(const std::vector<std::string>& entries, std::size_t minBytes) {
  std::vector<std::string> out;
  for (const std::string& e : entries) {
    if (e.size() > minBytes) out.push_back(e);
  }
  sortLongestFirst(out);
  return out;
}

}  // namespace ordavix::pii
