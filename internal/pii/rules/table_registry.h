// The registry of the rule tables: one row per table, in the fixed build
// order, saying what the table is built from and where RuleTables keeps it.
// RuleTables::Build walks it, `ordavix-probe table` dumps from it and the
// data tests check every table's size through it, so a table is added in one
// place.
//
//   for (const TableRow& row : tableRegistry()) {
//     if (row.kind == TableKind::WordList) inSortedList(t.*row.list, "bank");
//     std::size_t n = row.size(t);   // entries after building
//   }
//
// A row's name is the table's name and, for tables read from a file, the
// data file's name (internal/pii/data/NAME.txt). Constant data; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/rules/rule_tables.h"

namespace ordavix::pii {

enum class TableKind {
  Pattern,       // the file's one line, or derive(t) when set
  PatternTable,  // one pattern per line, named NAME[1], NAME[2], ...
  WordList,      // stringSet of the file's lines: ascending bytes, no duplicates
  Gazetteer,     // buildGazetteer of the file's lines with `gazetteer`
  WrittenList,   // the file's lines in their written order
  DerivedList,   // deriveList(t), from tables built before it
  Set,           // the file's lines as a WordSet
  Map,           // KEY<TAB>value lines as a StringMap; a repeated key is a defect
  ListsByLang,   // one word list per language, from NAME.en, NAME.it, NAME.de, NAME.fr
};

struct TableRow {
  std::string_view name;
  TableKind kind;
  // Where the built table lives; the one member that fits the kind is set.
  Pattern RuleTables::*pattern = nullptr;
  std::vector<Pattern> RuleTables::*patterns = nullptr;
  std::vector<std::string> RuleTables::*list = nullptr;  // word lists, gazetteers, written and derived lists
  WordSet RuleTables::*set = nullptr;
  StringMap RuleTables::*map = nullptr;
  WordListsByLang RuleTables::*byLang = nullptr;
  GazetteerBuild gazetteer{};
  // A pattern assembled from pieces (and from tables built before it).
  std::string (*derive)(const RuleTables&) = nullptr;
  std::vector<std::string> (*deriveList)(const RuleTables&) = nullptr;
  // Members that end in a counted repetition of a group match it group by
  // group (Pattern::RepeatedTail::Split).
  bool splitTail = false;

  bool isPattern() const { return kind == TableKind::Pattern || kind == TableKind::PatternTable; }
  // Entries after building: a pattern counts one, a pattern table its
  // members, a per-language table its languages.
  std::size_t size(const RuleTables& t) const;
};

// Every rule table in build order.
const std::vector<TableRow>& tableRegistry();
// The row of that name, or nullptr.
const TableRow* findTable(std::string_view name);

// The languages of the per-language tables, in build order.
inline constexpr std::string_view kRuleLanguages[] = {"en", "it", "de", "fr"};

}  // namespace ordavix::pii
