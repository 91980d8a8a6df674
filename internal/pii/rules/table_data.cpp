/*
 * Cuts the compiled-in data files into lines, single values or key/value pairs. Everything goes
 * through tableLines, which checks the format strictly, so the other readers only add their own
 * rule on top. A defect surfaces as an Error naming the table.
 */
#include "internal/pii/rules/table_data.h"

#include "internal/base/error.h"
#include "pii_data_embedded.h"

namespace ordavix::pii {

namespace {
constexpr std::string_view kSuffix = ".txt";

Error tableError(std::string_view name, const std::string& what) {
  return Error("rule table " + std::string(name) + ": " + what);
}
}  // namespace

std::vector<std::string> tableLines(std::string_view name) {
  std::string file = std::string(name) + std::string(kSuffix);
  std::string_view bytes = pii_data_file(file);
  // An empty file is refused like an unknown name, so a returned list has at least one entry.
  if (bytes.empty()) throw tableError(name, "not compiled in");
  if (bytes.back() != '\n') throw tableError(name, "last line has no line feed");
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Always finds a line feed, because the last byte was checked to be one.
    std::size_t nl = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, nl - at);
    if (line.empty()) throw tableError(name, "empty line " + std::to_string(lines.size() + 1));
    if (line.find('\r') != std::string_view::npos) {
      throw tableError(name, "carriage return in line " + std::to_string(lines.size() + 1));
    }
    lines.emplace_back(line);
    at = nl + 1;
  }
  return lines;
}

std::string tableLine(std::string_view name) {
  std::vector<std::string> lines = tableLines(name);
  if (lines.size() != 1) throw tableError(name, "expected one line");
  return lines[0];
}

std::vector<std::pair<std::string, std::string>> tablePairs(std::string_view name) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::string& line : tableLines(name)) {
    std::size_t tab = line.find('\t');
    // Only the first tab splits: the key must not be empty, but the value may be, and may hold
    // further tabs.
    if (tab == std::string::npos || tab == 0) {
      throw tableError(name, "line " + std::to_string(pairs.size() + 1) + " is not KEY<TAB>value");
    }
    pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return pairs;
}

std::vector<std::string> detail::tableNames() {
  std::vector<std::string> names;
  for (std::string_view file : pii_data_names()) {
    // Files with another ending are skipped.
    if (file.ends_with(kSuffix)) names.emplace_back(file.substr(0, file.size() - kSuffix.size()));
  }
  return names;
}

}  // namespace ordavix::pii
