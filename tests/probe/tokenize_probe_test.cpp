/*
 * Runs the tokenize command with a small tokenizer fixture and checks its four parallel arrays,
 * with and without special tokens. An unreadable tokenizer file gives code 1, a missing flag code
 * 2.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

using testing::RunProbe;

std::string Span() { return testing::SourceDir() + "/tests/fixtures/tokenizers/span.json"; }

TEST(ProbeTokenize, AllFourKeysWithByteOffsetsIntoTheInput) {
  const std::string text = "Zoë <<ENT>> Müller";
  for (bool specials : {false, true}) {
    std::vector<std::string> args = {"tokenize", "--tokenizer", Span()};
    if (specials) args.push_back("--specials");
    auto r = RunProbe(args, text);
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    for (const char* key : {"ids", "offsets", "attention_mask", "special_tokens_mask"}) {
      ASSERT_TRUE(j.contains(key)) << key;
      // Index i describes the same token in all four arrays, so their lengths must agree.
      EXPECT_EQ(j[key].size(), j["ids"].size()) << key;
    }
    // The first token is marked special exactly when --specials was given.
    EXPECT_EQ(j["special_tokens_mask"].front() == 1, specials);
    bool sawEnt = false;
    for (const auto& o : j["offsets"]) {
      auto s = o[0].get<size_t>(), e = o[1].get<size_t>();
      ASSERT_LE(e, text.size());
      // "Zoë " takes 5 bytes, so the entity marker has to come back as one token with offsets 5
      // and 12. Character offsets would start at 4 and miss it.
      if (text.substr(s, e - s) == "<<ENT>>") sawEnt = true;
    }
    EXPECT_TRUE(sawEnt);
  }
}

// The arrays must be present and empty, so a reader never has to handle an absent key.
TEST(ProbeTokenize, EmptyInputStillHasEveryKey) {
  auto r = RunProbe({"tokenize", "--tokenizer", Span()}, "");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out),
            nlohmann::json::parse(R"({"ids":[],"offsets":[],"attention_mask":[],"special_tokens_mask":[]})"));
}

TEST(ProbeTokenize, MissingFileFailsAndMissingFlagIsUsage) {
  auto r = RunProbe({"tokenize", "--tokenizer", "/no/such.json"}, "x");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lastErrLine().rfind("Failed to load tokenizer from file '/no/such.json': ", 0), 0u) << r.err;
  r = RunProbe({"tokenize"}, "x");
  EXPECT_EQ(r.code, 2);
}

}  // namespace
}  // namespace ordavix
