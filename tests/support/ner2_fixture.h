// A secondary-model folder for tests: the XLM-RoBERTa-shaped fixture
// tokenizer, a generated token-classification model that tags chosen words,
// and its config.json.
//
//   SecondaryModelFolder m;                  // or SecondaryModelFolder m(dir + "/ner_hrl");
//   m.tag("Anna Rossi", "PER", 12);          // B-PER on the first token, I-PER on the rest
//   auto ner2 = LoadNER2(m.build());
//
// The model's logit of label l for a token is bias[l] (4 for "O", 0 for the
// others) plus the values of the rules for the token's id, so a tag's
// probability is probability(value) below. Rules go by token id: a word's
// pieces are tagged wherever they occur, so tests use distinct words.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "internal/pii/tokenizer.h"
#include "tests/support/test_models.h"

namespace ordavix::testing {

inline std::string SecondaryTokenizerFixture() {
  return SourceDir() + "/tests/fixtures/tokenizers/secondary.json";
}

// The generator's default tags, in label-id order.
inline const std::vector<std::string>& SecondaryTags() {
  static const std::vector<std::string> tags = {"O", "B-PER", "I-PER", "B-LOC", "I-LOC", "B-ORG", "I-ORG"};
  return tags;
}

class SecondaryModelFolder {
 public:
  // A folder of its own, or `folder` (created when missing).
  SecondaryModelFolder() : SecondaryModelFolder(std::nullopt) {}
  explicit SecondaryModelFolder(const std::string& folder)
      : SecondaryModelFolder(std::optional<std::string>(folder)) {}

  // The probability of a tag whose token got `value`, the others their bias.
  static double probability(double value) {
    const double others = std::exp(4.0) + static_cast<double>(SecondaryTags().size() - 2);
    return std::exp(value) / (std::exp(value) + others);
  }

  // The phrase's token ids (with a leading word marker, as inside a text).
  std::vector<uint32_t> ids(std::string_view phrase) const { return tok_->EncodeNoSpecials(phrase); }

  // Tags the phrase's first token "B-<type>" and the others "I-<type>".
  SecondaryModelFolder& tag(std::string_view phrase, std::string_view type, double value) {
    const std::vector<uint32_t> pieces = ids(phrase);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const std::string t = (i == 0 ? "B-" : "I-") + std::string(type);
      rule(pieces[i], t, value);
    }
    return *this;
  }
  SecondaryModelFolder& rule(uint32_t token, std::string_view tag, double value) {
    scoring_["rules"].push_back({{"token", token}, {"label", labelID(tag)}, {"value", value}});
    return *this;
  }
  // The generator's scoring rules and further members ("labels", "bias").
  nlohmann::json& scoring() { return scoring_; }

  // Writes model.onnx, tokenizer.json and config.json (with the
  // generator's labels) once, and returns the folder.
  const std::string& build() {
    if (!built_) {
      std::filesystem::copy_file(SecondaryTokenizerFixture(), path_ + "/tokenizer.json",
                                 std::filesystem::copy_options::overwrite_existing);
      MakeTestModel("token", path_ + "/model.onnx", scoring_.dump(), path_ + "/config.json");
      built_ = true;
    }
    return path_;
  }
  const std::string& path() const { return path_; }

 private:
  explicit SecondaryModelFolder(std::optional<std::string> folder)
      : tok_(pii::LoadTokenizer(SecondaryTokenizerFixture())) {
    if (folder) {
      std::filesystem::create_directories(*folder);
      path_ = *folder;
    } else {
      own_ = std::make_unique<TempDir>();
      path_ = own_->path();
    }
    scoring_["rules"] = nlohmann::json::array();
  }

  static int labelID(std::string_view tag) {
    const auto& tags = SecondaryTags();
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i] == tag) return static_cast<int>(i);
    }
    throw std::runtime_error("unknown tag " + std::string(tag));
  }

  std::unique_ptr<TempDir> own_;
  std::string path_;
  std::unique_ptr<pii::Tokenizer> tok_;
  nlohmann::json scoring_ = nlohmann::json::object();
  bool built_ = false;
};

}  // namespace ordavix::testing
