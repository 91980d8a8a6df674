// The alignment map kept through every normalizer and pre-tokenizer step.
#include "lexwire-src/lexwire/normalized.h"

#include <algorithm>

#include "internal/base/unicode.h"

namespace ordavix::lexwire {

// Establishes the invariant of the class: align_ holds one range per byte of normalized_, and each
// byte of a character carries the range of the whole character. An "é" at offset 3 with base 0
// yields two entries {3, 5}.
NormalizedString NormalizedString::FromCaller(std::string_view caller, size_t base) {
  NormalizedString n;
  n.normalized_.reserve(caller.size());
  n.align_.reserve(caller.size());
  n.originalStart_ = base;
  n.originalEnd_ = base + caller.size();
  for (size_t i = 0; i < caller.size();) {
    if (static_cast<unsigned char>(caller[i]) < 0x80) {
      n.normalized_.push_back(caller[i]);
      n.align_.push_back({base + i, base + i + 1});
      ++i;
      continue;
    }
    unicode::Decoded d = unicode::DecodeAt(caller, i);
    Range r{base + i, base + i + d.len};
    if (d.valid) {
      n.normalized_.append(caller.substr(i, d.len));
      n.align_.insert(n.align_.end(), d.len, r);
    } else {
      // The replacement character takes three bytes here, all mapped to the d.len bytes it stands
      // for, so the normalized text can be longer than the caller's.
      n.normalized_.append("\xEF\xBF\xBD");
      n.align_.insert(n.align_.end(), 3, r);
    }
    i += d.len;
  }
  return n;
}

// Rewrites the bytes [start, end) as the characters of dest. A change of 0 replaces one old
// character, a positive one inserts, and -k replaces one and swallows k more. initialOffset is the
// number of old characters dropped at the front. Both start and end must lie on character
// boundaries.
void NormalizedString::TransformRange(size_t start, size_t end, const std::vector<Change>& dest,
                                      size_t initialOffset) {
  // This view points into normalized_, so the text must stay untouched until the last takeChar
  // call.
  std::string_view old(normalized_.data() + start, end - start);
  size_t next = 0;  // next unread input character, relative to start
  auto takeChar = [&]() -> size_t {
    if (next >= old.size()) return 0;
    const size_t len = unicode::DecodeAt(old, next).len;
    next += len;
    return len;
  };
  for (size_t i = 0; i < initialOffset; ++i) takeChar();

  std::string out;
  std::vector<Range> align;
  out.reserve(dest.size() * 2);
  align.reserve(dest.size() * 2);
  size_t offset = start + next;
  Range before_start = {originalStart_, originalStart_};
  for (const Change& ch : dest) {
    Range a;
    if (ch.change > 0) {
      // An inserted character borrows the range of the old byte before the read position; at the
      // very beginning it gets an empty range at originalStart_.
      a = offset < 1 ? before_start : align_[offset - 1];
    } else {
      // The range is read before offset advances, so swallowed characters do not widen it: "e"
      // plus a combining accent composed with change -1 gives an "é" whose two bytes both map to
      // the "e" alone.
      a = offset < align_.size() ? align_[offset] : (align_.empty() ? before_start : align_.back());
      offset += takeChar();
      for (int k = 0; k < -ch.change; ++k) offset += takeChar();
    }
    size_t before = out.size();
    unicode::AppendUtf8(out, ch.c);
    align.insert(align.end(), out.size() - before, a);
  }
  // Text and map are replaced over the same span, which keeps their lengths equal.
  normalized_.replace(start, end - start, out);
  align_.erase(align_.begin() + static_cast<std::ptrdiff_t>(start),
               align_.begin() + static_cast<std::ptrdiff_t>(end));
  align_.insert(align_.begin() + static_cast<std::ptrdiff_t>(start), align.begin(), align.end());
}

// Joins the start of the first byte's range with the end of the last byte's. An empty or
// out-of-range span comes back unmapped.
Range NormalizedString::ToOriginal(size_t start, size_t end) const {
  if (start >= end || end > align_.size()) return {start, end};
  return {align_[start].start, align_[end - 1].end};
}

// The copied ranges still refer to the caller's text, so a slice of a slice maps back directly
// without adding offsets.
NormalizedString NormalizedString::Slice(size_t start, size_t end) const {
  NormalizedString n;
  n.normalized_ = normalized_.substr(start, end - start);
  n.align_.assign(align_.begin() + static_cast<std::ptrdiff_t>(start),
                  align_.begin() + static_cast<std::ptrdiff_t>(end));
  if (start < end) {
    Range r = ToOriginal(start, end);
    n.originalStart_ = r.start;
    n.originalEnd_ = r.end;
  } else {
    // An empty slice collapses to one point: where the next byte begins in the original, or the
    // original end when no byte follows.
    n.originalStart_ = n.originalEnd_ = start < align_.size() ? align_[start].start : originalEnd_;
  }
  return n;
}

// One pass: the kept bytes keep their alignments, and every character of
// `content` takes the alignment of the last byte of the match it replaces (of
// the byte written before it for an empty match), as an insertion would.
void NormalizedString::Replace(const std::vector<Piece>& pieces, std::string_view content) {
  std::string out;
  std::vector<Range> align;
  out.reserve(normalized_.size());
  align.reserve(normalized_.size());
  // Pieces must be sorted and must not overlap, because this position only moves forward.
  // Unmatched pieces need no work of their own; the next copyUpTo picks them up.
  size_t kept = 0;  // next byte of the old text not yet copied
  auto copyUpTo = [&](size_t end) {
    out.append(normalized_, kept, end - kept);
    align.insert(align.end(), align_.begin() + static_cast<std::ptrdiff_t>(kept),
                 align_.begin() + static_cast<std::ptrdiff_t>(end));
    kept = end;
  };
  for (const Piece& p : pieces) {
    if (!p.match) continue;
    copyUpTo(p.range.start);
    Range a = p.range.start < p.range.end ? align_[p.range.end - 1]
              : align.empty()             ? Range{originalStart_, originalStart_}
                                          : align.back();
    out.append(content);
    align.insert(align.end(), content.size(), a);
    kept = p.range.end;
  }
  copyUpTo(normalized_.size());
  // The old text and map are read up to the final copy, so the results are built aside and moved
  // in afterwards.
  normalized_ = std::move(out);
  align_ = std::move(align);
}

// Empty text stays empty. Prepending "_" to "hi" rewrites "h" as "_" with change 0 and "h" with
// change 1, so both map to the original "h" and the new character never gets a range outside the
// text.
void NormalizedString::Prepend(std::string_view s) {
  if (normalized_.empty()) return;
  const unicode::Decoded firstChar = unicode::DecodeAt(normalized_, 0);
  const size_t firstLen = firstChar.len;
  const char32_t first = firstChar.cp;
  std::vector<Change> dest;
  bool head = true;
  for (size_t i = 0; i < s.size();) {
    const unicode::Decoded decoded = unicode::DecodeAt(s, i);
    dest.push_back({decoded.cp, head ? 0 : 1});
    head = false;
    i += decoded.len;
  }
  dest.push_back({first, 1});
  TransformRange(0, firstLen, dest, 0);
}

// Pieces must be adjacent and in order, since merging moves just one end of a range. The examples
// below use "a--b", where both dashes are separate matches.
std::vector<Range> SplitRanges(const std::vector<Piece>& pieces, SplitBehavior behavior) {
  std::vector<Range> out;
  out.reserve(pieces.size());
  bool previous = false;
  switch (behavior) {
    // Gives [0,1) and [3,4).
    case SplitBehavior::Removed:
      for (const Piece& p : pieces)
        if (!p.match) out.push_back(p.range);
      return out;
    case SplitBehavior::Isolated:
      for (const Piece& p : pieces) out.push_back(p.range);
      return out;
    // Neighbours of the same kind fuse: [0,1), [1,3), [3,4). The emptiness test matters because
    // previous starts as false, which an unmatched first piece would equal.
    case SplitBehavior::Contiguous:
      for (const Piece& p : pieces) {
        if (p.match == previous && !out.empty()) {
          out.back().end = p.range.end;
        } else {
          out.push_back(p.range);
        }
        previous = p.match;
      }
      return out;
    // A match joins the piece before it unless that is a match too: [0,2), [2,3), [3,4).
    case SplitBehavior::MergedWithPrevious:
      for (const Piece& p : pieces) {
        if (p.match && !previous && !out.empty()) {
          out.back().end = p.range.end;
        } else {
          out.push_back(p.range);
        }
        previous = p.match;
      }
      return out;
    // The mirror image, walked from the end so that previous describes the piece to the right:
    // [0,1), [1,2), [2,4).
    case SplitBehavior::MergedWithNext:
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->match && !previous && !out.empty()) {
          out.back().start = it->range.start;
        } else {
          out.push_back(it->range);
        }
        previous = it->match;
      }
      // The ranges were collected back to front and are put into text order again.
      std::reverse(out.begin(), out.end());
      return out;
  }
  return out;
}

}  // namespace ordavix::lexwire
