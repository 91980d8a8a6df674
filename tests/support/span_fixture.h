// A model folder for detector tests: the fixture span tokenizer and a
// generated span model that scores chosen phrases under chosen labels.
//
//   SpanModelFolder m;
//   m.score("Anna Rossi", "person", 10);   // logit -8 + 10 = 2: score 0.88
//   d->LoadModel(m.build());
//
// A phrase is matched by the keys of its first and last span-model word and
// its width in words; a label by its key. The key of a text is the model's
// hash of its tokens (make_test_models.py): sum of id_r * (r + 1)^2.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "internal/pii/tokenizer.h"
#include "internal/pii/words.h"
#include "tests/support/test_models.h"

namespace ordavix::testing {

inline std::string SpanTokenizerFixture() { return SourceDir() + "/tests/fixtures/tokenizers/span.json"; }

class SpanModelFolder {
 public:
  // extraRules: further top-level members of the model's rule file ("hidden", ...).
  explicit SpanModelFolder(nlohmann::json extraRules = nlohmann::json::object())
      : tok_(pii::LoadTokenizer(SpanTokenizerFixture())), modelRules_(std::move(extraRules)) {
    modelRules_["rules"] = nlohmann::json::array();
    std::filesystem::copy_file(SpanTokenizerFixture(), dir_.path() + "/tokenizer.json");
  }

  // The model's key of a word or label (0 when it has no tokens).
  int64_t key(std::string_view text) const {
    int64_t k = 0, r = 1;
    for (uint32_t id : tok_->EncodeNoSpecials(text)) {
      k += static_cast<int64_t>(id) * r * r;
      ++r;
    }
    return k;
  }

  // Adds `logit` to the score of the span covering exactly the phrase's
  // words under the label.
  SpanModelFolder& score(std::string_view phrase, std::string_view label, double logit) {
    auto words = pii::SplitWords(phrase);
    modelRules_["rules"].push_back({{"start", key(words.front().Text)},
                                    {"end", key(words.back().Text)},
                                    {"width", words.size() - 1},
                                    {"label", key(label)},
                                    {"value", logit}});
    return *this;
  }

  // Writes model.onnx (once) and returns the folder.
  const std::string& build() {
    if (!built_) {
      MakeTestModel("span", dir_.path() + "/model.onnx", modelRules_.dump());
      built_ = true;
    }
    return dir_.path();
  }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::unique_ptr<pii::Tokenizer> tok_;
  nlohmann::json modelRules_;
  bool built_ = false;
};

}  // namespace ordavix::testing
