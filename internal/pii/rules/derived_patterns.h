// The rule patterns that are assembled from piece lists: company suffixes
// and "&" forms, court and place prefixes, the Swiss and US acronym
// alternations and the US court citations.
//
//   std::string e = companySuffixExpr(tableLines("companySuffixes"));
//   Pattern p("companySuffixPattern", e);
//
// A piece list is joined with "|" in its order, so an earlier piece wins
// over a later one at the same position (leftmost-first alternation).
// Pure functions; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ordavix::pii {

// \b(?:SUFFIXES)(?:\.|$|[\s,;:)\]/])
std::string companySuffixExpr(const std::vector<std::string>& suffixes);
// (?:^|\s)(?:FORMS)(?:\.|$|[\s,;:)\]/])
std::string companyAmpersandExpr(const std::vector<std::string>& forms);
// (?i)\b(?:WORDS)CONNECTOR(?-i:NAME)
std::string courtExpr(const std::vector<std::string>& words, std::string_view connector,
                      std::string_view name);
// (?i)\b(?:PREFIXES)\s+(?-i:NAME)
std::string compoundPlaceExpr(const std::vector<std::string>& prefixes, std::string_view name);
// \b(?:KEYS)\b with the keys escaped and ordered longest first (stable), so
// that the longest key wins at a position.
std::string acronymExpr(std::vector<std::string> keys);
// The pieces concatenated, each piece that is exactly "S" replaced by the
// state alternation (the states joined with "|").
std::string usCourtExpr(const std::vector<std::string>& pieces, const std::vector<std::string>& states);

// Exposed for tests.
namespace detail {

// The pieces joined with "|".
std::string joinPieces(const std::vector<std::string>& pieces);
// key with a backslash before each of \ . + * ? ( ) | [ ] { } ^ $.
std::string escapeLiteral(std::string_view key);

}  // namespace detail
}  // namespace ordavix::pii
