// One-pass reading of tokenizer.json with the vocabulary streamed out.
#include "lexwire-src/lexwire/vocab_reader.h"

#include <string>

#include "internal/base/error.h"
#include "lexwire-src/lexwire/json_config.h"

namespace ordavix::lexwire {

using nlohmann::json;

// Parses the definition once, moving vocabulary entries into flat arrays as the parser finishes
// them, and builds the model from these arrays. A callback tracks the keys leading to the current
// value and drops each entry from the tree after copying it. Problems with entries are only noted
// there and raised after parsing, before the model is built.
ParsedTokenizer ParseTokenizerJson(std::string_view text) {
  std::string pool;
  std::vector<uint32_t> offsets{0};
  std::vector<double> scores;
  std::string keys[4];
  std::string badPiece;
  bool bad = false;

  auto inVocab = [&] { return keys[1] == "model" && keys[2] == "vocab"; };
  json::parser_callback_t cb = [&](int depth, json::parse_event_t event, json& parsed) -> bool {
    if (event == json::parse_event_t::key) {
      if (depth >= 0 && depth < 4) {
        keys[depth] = parsed.get<std::string>();
        // Deeper keys belong to the previous value; a leftover "vocab" would otherwise still count
        // under the next key.
        for (int d = depth + 1; d < 4; ++d) keys[d].clear();
      }
      return true;
    }
    // Depth 3 is one [piece, score] pair: the root object is 0, "model" 1 and the "vocab" array 2.
    if (event == json::parse_event_t::array_end && depth == 3 && inVocab()) {
      if (!parsed.is_array() || parsed.size() != 2 || !parsed[0].is_string() || !parsed[1].is_number()) {
        bad = true;
        badPiece = parsed.dump(-1, ' ', false, json::error_handler_t::replace);
        return false;
      }
      pool += parsed[0].get_ref<const std::string&>();
      // Offsets are 32 bits wide, so a larger pool cannot be addressed.
      if (pool.size() >= 0xFFFFFFFFu) bad = true;
      offsets.push_back(static_cast<uint32_t>(pool.size()));
      scores.push_back(parsed[1].get<double>());
      return false;  // not kept in the tree
    }
    return true;
  };

  ParsedTokenizer out;
  try {
    out.rest = json::parse(text.begin(), text.end(), cb);
  } catch (const json::parse_error& e) {
    throw Error(e.what());
  }
  if (!out.rest.is_object()) throw Error("the definition is not a JSON object");
  if (bad) throw Error("Unigram: malformed vocabulary entry " + badPiece);
  // This is a copy, but a small one, as the vocabulary entries were dropped.
  const json& model = out.rest.value("model", json());
  if (!model.is_object()) throw Error("the definition has no \"model\"");
  std::string type = model.value("type", std::string());
  if (type.empty() && model.contains("vocab") && !model.contains("merges")) type = "Unigram";
  if (type != "Unigram")
    throw Error("unsupported model type '" + (type.empty() ? std::string("unknown") : type) +
                "': only Unigram models are supported");
  std::optional<uint32_t> unk;
  if (model.contains("unk_id") && !model.at("unk_id").is_null())
    unk = CountFrom<uint32_t>(model.at("unk_id"), "Unigram: \"unk_id\"");
  bool byteFallback = model.value("byte_fallback", false);
  // Moving keeps the capacity, so growth slack has to be trimmed before the model takes over.
  pool.shrink_to_fit();
  offsets.shrink_to_fit();
  scores.shrink_to_fit();
  out.model =
      std::make_unique<Unigram>(std::move(pool), std::move(offsets), std::move(scores), unk, byteFallback);
  return out;
}

}  // namespace ordavix::lexwire
