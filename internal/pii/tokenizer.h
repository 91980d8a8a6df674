// The engine's tokenizer: one "tokenizer.json" per model, and the two
// encodings the models need.
//
//   std::unique_ptr<Tokenizer> tok = LoadTokenizer(dir + "/tokenizer.json");  // throws Error
//   std::vector<uint32_t> ids = tok->EncodeNoSpecials("Müller");             // span-model words
//   ClassEncoding enc = tok->EncodeForClassification(window);                // secondary model
//   for (const ClassToken& t : enc.Tokens) if (!t.Special) use(t.Start, t.End);
//   tok->Close();
//
// A closed wrapper answers every encoding with empty results and no error.
// A failed encoding throws Error("failed to encode input"), so that a
// detection fails instead of silently finding less; callers wrap it as
// "encode: ...".
//
// Offsets are byte offsets into the text given to the encoding.
//
// Thread-safety: any number of encodings may run at the same time; Close
// waits for the encodings in progress and later ones see a closed wrapper.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lexwire-src/tokenizer/tokenizer.h"

namespace ordavix::pii {

// One token of the classification encoding.
struct ClassToken {
  int64_t ID = 0;
  int64_t Start = 0;  // half-open byte offsets of the token's piece of the text;
  int64_t End = 0;    // both 0 for tokens that cover no text
  bool Special = false;
};

// The classification encoding: three lists of the same length.
struct ClassEncoding {
  std::vector<int64_t> IDs;
  std::vector<int64_t> AttentionMask;
  std::vector<ClassToken> Tokens;
};

class Tokenizer {
 public:
  explicit Tokenizer(lexwire::Tokenizer inner) : inner_(std::move(inner)) {}
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // Closes the binding's tokenizer once no encoding is running; may be called again.
  void Close();

  // The token ids of the text without special tokens (the span model's prompt
  // and words). Empty when closed; throws Error when encoding fails.
  std::vector<uint32_t> EncodeNoSpecials(std::string_view text) const;

  // The encoding with special tokens, attention mask and byte offsets (the
  // secondary model). A shorter mask counts as 1, missing offsets as 0, 0.
  // Empty when closed; throws Error when encoding fails.
  ClassEncoding EncodeForClassification(std::string_view text) const;

  // The single id of a text that encodes (without special tokens) to exactly
  // one token, else 0.
  uint32_t TokenID(std::string_view text) const;

 private:
  mutable std::shared_mutex mu_;  // shared: encodings; exclusive: Close
  lexwire::Tokenizer inner_;
};

// Loads the tokenizer.json at path. Throws Error "load tokenizer <path>: <cause>".
std::unique_ptr<Tokenizer> LoadTokenizer(const std::string& path);

// Close of a possibly missing wrapper; always succeeds.
inline void Close(Tokenizer* t) {
  if (t) t->Close();
}

}  // namespace ordavix::pii
