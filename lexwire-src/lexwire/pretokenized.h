// The text of one encoding while it is split into pieces: each piece keeps
// its own NormalizedString (and so its alignment), and pieces that are
// already tokens (added tokens, or model output) are not split further.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lexwire-src/lexwire/normalized.h"

namespace ordavix::lexwire {

// One token of a piece; start and end are byte offsets in the piece's normalized text.
struct Token {
  uint32_t id = 0;
  std::string value;
  size_t start = 0;
  size_t end = 0;
};

struct Split {
  NormalizedString normalized;
  std::optional<std::vector<Token>> tokens;
};

// Replaces every piece that has no tokens yet by the pieces `fn` makes of it
// (std::vector<NormalizedString>), dropping empty ones.
template <typename Fn>
void SplitEach(std::vector<Split>& splits, Fn&& fn) {
  std::vector<Split> out;
  out.reserve(splits.size());
  for (Split& s : splits) {
    if (s.tokens) {
      out.push_back(std::move(s));
      continue;
    }
    for (NormalizedString& n : fn(s.normalized)) {
      if (!n.empty()) out.push_back({std::move(n), std::nullopt});
    }
  }
  splits = std::move(out);
}

// The pieces of `n` named by ranges (normalized byte offsets).
inline std::vector<NormalizedString> SliceAll(const NormalizedString& n, const std::vector<Range>& ranges) {
  std::vector<NormalizedString> out;
  out.reserve(ranges.size());
  for (const Range& r : ranges) out.push_back(n.Slice(r.start, r.end));
  return out;
}

}  // namespace ordavix::lexwire
