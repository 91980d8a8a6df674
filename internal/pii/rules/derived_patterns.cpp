/*
 * Builds regular expression source by joining piece lists into alternations and wrapping them in
 * fixed context. Pieces are inserted as expression source, so they may contain operators; only
 * acronymExpr escapes its keys as literals. The group around a joined list makes the context apply
 * to every alternative, not just the first or last.
 */
#include "internal/pii/rules/derived_patterns.h"

#include <algorithm>

namespace ordavix::pii {

namespace {
// What may follow a legal-form suffix: a full stop, the end, white space or closing punctuation.
constexpr std::string_view kSuffixEnd = R"((?:\.|$|[\s,;:)\]/]))";
constexpr std::string_view kStatesPlaceholder = "S";
}  // namespace

std::string detail::joinPieces(const std::vector<std::string>& pieces) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += '|';
    out += pieces[i];
  }
  return out;
}

std::string detail::escapeLiteral(std::string_view key) {
  constexpr std::string_view kSpecial = R"(\.+*?()|[]{}^$)";
  std::string out;
  for (char c : key) {
    if (kSpecial.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string companySuffixExpr(const std::vector<std::string>& suffixes) {
  // The raw literal ends at `)"`, so it contributes `\b(?:` and the group is closed by the later
  // ")".
  return R"(\b(?:)" + detail::joinPieces(suffixes) + ")" + std::string(kSuffixEnd);
}

std::string companyAmpersandExpr(const std::vector<std::string>& forms) {
  // `\b` does not hold between a space and "&", hence the start-or-space test; that space becomes
  // part of the match.
  return R"((?:^|\s)(?:)" + detail::joinPieces(forms) + ")" + std::string(kSuffixEnd);
}

std::string courtExpr(const std::vector<std::string>& words, std::string_view connector,
                      std::string_view name) {
  return R"((?i)\b(?:)" + detail::joinPieces(words) + ")" + std::string(connector) +
         "(?-i:" + std::string(name) + ")";
}

std::string compoundPlaceExpr(const std::vector<std::string>& prefixes, std::string_view name) {
  return R"((?i)\b(?:)" + detail::joinPieces(prefixes) + R"()\s+(?-i:)" + std::string(name) + ")";
}

std::string acronymExpr(std::vector<std::string> keys) {
  // Sorted before escaping, since added backslashes would distort the lengths: "A.B" has 3 bytes
  // but 4 once escaped.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (std::string& k : keys) k = detail::escapeLiteral(k);
  return R"(\b(?:)" + detail::joinPieces(keys) + R"()\b)";
}

std::string usCourtExpr(const std::vector<std::string>& pieces, const std::vector<std::string>& states) {
  const std::string alternation = detail::joinPieces(states);
  std::string out;
  // Pieces "(?:", "S", ")" with states "X" and "Y" give `(?:X|Y)`; the grouping must come from the
  // pieces.
  for (const std::string& p : pieces) out += p == kStatesPlaceholder ? alternation : p;
  return out;
}

}  // namespace ordavix::pii
