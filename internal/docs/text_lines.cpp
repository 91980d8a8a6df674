/*
 * Cuts a text at its newlines, trims the pieces and gives each one a kind. Trimming is a pass of
 * its own because the heading test looks at the following line. The tests then run as blank,
 * heading, label, and the first match wins.
 */
#include "internal/docs/text_lines.h"

#include "internal/base/unicode.h"

namespace ordavix::docs {

namespace {

bool isInCapitals(std::string_view t) {
  if (t.size() <= 2 || unicode::UpperSimple(t) != t) return false;
  // Digits and punctuation are unchanged by upper-casing, so "12.50" gets this far; requiring a
  // letter A-Z keeps it from being a heading.
  for (char c : t) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// A short line that stands alone before a blank line ("Dear Sir"), unless it
// ends like part of a sentence.
bool isShortLineBeforeBlank(std::string_view t, bool isLast, bool nextIsBlank) {
  return t.size() < 80 && !isLast && nextIsBlank && t.back() != '.' && t.back() != ',';
}

bool isLabelLine(std::string_view t) {
  std::size_t colon = t.find(':');
  if (colon == std::string_view::npos || colon < 1 || colon > 29) return false;
  std::string_view label = unicode::TrimWhiteSpace(t.substr(0, colon));
  // "Date of birth" has spaces but only 13 bytes, so it passes; a label without spaces may fill
  // all 29.
  return label.find(' ') == std::string_view::npos || label.size() < 20;
}

}  // namespace

std::vector<TextLine> ClassifyLines(std::string_view text) {
  std::vector<std::string_view> trimmed;
  for (std::size_t start = 0;;) {
    std::size_t nl = text.find('\n', start);
    trimmed.push_back(
        unicode::TrimWhiteSpace(text.substr(start, nl == std::string_view::npos ? nl : nl - start)));
    // The last piece is pushed before this test, so an empty text still gives one blank line.
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  std::vector<TextLine> lines;
  lines.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    std::string_view t = trimmed[i];
    LineKind kind = LineKind::kBody;
    const bool isLast = i + 1 == trimmed.size();
    // Blank lines must be caught first, because the short-line test calls back(), which needs a
    // non-empty view.
    if (t.empty()) {
      kind = LineKind::kBlank;
    } else if (isInCapitals(t) || isShortLineBeforeBlank(t, isLast, !isLast && trimmed[i + 1].empty())) {
      kind = LineKind::kHeading;
    } else if (isLabelLine(t)) {
      kind = LineKind::kLabel;
    }
    lines.push_back({t, kind});
  }
  return lines;
}

std::string countedWarning(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace ordavix::docs
