// Unigram model: vocabulary trie and Viterbi segmentation.
#include "lexwire-src/lexwire/unigram.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <numeric>

#include "internal/base/error.h"
#include "internal/base/unicode.h"

namespace ordavix::lexwire {
namespace {
// Splits text into vocabulary pieces so that the sum of their scores is highest. Both constructors
// end in build, which checks the sizes, sorts the ids by piece text and lays out a flat trie from
// that order; everything after it only reads these arrays. Tokenize goes forward through the text,
// using the trie to record the best way to reach each byte offset, then walks back from the end to
// collect the segments. A last pass turns the segments into tokens, where unknown ones may be
// spelled out as bytes.
constexpr double kUnkPenalty = 10.0;
}

Unigram::Unigram(const std::vector<std::string>& pieces, std::vector<double> scores,
                 std::optional<uint32_t> unk, bool byteFallback)
    : scores_(std::move(scores)), unk_(unk), byteFallback_(byteFallback) {
  offsets_.reserve(pieces.size() + 1);
  // One more offset than pieces: "a" and "bc" give 0, 1, 3, so each piece ends where the next
  // begins.
  offsets_.push_back(0);
  for (const auto& p : pieces) {
    pool_ += p;
    offsets_.push_back(static_cast<uint32_t>(pool_.size()));
  }
  build();
}

Unigram::Unigram(std::string pool, std::vector<uint32_t> offsets, std::vector<double> scores,
                 std::optional<uint32_t> unk, bool byteFallback)
    : pool_(std::move(pool)),
      offsets_(std::move(offsets)),
      scores_(std::move(scores)),
      unk_(unk),
      byteFallback_(byteFallback) {
  build();
}

std::string_view Unigram::IdToToken(uint32_t id) const {
  // An id outside the vocabulary gives an empty view. Otherwise the view points into pool_ and
  // must not outlive the model.
  if (id >= scores_.size()) return {};
  return std::string_view(pool_).substr(offsets_[id], offsets_[id + 1] - offsets_[id]);
}

void Unigram::build() {
  size_t n = scores_.size();
  // Has to come before the sort, since IdToToken reads offsets_[id + 1] for any id below the
  // number of scores.
  if (offsets_.size() != n + 1) throw Error("Unigram: pieces and scores differ in number");
  if (unk_ && n == 0) throw Error("Unigram: the vocabulary is empty");
  if (unk_ && *unk_ >= n) throw Error("Unigram: unk_id is not in the vocabulary");
  double minScore = std::numeric_limits<double>::infinity();
  for (double s : scores_) minScore = std::min(minScore, s);
  // An unknown character scores below every piece: with a worst score of -12.5 it counts as -22.5.
  unkScore_ = minScore - kUnkPenalty;

  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // Sorting puts pieces with a common prefix next to each other and children in byte order, as
  // child needs. Stability keeps equal pieces in id order, which decides the id of a repeated
  // piece.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return IdToToken(a) < IdToToken(b); });

  // One node per distinct prefix: reserve exactly, so that building never
  // reallocates (a large vocabulary would briefly need twice the memory).
  size_t nodes = 1;
  for (size_t k = 0; k < n; ++k) {
    std::string_view cur = IdToToken(order[k]);
    std::string_view prev = k ? IdToToken(order[k - 1]) : std::string_view();
    size_t common = 0;
    while (common < cur.size() && common < prev.size() && cur[common] == prev[common]) ++common;
    // "ab", "abc" and "b" add 2, 1 and 1 to the root, 5 nodes in all; a repeated piece adds none.
    nodes += cur.size() - common;
  }
  label_.reserve(nodes);
  first_.reserve(nodes + 1);
  value_.reserve(nodes);

  // A node still to be written: the keys order[lo, hi) share their first depth bytes, and label is
  // the last of these.
  struct Pending {
    uint32_t lo, hi, depth;
    unsigned char label;
  };
  std::deque<Pending> queue;
  queue.push_back({0, static_cast<uint32_t>(n), 0, 0});
  // The number the next queued node will get; the root is 0. Nodes leave the queue in the order
  // they were numbered, so a node's position in the arrays equals its number.
  uint32_t assigned = 1;
  while (!queue.empty()) {
    Pending p = queue.front();
    queue.pop_front();
    label_.push_back(p.label);
    first_.push_back(assigned);
    int32_t value = -1;
    uint32_t i = p.lo;
    // Keys ending here sort first; a repeated piece keeps its last id.
    while (i < p.hi && IdToToken(order[i]).size() == p.depth) {
      // The root never gets a value, so an empty piece cannot match.
      if (p.depth > 0) value = static_cast<int32_t>(order[i]);
      ++i;
    }
    value_.push_back(value);
    while (i < p.hi) {
      auto c = static_cast<unsigned char>(IdToToken(order[i])[p.depth]);
      uint32_t j = i;
      while (j < p.hi && static_cast<unsigned char>(IdToToken(order[j])[p.depth]) == c) ++j;
      queue.push_back({i, j, p.depth + 1, c});
      ++assigned;
      i = j;
    }
  }
  // Closing entry, so that first_[node + 1] also exists for the last node.
  first_.push_back(assigned);
  label_.shrink_to_fit();
  first_.shrink_to_fit();
  value_.shrink_to_fit();
  std::fill(std::begin(root_), std::end(root_), -1);
  // The root can have up to 256 children and starts every lookup, so its children are found by
  // direct index.
  for (uint32_t k = first_[0]; k < first_[1]; ++k) root_[label_[k]] = static_cast<int32_t>(k);
}

// Returns -1 when there is no such child. Up to 8 children are scanned; more are searched by
// halving, which depends on the sorted labels.
int32_t Unigram::child(uint32_t node, unsigned char c) const {
  uint32_t lo = first_[node], hi = first_[node + 1];
  if (hi - lo <= 8) {
    for (uint32_t k = lo; k < hi; ++k)
      if (label_[k] == c) return static_cast<int32_t>(k);
    return -1;
  }
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (label_[mid] < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < first_[node + 1] && label_[lo] == c ? static_cast<int32_t>(lo) : -1;
}

template <typename Fn>
void Unigram::prefixes(std::string_view text, size_t at, Fn&& fn) const {
  if (at >= text.size()) return;
  int32_t node = root_[static_cast<unsigned char>(text[at])];
  size_t len = 1;
  while (node >= 0) {
    // Matches are reported from shortest to longest, and the walk goes on past a match because a
    // longer piece may follow.
    if (value_[node] >= 0) fn(len, static_cast<uint32_t>(value_[node]));
    if (at + len >= text.size()) break;
    node = child(static_cast<uint32_t>(node), static_cast<unsigned char>(text[at + len]));
    ++len;
  }
}

std::optional<uint32_t> Unigram::TokenToId(std::string_view piece) const {
  if (piece.empty()) return std::nullopt;
  int32_t node = root_[static_cast<unsigned char>(piece[0])];
  for (size_t i = 1; node >= 0 && i < piece.size(); ++i)
    node = child(static_cast<uint32_t>(node), static_cast<unsigned char>(piece[i]));
  if (node < 0 || value_[node] < 0) return std::nullopt;
  return static_cast<uint32_t>(value_[node]);
}

std::vector<Token> Unigram::Tokenize(std::string_view text) const {
  std::vector<Token> tokens;
  size_t size = text.size();
  if (size == 0) return tokens;
  struct Node {
    double score = 0;
    int64_t startsAt = -1;
    uint32_t id = 0;
  };
  std::vector<Node> best(size + 1);
  // Marks the start as reached; -1 elsewhere means that no path ends there yet.
  best[0].startsAt = 0;
  for (size_t at = 0; at < size;) {
    double here = best[at].score;
    size_t mblen = unicode::DecodeAt(text, at).len;
    bool single = false;
    prefixes(text, at, [&](size_t len, uint32_t id) {
      Node& target = best[at + len];
      double candidate = scores_[id] + here;
      // With "a" -1, "b" -2 and "ab" -2.5, offset 2 first gets -2.5; "a" + "b" makes -3 and loses.
      // On a tie the earlier start stays.
      if (target.startsAt < 0 || candidate > target.score) {
        target.score = candidate;
        target.startsAt = static_cast<int64_t>(at);
        target.id = id;
      }
      if (len == mblen) single = true;
    });
    // Without a piece for exactly this character the unknown token steps over it. This keeps every
    // character boundary reachable, so best[at] is always filled when the loop gets there.
    if (!single) {
      if (!unk_) throw Error("Encountered an unknown token but `unk_id` is missing");
      Node& target = best[at + mblen];
      double candidate = unkScore_ + here;
      if (target.startsAt < 0 || candidate > target.score) {
        target.score = candidate;
        target.startsAt = static_cast<int64_t>(at);
        target.id = *unk_;
      }
    }
    at += mblen;
  }

  // Walk back; consecutive unknown pieces become one.
  struct Seg {
    size_t start, end;
    bool unk;
  };
  std::vector<Seg> segs;
  for (size_t end = size; end > 0;) {
    const Node& node = best[end];
    auto start = static_cast<size_t>(node.startsAt);
    bool isUnk = unk_ && node.id == *unk_;
    // The walk runs backwards, so fusing moves the start: unknown characters at 4-5 and 3-4 become
    // one segment 3-5.
    if (isUnk && !segs.empty() && segs.back().unk) {
      segs.back().start = start;
    } else {
      segs.push_back({start, end, isUnk});
    }
    end = start;
  }
  tokens.reserve(segs.size());
  for (auto it = segs.rbegin(); it != segs.rend(); ++it) {
    std::string_view piece = text.substr(it->start, it->end - it->start);
    // The id is looked up again by text, so a fused segment is judged as a whole.
    std::optional<uint32_t> id = TokenToId(piece);
    if (!id) {
      if (byteFallback_) {
        // Collected aside, so that one missing byte piece leaves no partial output and the segment
        // falls back to the unknown token.
        std::vector<Token> bytes;
        bool all = true;
        for (unsigned char b : piece) {
          static const char* hex = "0123456789ABCDEF";
          std::string name = "<0x";
          name += hex[b >> 4];
          name += hex[b & 15];
          name += '>';
          auto bid = TokenToId(name);
          if (!bid) {
            all = false;
            break;
          }
          // "é" gives "<0xC3>" and "<0xA9>", both with the offsets of the whole segment.
          bytes.push_back({*bid, std::move(name), it->start, it->end});
        }
        if (all) {
          for (Token& t : bytes) tokens.push_back(std::move(t));
          continue;
        }
      }
      if (!unk_) throw Error("Encountered an unknown token but `unk_id` is missing");
      id = *unk_;
    }
    tokens.push_back({*id, std::string(piece), it->start, it->end});
  }
  return tokens;
}

size_t Unigram::MemoryBytes() const {
  // Counts capacity rather than size, so unused reserve is included.
  return pool_.capacity() + offsets_.capacity() * 4 + scores_.capacity() * 8 + label_.capacity() +
         first_.capacity() * 4 + value_.capacity() * 4 + sizeof(root_);
}

}  // namespace ordavix::lexwire
