// Engine: loading a tokenizer.json and running the pipeline.
#include "lexwire-src/lexwire/engine.h"

#include "internal/base/error.h"
#include "lexwire-src/lexwire/json_config.h"
#include "lexwire-src/lexwire/vocab_reader.h"

namespace ordavix::lexwire {
namespace {

using nlohmann::json;

// A value that is not a string, null included, counts as "Right"; an unknown string is refused.
Direction DirectionFrom(const json& j) {
  std::string d = j.is_string() ? j.get<std::string>() : "Right";
  if (d == "Right") return Direction::Right;
  if (d == "Left") return Direction::Left;
  throw Error("unknown direction '" + d + "'");
}

// Null means no truncation, while an empty object switches it on with a maximum length of 512.
std::optional<Truncation> TruncationFrom(const json& j) {
  if (j.is_null()) return std::nullopt;
  Truncation t;
  t.maxLength = CountAt(j, "max_length", size_t{512}, "truncation");
  t.stride = CountAt(j, "stride", size_t{0}, "truncation");
  t.direction = DirectionFrom(j.value("direction", json("Right")));
  std::string strategy = j.value("strategy", std::string("LongestFirst"));
  if (strategy != "LongestFirst" && strategy != "OnlyFirst" && strategy != "OnlySecond")
    throw Error("unknown truncation strategy '" + strategy + "'");
  // "OnlySecond" loads without error, but Encode then throws until SetTruncation replaces the
  // setting. The other two strategies act alike, because one sequence is encoded at a time.
  t.onlySecond = strategy == "OnlySecond";
  return t;
}

std::optional<Padding> PaddingFrom(const json& j) {
  if (j.is_null()) return std::nullopt;
  Padding p;
  // value() returns a temporary here; binding it to a const reference keeps it alive to the end of
  // the function.
  const json& s = j.value("strategy", json("BatchLongest"));
  if (s.is_object() && s.contains("Fixed")) {
    p.fixed = CountFrom<size_t>(s.at("Fixed"), "padding \"Fixed\"");
  } else if (!(s.is_string() && s.get<std::string>() == "BatchLongest")) {
    throw Error("unknown padding strategy");
  }
  p.direction = DirectionFrom(j.value("direction", json("Right")));
  // An explicit null means no multiple and has to be caught here, since CountFrom refuses null.
  // Zero gets through and is ignored by Pad.
  if (j.contains("pad_to_multiple_of") && !j.at("pad_to_multiple_of").is_null())
    p.multipleOf = CountFrom<size_t>(j.at("pad_to_multiple_of"), "padding \"pad_to_multiple_of\"");
  p.padId = CountAt(j, "pad_id", uint32_t{0}, "padding");
  p.padTypeId = CountAt(j, "pad_type_id", uint32_t{0}, "padding");
  p.padToken = j.value("pad_token", std::string("[PAD]"));
  return p;
}

// A token without "content" makes at() throw a json exception, which FromJson reports as a
// malformed definition.
std::vector<AddedToken> AddedTokensFrom(const json& j) {
  std::vector<AddedToken> out;
  if (j.is_null()) return out;
  if (!j.is_array()) throw Error("\"added_tokens\" must be an array");
  for (const json& t : j) {
    AddedToken a;
    a.content = t.at("content").get<std::string>();
    a.single_word = t.value("single_word", false);
    a.lstrip = t.value("lstrip", false);
    a.rstrip = t.value("rstrip", false);
    // Without an explicit setting, special tokens default to not normalized and other tokens to
    // normalized.
    a.normalized = t.value("normalized", !t.value("special", false));
    a.special = t.value("special", false);
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace

std::unique_ptr<Engine> Engine::FromJson(std::string_view text) {
  ParsedTokenizer parsed = ParseTokenizerJson(text);
  const json& root = parsed.rest;
  if (!root.is_object()) throw Error("the definition is not a JSON object");
  // A missing version is accepted. The comparison is with a JSON string, so the number 1.0 is
  // refused as well.
  if (root.contains("version") && root.at("version") != "1.0")
    throw Error("Unknown tokenizer version '" + root.at("version").dump() + "'");
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Engine> e(new Engine());
  try {
    // The model has to be in place before the added tokens are registered below, because that call
    // dereferences it; it is also handed the finished normalizer.
    e->model_ = std::move(parsed.model);
    e->normalizer_ = MakeNormalizer(root.value("normalizer", json()));
    e->preTokenizer_ = MakePreTokenizer(root.value("pre_tokenizer", json()));
    e->postProcessor_ = MakePostProcessor(root.value("post_processor", json()));
    e->decoder_ = MakeDecoder(root.value("decoder", json()));
    e->truncation_ = TruncationFrom(root.value("truncation", json()));
    e->padding_ = PaddingFrom(root.value("padding", json()));
    e->added_.Add(AddedTokensFrom(root.value("added_tokens", json())), *e->model_, e->normalizer_.get());
  } catch (const json::exception& ex) {
    throw Error(std::string("malformed definition: ") + ex.what());
  }
  return e;
}

Encoding Engine::Encode(std::string_view text, bool addSpecialTokens) const {
  if (text.size() >= 0xFFFFFFFFu) throw Error("text too long");
  std::vector<Split> splits =
      added_.ExtractAndNormalize(normalizer_.get(), NormalizedString::FromCaller(text));
  if (preTokenizer_) preTokenizer_->PreTokenize(splits);

  Encoding enc;
  for (Split& s : splits) {
    // Splits that already carry tokens keep them; the rest go through the model.
    if (!s.tokens) s.tokens = model_->Tokenize(s.normalized.get());
    for (Token& t : *s.tokens) {
      // Token positions count bytes of the split's normalized text, and ToOriginal turns them into
      // offsets in the caller's text. The special flag is pushed as 0 even for added tokens found
      // in the text.
      enc.Push(t.id, 0, std::move(t.value), s.normalized.ToOriginal(t.start, t.end), 0, 1);
    }
  }

  if (truncation_) {
    if (truncation_->onlySecond) throw Error("Truncation error: Second sequence not provided");
    size_t added = postProcessor_ ? postProcessor_->AddedTokens() : 0;
    size_t max = truncation_->maxLength;
    // Truncation runs before the post-processor, so room is set aside for its tokens: a maximum of
    // 512 with 2 added tokens leaves 510. The comparison avoids unsigned wraparound when the
    // maximum is smaller than the added count.
    if (addSpecialTokens && added > 0) max = max > added ? max - added : 0;
    Truncate(enc, max, truncation_->direction);
  }
  // The post-processor runs even without special tokens; it receives the flag and the caller's
  // text, not the normalized one.
  if (postProcessor_) postProcessor_->Process(enc, addSpecialTokens, text);
  // Padding comes last so that its target length counts the tokens the post-processor put in.
  if (padding_) Pad(enc, *padding_);
  return enc;
}

std::string Engine::Decode(const uint32_t* ids, size_t count, bool skipSpecialTokens) const {
  std::vector<std::string> tokens;
  tokens.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t id = ids[i];
    // Added tokens are looked up before the size test below, which would otherwise drop those
    // whose ids lie at or past the model's size. An id known to both takes the added token's text.
    if (auto added = added_.IdToToken(id)) {
      if (skipSpecialTokens && added_.IsSpecial(id)) continue;
      tokens.emplace_back(*added);
      continue;
    }
    if (id >= model_->VocabSize()) continue;  // unknown ids have no text
    tokens.emplace_back(model_->IdToToken(id));
  }
  // Skipped ids leave no empty entry behind, so the decoder sees the first kept token at index 0.
  return decoder_->Decode(tokens);
}

uint32_t Engine::VocabSize() const {
  return static_cast<uint32_t>(model_->VocabSize() + added_.ExtraCount(*model_));
}

}  // namespace ordavix::lexwire
