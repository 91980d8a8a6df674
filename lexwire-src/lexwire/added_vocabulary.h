// Added tokens: texts that are cut out of the input before the model sees
// it ("[CLS]", "<mask>", "<<ENT>>", ...), matched leftmost-longest.
//
// Tokens with normalized=false are matched in the caller's text before
// normalization; the rest of the text is then normalized piece by piece and
// the normalized=true tokens are matched in the normalized pieces. Special
// tokens are cut out whether or not special tokens are added to the encoding.
// lstrip/rstrip take the white space before/after a match into the token;
// single_word accepts a match only between non-word characters.
//
// Read-only after load; safe for concurrent encodings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lexwire-src/lexwire/normalizers.h"
#include "lexwire-src/lexwire/pretokenized.h"
#include "lexwire-src/lexwire/unigram.h"

namespace ordavix::lexwire {

struct AddedToken {
  std::string content;
  bool single_word = false;
  bool lstrip = false;
  bool rstrip = false;
  bool normalized = true;
  bool special = false;
};

class AddedVocabulary {
 public:
  // Adds tokens in order: a token already in the model keeps the model's id,
  // any other gets the next id after the model's vocabulary and earlier
  // added tokens. Patterns of normalized tokens are normalized with `normalizer`.
  void Add(const std::vector<AddedToken>& tokens, const Unigram& model, const Normalizer* normalizer);

  // The whole input, cut at added tokens and normalized between them.
  std::vector<Split> ExtractAndNormalize(const Normalizer* normalizer, NormalizedString text) const;

  std::optional<uint32_t> TokenToId(std::string_view content, const Unigram& model) const;
  std::optional<std::string_view> IdToToken(uint32_t id) const;
  bool IsSpecial(uint32_t id) const;
  // Added tokens whose text is not a model piece.
  size_t ExtraCount(const Unigram& model) const;

  bool encodeSpecialTokens = false;  // true: special tokens are matched like plain text (not cut out)

 private:
  struct Matcher {
    std::vector<std::string> patterns;
    std::vector<uint32_t> ids;
    // Candidate pattern indices by first byte, longest first.
    std::vector<std::vector<uint32_t>> byFirst = std::vector<std::vector<uint32_t>>(256);
    void Build();
  };
  struct Match {
    std::optional<uint32_t> id;
    Range range;
  };
  std::vector<Match> findMatches(std::string_view s, const Matcher& m) const;
  std::vector<Split> splitWith(const NormalizedString& n, const Matcher& m) const;
  void refresh(const Unigram& model, const Normalizer* normalizer);

  std::vector<AddedToken> special_;  // special tokens, in order of addition
  std::vector<AddedToken> added_;    // the other added tokens
  std::unordered_map<std::string, uint32_t> ids_;
  std::unordered_map<uint32_t, AddedToken> byId_;
  Matcher plain_;       // normalized=false: matched in the raw text
  Matcher normalized_;  // normalized=true: matched in normalized text
};

}  // namespace ordavix::lexwire
