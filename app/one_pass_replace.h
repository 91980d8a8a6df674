// Replacing many marker texts in one pass over a text, so that a
// replacement is never searched again: a restored original that itself
// contains another marker's text stays as it is.
//
//   std::vector<MarkerReplacement> r = {{"[[PII_PERSON_001]]", "Anna"}, {"[[PII_ORG_001]]", "ACME"}};
//   sortLongestFirst(r);
//   replaceInOnePass("[[PII_PERSON_001]] at [[PII_ORG_001]]", r);   // "Anna at ACME"
//
// Matching is exact and case-sensitive on bytes. Pure, thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ordavix::app {

struct MarkerReplacement {
  std::string Marker;
  std::string Replacement;
};

// A stable sort by marker length in bytes, longest first.
void sortLongestFirst(std::vector<MarkerReplacement>& entries);

// Walks text from left to right; at each position the first entry (in the
// given order) whose marker starts there claims it and the walk goes on
// after the marker. Empty markers are ignored.
std::string replaceInOnePass(std::string_view text, const std::vector<MarkerReplacement>& entries);

}  // namespace ordavix::app
