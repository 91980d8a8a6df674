// GazetteerSearch: finds every name of a gazetteer in one pass over a text
// (Aho–Corasick), with exactly the occurrences that one forward search per
// name would give: for each name, left to right, each search resuming at the
// end of the previous occurrence of that name.
//
//   static const GazetteerSearch countries(tables.sortedCountries);   // built once
//   std::string lowered = lowerPreservingLength(text);
//   Occurrences occ = countries.Find(lowered);
//   for (std::size_t n = 0; n < countries.size(); ++n)          // the gazetteer's own order
//     for (std::size_t start : occ.of(n)) { ... [start, start + countries.name(n).size()) ... }
//
// Matching is on bytes: the caller lower-cases the text and the names in the
// same way. Offsets are byte offsets into the searched text. An empty name
// never matches. A built GazetteerSearch is read-only and safe to share
// between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::pii {

// The occurrences of one search, grouped by name index.
class Occurrences {
 public:
  // Start offsets of name n's occurrences, ascending, non-overlapping.
  std::span<const std::size_t> of(std::size_t n) const {
    return {starts_.data() + begin_[n], starts_.data() + begin_[n + 1]};
  }
  // The first occurrence of name n, or npos.
  std::size_t first(std::size_t n) const {
    return begin_[n] == begin_[n + 1] ? std::string_view::npos : starts_[begin_[n]];
  }
  bool empty() const { return starts_.empty(); }

 private:
  friend class GazetteerSearch;
  std::vector<std::size_t> begin_;  // size names + 1
  std::vector<std::size_t> starts_;
};

class GazetteerSearch {
 public:
  explicit GazetteerSearch(std::vector<std::string> names);

  std::size_t size() const { return names_.size(); }
  const std::string& name(std::size_t n) const { return names_[n]; }
  const std::vector<std::string>& names() const { return names_; }

  Occurrences Find(std::string_view haystack) const;
  // Every occurrence of each name, overlapping ones included, ascending.
  Occurrences FindOverlapping(std::string_view haystack) const;
  // Find over lowerPreservingLength(text), remembered for the text of the
  // TextScans in use; only for searches that live as long as the process.
  Occurrences FindInText(std::string_view text) const;

 private:
  struct Node {
    uint32_t firstEdge = 0;  // edges_[firstEdge, firstEdge + edgeCount), sorted by byte
    uint32_t edgeCount = 0;
    int32_t fail = 0;
    int32_t output = -1;    // first name ending here (index into outputs_), -1 none
    int32_t dictLink = -1;  // nearest node on the fail chain with an output, -1 none
  };
  struct Edge {
    unsigned char byte;
    int32_t target;
  };

  Occurrences collect(std::string_view haystack, bool overlapping) const;
  int32_t step(int32_t node, unsigned char byte) const;
  void buildTable(const std::vector<int32_t>& breadthFirst);
  int32_t child(int32_t node, unsigned char byte) const;

  std::vector<std::string> names_;
  std::vector<Node> nodes_;
  std::vector<Edge> edges_;
  std::vector<int32_t> rootNext_;  // 256 direct transitions from the root
  std::vector<int32_t> outputs_;   // name indices; chained by outputNext_
  std::vector<int32_t> outputNext_;

  // The automaton as a table, one step per byte with no failure walk:
  // delta_[node * classCount_ + classOf_[byte]]. Bytes that no name holds
  // share class 0. Empty when the table would be too large; step() then
  // walks the edges and failure links instead.
  std::vector<uint16_t> classOf_ = std::vector<uint16_t>(256, 0);
  std::size_t classCount_ = 1;
  std::vector<int32_t> delta_;
};

}  // namespace ordavix::pii
