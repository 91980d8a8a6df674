// Our engine against the reference implementation of the tokenizer.json
// format (the npm package `tokenizers`): the same ids, byte offsets and
// masks on every string of the corpus, with and without special tokens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "lexwire-src/tokenizer/tokenizer.h"
#include "tests/support/probe_runner.h"

namespace ordavix::lexwire {
namespace {

using nlohmann::json;

const char* kFixtures[] = {"span.json", "secondary.json", "secondary_ws.json"};

std::string FixturePath(const std::string& name) {
  return std::string(ORDAVIX_SOURCE_DIR) + "/tests/fixtures/tokenizers/" + name;
}

// Runs the reference once for all fixtures and keeps its answer.
const json& Reference() {
  static const json ref = [] {
    auto out = std::filesystem::temp_directory_path() / ("ordavix-tokref-" + std::to_string(::getpid()) + ".json");
    std::string cmd = "node '" + std::string(ORDAVIX_SOURCE_DIR) + "/scripts/tokenizer_reference.js' '" +
                      out.string() + "'";
    for (const char* f : kFixtures) cmd += " '" + FixturePath(f) + "'";
    int rc = std::system(cmd.c_str());
    if (rc != 0) return json();
    std::ifstream in(out);
    json j = json::parse(in);
    std::filesystem::remove(out);
    return j;
  }();
  return ref;
}

std::string Escaped(const std::string& s) { return json(s).dump(-1, ' ', true, json::error_handler_t::replace); }

json Ours(const Tokenizer& t, const std::string& text, bool specials) {
  Encoding e = t.EncodeWithOptionsErr(text, specials,
                                      {WithReturnOffsets(), WithReturnAttentionMask(), WithReturnSpecialTokensMask()});
  json offsets = json::array();
  for (const Offset& o : e.Offsets) offsets.push_back({o.Start, o.End});
  return {{"ids", e.IDs}, {"offsets", offsets}, {"attention_mask", e.AttentionMask},
          {"special_tokens_mask", e.SpecialTokensMask}};
}

class ReferenceDiff : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceDiff, SameIdsOffsetsAndMasksOnEveryString) {
  const json& ref = Reference();
  ASSERT_FALSE(ref.is_null()) << "the reference tokenizer (node, scripts/npm) did not run";
  Tokenizer t = Tokenizer::FromFile(FixturePath(GetParam()));
  const json& cases = ref.at("cases");
  const json& results = ref.at("results").at(GetParam());
  ASSERT_EQ(cases.size(), results.size());
  int failures = 0;
  for (size_t i = 0; i < cases.size() && failures < 10; ++i) {
    std::string text = cases[i].get<std::string>();
    for (const char* key : {"with", "without"}) {
      json expected = results[i].at(key);
      expected.erase("type_ids");
      json got = Ours(t, text, std::string(key) == "with");
      if (got != expected) {
        ++failures;
        ADD_FAILURE() << "case " << i << " " << Escaped(text) << " (" << key << " special tokens)\n  expected "
                      << expected.dump() << "\n  got      " << got.dump();
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceDiff, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace ordavix::lexwire
