// The rule tables' entries as compiled into the program from
// internal/pii/data: one entry per line, each line ending in a line feed.
//
//   std::vector<std::string> words = tableLines("stopWords");     // from stopWords.txt
//   std::vector<std::pair<std::string, std::string>> pairs = tablePairs("usOrgAcronyms");
//
// Nothing is read from disk. The names are the table names without ".txt".
// Pure functions over constant data; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordavix::pii {

// The entries of a table, in file order, byte for byte. Throws Error when the
// table is unknown or a line is empty, holds a carriage return or lacks its
// line feed.
std::vector<std::string> tableLines(std::string_view name);
// The one line of a one-line table (a single pattern or a pattern piece).
// Throws Error as tableLines does, and when the table has more lines.
std::string tableLine(std::string_view name);
// KEY<TAB>value lines as pairs, in file order. Throws Error on a line without a tab.
std::vector<std::pair<std::string, std::string>> tablePairs(std::string_view name);
// Exposed for tests.
namespace detail {

// The names of all compiled-in tables.
std::vector<std::string> tableNames();

}  // namespace detail
}  // namespace ordavix::pii
