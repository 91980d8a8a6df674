// Post-processors of a tokenizer.json "post_processor" entry:
// TemplateProcessing, RobertaProcessing and BertProcessing.
//
//   auto p = MakePostProcessor(json["post_processor"]);   // throws Error
//   p->Process(encoding, addSpecialTokens, callerText);  // "[CLS] $A [SEP]"
//
// Special tokens get offsets (0, 0), special-tokens mask 1, attention 1.
// Read-only after load; safe for concurrent encodings.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "lexwire-src/lexwire/encoding.h"

namespace ordavix::lexwire {

class PostProcessor {
 public:
  virtual ~PostProcessor() = default;
  // Tokens added around a single sequence.
  virtual size_t AddedTokens() const = 0;
  // `text` is the caller's text that the offsets point into.
  virtual void Process(Encoding& e, bool addSpecialTokens, std::string_view text) const = 0;
};

// Null for a JSON null; Error for an unknown type.
std::unique_ptr<PostProcessor> MakePostProcessor(const nlohmann::json& config);

}  // namespace ordavix::lexwire
