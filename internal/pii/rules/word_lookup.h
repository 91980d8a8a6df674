// inList: exact membership of a word in one of the rule tables' word lists,
// answered from a hash set built once per list; the same answers as
// inSortedList, which it falls back to for a list that is not a table.
//
//   if (inList(ruleTables().stopWords, normaliseWord(word))) ...
//
// Thread-safe: the sets are built once on first use and only read afterwards.
#pragma once

#include <string_view>

#include "internal/pii/rules/word_lists.h"

namespace ordavix::pii {

bool inList(const WordList& list, std::string_view word);

}  // namespace ordavix::pii
