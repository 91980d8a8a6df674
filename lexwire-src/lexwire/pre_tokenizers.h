// Pre-tokenizers of a tokenizer.json "pre_tokenizer" entry: Metaspace
// (legacy add_prefix_space and prepend_scheme/split), WhitespaceSplit,
// Whitespace, Split, Punctuation, Digits, BertPreTokenizer,
// CharDelimiterSplit and Sequence.
//
//   auto p = MakePreTokenizer(json["pre_tokenizer"]);   // throws Error
//   p->PreTokenize(splits);   // splits the pieces that are not tokens yet
//
// Read-only after load; one pre-tokenizer may serve concurrent encodings.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>

#include "lexwire-src/lexwire/pretokenized.h"

namespace ordavix::lexwire {

class PreTokenizer {
 public:
  virtual ~PreTokenizer() = default;
  virtual void PreTokenize(std::vector<Split>& splits) const = 0;
};

// Null for a JSON null; Error for an unknown type.
std::unique_ptr<PreTokenizer> MakePreTokenizer(const nlohmann::json& config);

}  // namespace ordavix::lexwire
