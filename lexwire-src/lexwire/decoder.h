// Decoders of a tokenizer.json "decoder" entry: Metaspace (replacement
// character back to a space) and byte fallback pieces; other decoders join
// the token texts as they are.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ordavix::lexwire {

class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual std::string Decode(const std::vector<std::string>& tokens) const = 0;
};

// Never null: a missing decoder joins the tokens with single spaces.
std::unique_ptr<Decoder> MakeDecoder(const nlohmann::json& config);

}  // namespace ordavix::lexwire
