// Our engine against the reference implementation of the tokenizer.json
// format (the npm package `tokenizers`): the same ids, byte offsets and
// masks on every string of the corpus, with and without special tokens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "lexwire-src/tokenizer/tokenizer.h"
#include "tests/support/probe_runner.h"

namespace ordavix::lexwire {
namespace {

using nlohmann::json;

// The committed fixtures, then variants of the span fixture that exercise
// the other pipeline steps (written to a temporary folder by the test).
const char* kFixtures[] = {"span.json",       "secondary.json",        "secondary_ws.json",
                           "nfd_bert.json",   "nfkc_split.json",       "nfc_whitespace.json",
                           "nfkd_plain.json", "prepend_delimiter.json"};

// A folder for the variants and the reference's answer, removed at exit.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    // The process id keeps test processes that run at the same time out of each other's folder.
    path = std::filesystem::temp_directory_path() / ("ordavix-tokref-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::filesystem::path& TempDir() {
  // The folder is created on the first call and removed when static objects are destroyed at exit.
  static const ScratchDir dir;
  return dir.path;
}

std::string FixturePath(const std::string& name) {
  std::string committed = std::string(ORDAVIX_SOURCE_DIR) + "/tests/fixtures/tokenizers/" + name;
  // A name that is not committed resolves to the scratch folder whether or not the file exists
  // yet, so WriteVariants has to run before a variant is opened.
  return std::filesystem::exists(committed) ? committed : (TempDir() / name).string();
}

json Load(const std::string& path) {
  std::ifstream in(path);
  // A file that is missing or empty ends in a parse exception, not in a null value.
  return json::parse(in);
}

json Metaspace(const char* scheme, bool split) {
  // In these braced lists, a list made up only of pairs that start with a string becomes a JSON
  // object, and other lists become arrays. The same rule shapes the definitions in WriteVariants.
  return {{"type", "Metaspace"}, {"replacement", "\u2581"}, {"prepend_scheme", scheme}, {"split", split}};
}

void WriteVariants() {
  json base = Load(std::string(ORDAVIX_SOURCE_DIR) + "/tests/fixtures/tokenizers/span.json");
  auto write = [&](const std::string& name, json normalizer, json pre, json post, json truncation,
                   json padding) {
    // Each variant starts from a fresh copy of the span fixture and replaces five sections, so the
    // model and its vocabulary stay the same and differences come from the pipeline steps.
    json v = base;
    v["normalizer"] = std::move(normalizer);
    v["pre_tokenizer"] = std::move(pre);
    v["post_processor"] = std::move(post);
    v["truncation"] = std::move(truncation);
    v["padding"] = std::move(padding);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before it is read.
    std::ofstream(TempDir() / name) << v.dump();
  };
  json bert = {{"type", "BertProcessing"}, {"sep", {"[SEP]", 2}}, {"cls", {"[CLS]", 1}}};
  // The one variant with truncation and padding: it asks for at most 20 tokens and a fixed length
  // of 24, both working on the left side. Padding also puts zeros into the attention mask.
  write("nfd_bert.json",
        {{"type", "Sequence"},
         {"normalizers",
          {{{"type", "NFD"}},
           {{"type", "Lowercase"}},
           {{"type", "Strip"}, {"strip_left", true}, {"strip_right", false}}}}},
        {{"type", "Sequence"},
         {"pretokenizers",
          {{{"type", "Punctuation"}, {"behavior", "Isolated"}},
           {{"type", "Digits"}, {"individual_digits", true}},
           Metaspace("first", false)}}},
        bert, {{"direction", "Left"}, {"max_length", 20}, {"strategy", "LongestFirst"}, {"stride", 0}},
        {{"strategy", {{"Fixed", 24}}},
         {"direction", "Left"},
         {"pad_to_multiple_of", nullptr},
         {"pad_id", 0},
         {"pad_type_id", 0},
         {"pad_token", "[PAD]"}});
  // Replacements that change the length test the way back to the original offsets: "2024" becomes
  // the single character "#". The split keeps punctuation with the text before it, so "a,b" gives
  // "a," and "b".
  write("nfkc_split.json",
        {{"type", "Sequence"},
         {"normalizers",
          {{{"type", "NFKC"}},
           {{"type", "Replace"}, {"pattern", {{"String", "\u00df"}}}, {"content", "ss"}},
           {{"type", "Replace"}, {"pattern", {{"Regex", "[0-9]+"}}}, {"content", "#"}}}}},
        {{"type", "Sequence"},
         {"pretokenizers",
          {{{"type", "Split"},
            {"pattern", {{"Regex", "\\p{P}+"}}},
            {"behavior", "MergedWithPrevious"},
            {"invert", false}},
           {{"type", "WhitespaceSplit"}},
           Metaspace("always", true)}}},
        base["post_processor"], nullptr, nullptr);
  write("nfc_whitespace.json", {{"type", "NFC"}},
        {{"type", "Sequence"}, {"pretokenizers", {{{"type", "Whitespace"}}, Metaspace("always", true)}}},
        base["post_processor"], nullptr, nullptr);
  // Without a post-processor no special tokens are added, so both runs of a string should give the
  // same ids. Metaspace is spelled out here because the helper does not write add_prefix_space.
  write("nfkd_plain.json", {{"type", "NFKD"}},
        {{"type", "Sequence"},
         {"pretokenizers",
          {{{"type", "Split"}, {"pattern", {{"String", "-"}}}, {"behavior", "Contiguous"}, {"invert", false}},
           {{"type", "BertPreTokenizer"}},
           {{"type", "Digits"}, {"individual_digits", false}},
           {{"type", "Metaspace"},
            {"replacement", "\u2581"},
            {"add_prefix_space", false},
            {"prepend_scheme", "never"}}}}},
        nullptr, nullptr, nullptr);
  write("prepend_delimiter.json",
        {{"type", "Sequence"},
         {"normalizers",
          {{{"type", "Replace"}, {"pattern", {{"String", " "}}}, {"content", "\u2581"}},
           {{"type", "Prepend"}, {"prepend", "\u2581"}},
           {{"type", "Lowercase"}}}}},
        {{"type", "CharDelimiterSplit"}, {"delimiter", "\u2581"}}, base["post_processor"], nullptr, nullptr);
}

// The reference's encodings of the corpus by one fixture: {"cases", "results"}.
json Reference(const std::string& fixture) {
  static std::once_flag variants;
  // The variants are written once per process, before the first command that may need one of them.
  std::call_once(variants, WriteVariants);
  auto out = TempDir() / ("reference-" + fixture);
  std::string cmd = "node '" + std::string(ORDAVIX_SOURCE_DIR) + "/scripts/tokenizer_reference.js' '" +
                    out.string() + "' '" + FixturePath(fixture) + "'";
  // A null value tells the caller that the script failed, as opposed to an answer that differs.
  if (std::system(cmd.c_str()) != 0) return json();
  return Load(out.string());
}

std::string Escaped(const std::string& s) {
  // Non-ASCII characters are printed as escapes, and invalid UTF-8 is replaced where dump would
  // otherwise throw while reporting a failure.
  return json(s).dump(-1, ' ', true, json::error_handler_t::replace);
}

json Ours(const Tokenizer& t, const std::string& text, bool specials) {
  // The Err variant makes a failed encoding throw instead of being compared as an empty result.
  Encoding e = t.EncodeWithOptionsErr(
      text, specials, {WithReturnOffsets(), WithReturnAttentionMask(), WithReturnSpecialTokensMask()});
  // Starting from an explicit array makes a text without tokens give [], where a default value
  // would stay null and never equal the reference.
  json offsets = json::array();
  for (const Offset& o : e.Offsets) offsets.push_back({o.Start, o.End});
  return {{"ids", e.IDs},
          {"offsets", offsets},
          {"attention_mask", e.AttentionMask},
          {"special_tokens_mask", e.SpecialTokensMask}};
}

class ReferenceDiff : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceDiff, SameIdsOffsetsAndMasksOnEveryString) {
  // This has to come before FromFile, because the call also writes the variant files that
  // FixturePath then finds.
  const json ref = Reference(GetParam());
  ASSERT_FALSE(ref.is_null()) << "the reference tokenizer (node, scripts/npm) did not run";
  Tokenizer t = Tokenizer::FromFile(FixturePath(GetParam()));
  const json& cases = ref.at("cases");
  const json& results = ref.at("results").at(GetParam());
  ASSERT_EQ(cases.size(), results.size());
  int failures = 0;
  // The limit is tested between strings and each string can fail twice, so the count can reach 11.
  for (size_t i = 0; i < cases.size() && failures < 10; ++i) {
    std::string text = cases[i].get<std::string>();
    for (const char* key : {"with", "without"}) {
      json expected = results[i].at(key);
      // Ours does not report type ids, and leaving the key in would make every comparison fail.
      expected.erase("type_ids");
      json got = Ours(t, text, std::string(key) == "with");
      if (got != expected) {
        ++failures;
        ADD_FAILURE() << "case " << i << " " << Escaped(text) << " (" << key
                      << " special tokens)\n  expected " << expected.dump() << "\n  got      " << got.dump();
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceDiff, ::testing::ValuesIn(kFixtures), [](const auto& info) {
  std::string n = info.param;
  // Test names may not contain a dot, so "span.json" becomes "span".
  return n.substr(0, n.find('.'));
});

}  // namespace
}  // namespace ordavix::lexwire
