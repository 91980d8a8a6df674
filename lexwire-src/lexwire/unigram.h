// The Unigram model: the most likely segmentation of a piece under the
// vocabulary's log-probabilities (Viterbi), with unknown characters fused
// into one unknown token and, when the vocabulary has them, byte fallback
// pieces "<0xHH>" instead of the unknown token.
//
//   Unigram m(std::move(pieces), std::move(scores), /*unk=*/3, /*byteFallback=*/false);
//   std::vector<Token> t = m.Tokenize("▁Hello");   // offsets in bytes of the piece
//
// The vocabulary is kept compactly (one string pool and a flat trie) so that
// a 250,000-piece vocabulary stays well below twice its file size.
// Read-only after construction; Tokenize may run on several threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lexwire-src/lexwire/pretokenized.h"

namespace ordavix::lexwire {

class Unigram {
 public:
  // pieces[i] has score scores[i]. Throws Error when unk is out of range.
  Unigram(const std::vector<std::string>& pieces, std::vector<double> scores, std::optional<uint32_t> unk,
          bool byteFallback);
  // As above from a pool: piece i is pool[offsets[i], offsets[i + 1]).
  Unigram(std::string pool, std::vector<uint32_t> offsets, std::vector<double> scores,
          std::optional<uint32_t> unk, bool byteFallback);

  // Tokens of a non-empty piece of normalized text. Throws Error when an
  // unknown character meets a vocabulary without unknown token.
  std::vector<Token> Tokenize(std::string_view text) const;

  std::optional<uint32_t> TokenToId(std::string_view piece) const;
  std::string_view IdToToken(uint32_t id) const;
  size_t VocabSize() const { return scores_.size(); }
  bool ByteFallback() const { return byteFallback_; }
  // Bytes held by the vocabulary and its trie.
  size_t MemoryBytes() const;

 private:
  void build();
  // Calls fn(length, id) for every vocabulary piece that starts text at `at`.
  template <typename Fn>
  void prefixes(std::string_view text, size_t at, Fn&& fn) const;
  int32_t child(uint32_t node, unsigned char label) const;

  std::string pool_;
  std::vector<uint32_t> offsets_;
  std::vector<double> scores_;
  std::optional<uint32_t> unk_;
  bool byteFallback_ = false;
  double unkScore_ = 0;

  // Trie in breadth-first order: the children of node i are the nodes
  // [first_[i], first_[i + 1]), sorted by label.
  std::vector<unsigned char> label_;
  std::vector<uint32_t> first_;
  std::vector<int32_t> value_;  // piece id ending at the node, or -1
  int32_t root_[256];
};

}  // namespace ordavix::lexwire
