// Reads a tokenizer.json text in one pass, streaming the model's vocabulary
// straight into the Unigram model's compact storage instead of building a
// JSON tree for it (a 250,000-piece vocabulary would otherwise take several
// times the file's size while loading).
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "lexwire-src/lexwire/unigram.h"

namespace ordavix::lexwire {

struct ParsedTokenizer {
  std::unique_ptr<Unigram> model;
  nlohmann::json rest;  // everything else, with "model"."vocab" left empty
};

// Throws Error for malformed JSON, a model that is not Unigram, or a bad vocabulary.
ParsedTokenizer ParseTokenizerJson(std::string_view text);

}  // namespace ordavix::lexwire
