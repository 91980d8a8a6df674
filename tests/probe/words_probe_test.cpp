/*
 * Covers the split, chunk and pick commands, which expose word splitting, chunking and the choice
 * between overlapping entities. Input arrives as text, or as JSON for pick, and each answer is a
 * JSON array.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

using testing::RunProbe;

// "ë" takes two bytes, so the first word ends at 4. The apostrophe stays inside its word, and the
// final newline yields none.
TEST(ProbeSplit, GivesWordsWithByteOffsets) {
  auto r = RunProbe({"split"}, "Zoë O'Brien\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(
      nlohmann::json::parse(r.out),
      nlohmann::json::parse(R"([{"text":"Zoë","start":0,"end":4},{"text":"O'Brien","start":5,"end":12}])"));
}

// Two words a chunk with an overlap of one moves the window by one word. It ends once "c" is
// covered, so no chunk holds "c" alone.
TEST(ProbeChunk, DefaultsAndOptions) {
  auto r = RunProbe({"chunk", "--max", "2", "--overlap", "1"}, "a b c");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out),
            nlohmann::json::parse(R"([{"text":"a b","start":0,"end":3},{"text":"b c","start":2,"end":5}])"));
  r = RunProbe({"chunk"}, "one two");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out).size(), 1u);
}

// An overlap equal to the maximum parses well but leaves no step forward, hence code 1. A negative
// or non-numeric value is a usage error.
TEST(ProbeChunk, ErrorsAndUsage) {
  auto r = RunProbe({"chunk", "--max", "5", "--overlap", "5"}, "a b");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lastErrLine(), "chunker: overlap (5) must be less than max_words (5)");
  EXPECT_EQ(RunProbe({"chunk", "--max", "-1"}, "a").code, 2);
  EXPECT_EQ(RunProbe({"chunk", "--max", "x"}, "a").code, 2);
  EXPECT_EQ(RunProbe({"nonsense"}).code, 2);
}

// Bytes 2 to 6 lie inside 0 to 10, and the longer entity wins although its score is 0.4 against
// 0.99.
TEST(ProbePick, KeepsLongestAndSorts) {
  auto r = RunProbe({"pick"}, R"([{"label":"person","text":"b","start":2,"end":6,"score":0.99},
                                  {"label":"organization","text":"a","start":0,"end":10,"score":0.4,"source":"ner2"}])");
  ASSERT_EQ(r.code, 0) << r.err;
  // Compared as a string, so the key order, the source field and the final newline are fixed as
  // well.
  EXPECT_EQ(r.out, R"([{"label":"organization","text":"a","start":0,"end":10,"score":0.4,"source":"ner2"}])"
                   "\n");
  EXPECT_EQ(RunProbe({"pick"}, "not json").code, 1);
}

}  // namespace
}  // namespace ordavix
