// Word lists and gazetteers: the two list builds of the rule tables and the
// lookups on them.
//
//   WordList stop = stringSet({"und", "der", "und"});   // {"der", "und"}
//   inSortedList(stop, "und");                          // true; exact bytes, no case folding
//   Gazetteer g = buildGazetteer(names, {.lower = true});  // lower-cased, longest first
//
// Lengths are byte lengths. Pure functions; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::pii {

// Ascending by bytes, no duplicates; searched with inSortedList.
using WordList = std::vector<std::string>;
// Names without duplicates, longest (in bytes) first; equal lengths keep
// their source order.
using Gazetteer = std::vector<std::string>;

// Keeps the first copy of each distinct string (exact bytes, no case folding,
// no trimming) and returns them sorted ascending by bytes.
WordList stringSet(std::vector<std::string> source);

// Exact lower-bound binary search; list must be ascending by bytes. Callers
// lower-case or normalise the word first where their rule says so.
bool inSortedList(const WordList& list, std::string_view word);

struct GazetteerBuild {
  bool trim = false;         // trim Unicode white space from both ends
  bool lower = true;         // simple Unicode lower case
  std::size_t minBytes = 0;  // keep only names longer than this many bytes
};

// Each name is trimmed and lower-cased as asked; it is skipped when empty,
// not longer than minBytes, or equal to a name already taken. The kept names
// are sorted longest first (stable).
Gazetteer buildGazetteer(const std::vector<std::string>& source, GazetteerBuild how);

// The entries longer than minBytes, in their order, then sorted longest first (stable).
std::vector<std::string> longestFirst(const std::vector<std::string>& entries, std::size_t minBytes);

}  // namespace ordavix::pii
