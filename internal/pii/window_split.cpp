/*
 * Cuts a text in two at the white space nearest its middle, counted in characters rather than
 * bytes, and reports where the second part starts. Without a usable cut it returns the whole text,
 * an empty second part and offset 0.
 */
#include <optional>
#include <vector>

#include "internal/base/unicode.h"
#include "internal/pii/detector.h"

namespace ordavix::pii {

WindowSplit splitOnWordBoundary(std::string_view text) {
  WindowSplit none{text, {}, 0};
  if (text.size() < 2) return none;
  std::vector<std::size_t> starts;  // byte offset of each character
  for (std::size_t i = 0; i < text.size(); i += unicode::DecodeAt(text, i).len) starts.push_back(i);
  const std::size_t c = starts.size();
  if (c < 2) return none;
  auto splitAt = [&](std::size_t k) -> std::optional<WindowSplit> {
    unicode::Decoded d = unicode::DecodeAt(text, starts[k]);
    if (!isWhitespace(d.cp)) return std::nullopt;
    std::size_t after = starts[k] + d.len;
    return WindowSplit{text.substr(0, starts[k]), text.substr(after), static_cast<int64_t>(after)};
  };
  const std::size_t m = c / 2;
  // Walks outwards, left before right: "ab cdefg" has 8 characters, so it tries 4, 3, 5, then 2,
  // giving "ab", "cdefg" and offset 3. Character 0 is not tried, which keeps the first part
  // non-empty.
  for (std::size_t d = 0; d < c; ++d) {
    if (d <= m && m - d >= 1) {
      if (auto s = splitAt(m - d)) return *s;
    }
    if (m + d < c) {
      if (auto s = splitAt(m + d)) return *s;
    }
  }
  return none;
}

}  // namespace ordavix::pii
