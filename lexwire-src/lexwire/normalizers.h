// Normalizers of a tokenizer.json "normalizer" entry: Precompiled, Strip,
// Replace, NFC, NFD, NFKC, NFKD, Lowercase, Prepend and Sequence.
//
//   std::unique_ptr<Normalizer> n = MakeNormalizer(json["normalizer"]);  // throws Error
//   n->Normalize(piece);   // changes the text, keeps the alignment map
//
// Built once at load; Normalize only reads the normalizer, so one normalizer
// may serve several encodings at the same time.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>

#include "lexwire-src/lexwire/normalized.h"

namespace ordavix::lexwire {

class Normalizer {
 public:
  virtual ~Normalizer() = default;
  virtual void Normalize(NormalizedString& s) const = 0;
};

// The normalizer described by `config` (an object with "type"); null for a
// JSON null. Throws Error for an unknown type or a malformed entry.
std::unique_ptr<Normalizer> MakeNormalizer(const nlohmann::json& config);

// The sentencepiece character map of a "Precompiled" normalizer (base64 text).
std::unique_ptr<Normalizer> MakePrecompiled(const std::string& base64Charsmap);

// Unicode normalization forms with the alignment kept per character.
enum class UnicodeForm { NFC, NFD, NFKC, NFKD };
std::unique_ptr<Normalizer> MakeUnicodeNormalizer(UnicodeForm form);

}  // namespace ordavix::lexwire
