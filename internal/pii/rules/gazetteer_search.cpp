/*
 * Compiles a list of byte strings into a trie with failure links, then reports where they occur in
 * a text in one left-to-right scan. The constructor lays the trie out as nodes and byte-sorted
 * edges, links the nodes breadth first and passes that order to buildTable, which adds a dense
 * transition table if it fits. Find and FindOverlapping share collect, which moves by the table,
 * or by step and child when the table is empty, and groups the hits by name.
 */
#include "internal/pii/rules/gazetteer_search.h"

#include <algorithm>
#include <map>
#include <queue>

#include "internal/pii/entity.h"
#include "internal/pii/rules/text_scans.h"

namespace ordavix::pii {

GazetteerSearch::GazetteerSearch(std::vector<std::string> names) : names_(std::move(names)) {
  // Build the trie with ordered maps first, then flatten it into sorted edges.
  std::vector<std::map<unsigned char, int32_t>> trie(1);
  std::vector<std::vector<int32_t>> ends(1);
  for (std::size_t n = 0; n < names_.size(); ++n) {
    // An empty name keeps its index but gets no output, so the root never reports a hit.
    if (names_[n].empty()) continue;
    int32_t cur = 0;
    for (char c : names_[n]) {
      auto b = static_cast<unsigned char>(c);
      auto it = trie[cur].find(b);
      if (it == trie[cur].end()) {
        trie.emplace_back();
        ends.emplace_back();
        int32_t next = static_cast<int32_t>(trie.size() - 1);
        trie[cur][b] = next;
        cur = next;
      } else {
        cur = it->second;
      }
    }
    ends[cur].push_back(static_cast<int32_t>(n));
  }

  nodes_.resize(trie.size());
  for (std::size_t i = 0; i < trie.size(); ++i) {
    nodes_[i].firstEdge = static_cast<uint32_t>(edges_.size());
    nodes_[i].edgeCount = static_cast<uint32_t>(trie[i].size());
    // The map yields bytes in ascending order, which the binary search in child relies on.
    for (auto [b, t] : trie[i]) edges_.push_back({b, t});
    // Equal names end at the same node; chaining their outputs reports each index separately.
    for (int32_t n : ends[i]) {
      outputs_.push_back(n);
      outputNext_.push_back(nodes_[i].output);
      nodes_[i].output = static_cast<int32_t>(outputs_.size() - 1);
    }
  }
  // 0 means no edge here, since no trie edge leads back to the root.
  rootNext_.assign(256, 0);
  for (auto [b, t] : trie[0]) rootNext_[b] = t;

  // Failure and dictionary links, breadth first.
  std::queue<int32_t> queue;
  std::vector<int32_t> breadthFirst;
  for (auto [b, t] : trie[0]) {
    nodes_[t].fail = 0;
    queue.push(t);
  }
  while (!queue.empty()) {
    int32_t u = queue.front();
    queue.pop();
    breadthFirst.push_back(u);
    for (auto [b, v] : trie[u]) {
      // With "he" and "she", node "sh" fails to "h", which has a child on 'e', so "she" fails to
      // "he".
      int32_t f = nodes_[u].fail;
      while (f != 0 && child(f, b) < 0) f = nodes_[f].fail;
      int32_t target = child(f, b);
      nodes_[v].fail = (target >= 0 && target != v) ? target : 0;
      int32_t fv = nodes_[v].fail;
      // The failure node is shallower, so its own dictLink is already final.
      nodes_[v].dictLink = nodes_[fv].output >= 0 ? fv : nodes_[fv].dictLink;
      queue.push(v);
    }
  }
  buildTable(breadthFirst);
}

void GazetteerSearch::buildTable(const std::vector<int32_t>& breadthFirst) {
  // About 16 MB at most; larger automata (thousands of long names) walk the edges.
  constexpr std::size_t kMaxEntries = std::size_t{1} << 22;
  // Class 0 is reserved for bytes in no name; its entry here is only a placeholder.
  std::vector<unsigned char> byteOfClass(1, 0);
  for (const Edge& e : edges_) {
    if (classOf_[e.byte] == 0) {
      classOf_[e.byte] = static_cast<uint16_t>(byteOfClass.size());
      byteOfClass.push_back(e.byte);
    }
  }
  for (std::size_t b = 0; b < 256; ++b) {
    if (rootNext_[b] != 0 && classOf_[b] == 0) {
      classOf_[b] = static_cast<uint16_t>(byteOfClass.size());
      byteOfClass.push_back(static_cast<unsigned char>(b));
    }
  }
  classCount_ = byteOfClass.size();
  if (nodes_.size() * classCount_ > kMaxEntries) return;
  // Column 0 stays zero, so a byte that no name holds sends every state back to the root.
  delta_.assign(nodes_.size() * classCount_, 0);
  for (std::size_t c = 1; c < classCount_; ++c) delta_[c] = rootNext_[byteOfClass[c]];
  // A node's missing edges lead where its failure node's do; that node is
  // shallower, so breadth-first order has filled its row already.
  for (int32_t u : breadthFirst) {
    int32_t* row = &delta_[static_cast<std::size_t>(u) * classCount_];
    const int32_t* failRow = &delta_[static_cast<std::size_t>(nodes_[u].fail) * classCount_];
    for (std::size_t c = 1; c < classCount_; ++c) {
      int32_t next = child(u, byteOfClass[c]);
      row[c] = next >= 0 ? next : failRow[c];
    }
  }
}

int32_t GazetteerSearch::child(int32_t node, unsigned char byte) const {
  if (node == 0) return rootNext_.empty() || rootNext_[byte] == 0 ? -1 : rootNext_[byte];
  const Node& n = nodes_[node];
  auto first = edges_.begin() + n.firstEdge, last = first + n.edgeCount;
  auto it = std::lower_bound(first, last, byte, [](const Edge& e, unsigned char b) { return e.byte < b; });
  return (it != last && it->byte == byte) ? it->target : -1;
}

// Ends because each failure link leads to a shallower node and the root absorbs unmatched bytes.
int32_t GazetteerSearch::step(int32_t node, unsigned char byte) const {
  while (true) {
    int32_t next = child(node, byte);
    if (next >= 0) return next;
    if (node == 0) return 0;
    node = nodes_[node].fail;
  }
}

Occurrences GazetteerSearch::FindInText(std::string_view text) const {
  return TextScans::Remembered(text, this, [&] { return Find(lowerPreservingLength(text)); });
}

Occurrences GazetteerSearch::Find(std::string_view haystack) const { return collect(haystack, false); }

Occurrences GazetteerSearch::FindOverlapping(std::string_view haystack) const {
  return collect(haystack, true);
}

Occurrences GazetteerSearch::collect(std::string_view haystack, bool overlapping) const {
  // Every (name, start) that occurs, overlapping ones included.
  std::vector<std::pair<int32_t, std::size_t>> raw;
  if (!names_.empty() && nodes_.size() > 1) {
    int32_t state = 0;
    for (std::size_t i = 0; i < haystack.size(); ++i) {
      const auto byte = static_cast<unsigned char>(haystack[i]);
      state = delta_.empty() ? step(state, byte)
                             : delta_[static_cast<std::size_t>(state) * classCount_ + classOf_[byte]];
      // In "ushers", the 'e' at offset 3 reaches "she" (start 3 + 1 - 3 = 1), then its dictLink
      // "he" (start 2).
      for (int32_t s = nodes_[state].output >= 0 ? state : nodes_[state].dictLink; s >= 0;
           s = nodes_[s].dictLink) {
        for (int32_t o = nodes_[s].output; o >= 0; o = outputNext_[o]) {
          int32_t n = outputs_[o];
          raw.emplace_back(n, i + 1 - names_[n].size());
        }
      }
    }
  }
  // Group by name (counting sort keeps each name's starts ascending, since
  // one name's occurrences end, and so start, in text order).
  Occurrences occ;
  // Counts go one slot up so that the running sum turns them into group bounds: counts 2, 0, 3
  // give 0, 2, 2, 5.
  occ.begin_.assign(names_.size() + 1, 0);
  for (auto& [n, s] : raw) occ.begin_[n + 1]++;
  for (std::size_t n = 0; n < names_.size(); ++n) occ.begin_[n + 1] += occ.begin_[n];
  std::vector<std::size_t> sorted(raw.size());
  std::vector<std::size_t> fill(occ.begin_.begin(), occ.begin_.end() - 1);
  for (auto& [n, s] : raw) sorted[fill[n]++] = s;
  // A forward search resumes after each occurrence: drop the overlapping
  // ones, unless all are asked for.
  occ.starts_.reserve(sorted.size());
  // For "aa" in "aaaa" the starts are 0, 1, 2: 0 is kept and sets nextFree to 2, so 1 is dropped
  // and 2 kept. The new bounds are collected apart because the loop still reads the old ones.
  std::vector<std::size_t> kept(names_.size() + 1, 0);
  for (std::size_t n = 0; n < names_.size(); ++n) {
    std::size_t len = names_[n].size();
    std::size_t nextFree = 0;
    for (std::size_t k = occ.begin_[n]; k < occ.begin_[n + 1]; ++k) {
      if (overlapping || sorted[k] >= nextFree) {
        occ.starts_.push_back(sorted[k]);
        nextFree = sorted[k] + len;
      }
    }
    kept[n + 1] = occ.starts_.size();
  }
  occ.begin_ = std::move(kept);
  return occ;
}

}  // namespace ordavix::pii
