// NormalizedString: a piece of text being normalized, with, for every byte of
// the normalized text, the byte range of the caller's text it came from.
//
//   NormalizedString n = NormalizedString::FromCaller(text);  // invalid bytes become U+FFFD
//   n.Transform(changes, 0);          // every normalizer step goes through Transform*
//   Range r = n.ToOriginal(2, 5);     // caller byte range of normalized bytes [2, 5)
//
// Alignments are absolute byte offsets into the caller's text, so a slice
// answers in the caller's offsets without further shifting. A character that
// a step inserts takes the range of the character before it; a character that
// replaces another takes the replaced one's range.
//
// Not thread-safe; each encoding owns its strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::lexwire {

struct Range {
  size_t start = 0;
  size_t end = 0;
};

// One output character of a transformation and how it relates to the input:
// 0 replaces the next input character, 1 is inserted, -n replaces the next
// input character and removes n more after it.
struct Change {
  char32_t c;
  int change;
};

// A span of the normalized text and whether it is a match of a pattern.
struct Piece {
  Range range;
  bool match;
};

class NormalizedString {
 public:
  NormalizedString() = default;
  // The caller's bytes as valid UTF-8 (each invalid byte is U+FFFD), every
  // character aligned to its bytes in `caller`, which starts at offset `base`.
  static NormalizedString FromCaller(std::string_view caller, size_t base = 0);

  const std::string& get() const { return normalized_; }
  bool empty() const { return normalized_.empty(); }
  size_t size() const { return normalized_.size(); }
  // Caller byte offset where this piece's original text starts.
  size_t originalStart() const { return originalStart_; }
  size_t originalEnd() const { return originalEnd_; }

  // Replaces normalized bytes [start, end) by the characters of `dest`;
  // the first `initialOffset` input characters of the range are dropped first.
  void TransformRange(size_t start, size_t end, const std::vector<Change>& dest, size_t initialOffset);
  // TransformRange over the whole text.
  void Transform(const std::vector<Change>& dest, size_t initialOffset) {
    if (!normalized_.empty()) TransformRange(0, normalized_.size(), dest, initialOffset);
  }

  // The caller byte range of normalized bytes [start, end) (start < end).
  Range ToOriginal(size_t start, size_t end) const;
  // A copy of normalized bytes [start, end) with their alignments.
  NormalizedString Slice(size_t start, size_t end) const;

  // Replaces every match piece by `content`.
  void Replace(const std::vector<Piece>& pieces, std::string_view content);
  // Puts `s` before the first character (nothing on an empty string).
  void Prepend(std::string_view s);

 private:
  std::string normalized_;
  std::vector<Range> align_;  // one per normalized byte; caller byte offsets
  size_t originalStart_ = 0;
  size_t originalEnd_ = 0;
};

// How a split keeps the matches of its pattern.
enum class SplitBehavior { Removed, Isolated, MergedWithPrevious, MergedWithNext, Contiguous };

// The pieces to keep (in text order) after applying `behavior` to `pieces`.
std::vector<Range> SplitRanges(const std::vector<Piece>& pieces, SplitBehavior behavior);

}  // namespace ordavix::lexwire
