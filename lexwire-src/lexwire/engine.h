// Engine: one loaded tokenizer.json and the whole encoding pipeline:
// added tokens -> normalizer -> pre-tokenizer -> Unigram model ->
// truncation -> post-processor -> padding.
//
//   std::unique_ptr<Engine> e = Engine::FromJson(fileBytes);   // throws Error
//   Encoding enc = e->Encode(text, /*addSpecialTokens=*/true);
//   // enc.offsets[i]: byte offsets into `text`, invalid UTF-8 included
//
// Only Unigram models are supported; any other model type is refused at
// load. Encode and Decode only read the engine and may run concurrently.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lexwire-src/lexwire/added_vocabulary.h"
#include "lexwire-src/lexwire/decoder.h"
#include "lexwire-src/lexwire/encoding.h"
#include "lexwire-src/lexwire/normalizers.h"
#include "lexwire-src/lexwire/post_processors.h"
#include "lexwire-src/lexwire/pre_tokenizers.h"
#include "lexwire-src/lexwire/unigram.h"

namespace ordavix::lexwire {

class Engine {
 public:
  // Parses a tokenizer.json text. Throws Error with what is wrong.
  static std::unique_ptr<Engine> FromJson(std::string_view json);

  // Throws Error when a step fails (an unknown character without unknown
  // token, a truncation the file cannot satisfy).
  Encoding Encode(std::string_view text, bool addSpecialTokens) const;
  // The text of the ids; throws Error for an id outside the vocabulary.
  std::string Decode(const uint32_t* ids, size_t count, bool skipSpecialTokens) const;
  uint32_t VocabSize() const;
  // Special tokens the post-processor puts around one sequence.
  size_t AddedTokens() const { return postProcessor_ ? postProcessor_->AddedTokens() : 0; }

  void SetTruncation(std::optional<Truncation> t) { truncation_ = std::move(t); }
  void SetEncodeSpecialTokens(bool on) { added_.encodeSpecialTokens = on; }
  const Unigram& model() const { return *model_; }

 private:
  Engine() = default;
  std::unique_ptr<Normalizer> normalizer_;
  std::unique_ptr<PreTokenizer> preTokenizer_;
  std::unique_ptr<Unigram> model_;
  std::unique_ptr<PostProcessor> postProcessor_;
  std::unique_ptr<Decoder> decoder_;
  AddedVocabulary added_;
  std::optional<Truncation> truncation_;
  std::optional<Padding> padding_;
};

}  // namespace ordavix::lexwire
