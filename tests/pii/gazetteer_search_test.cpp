/*
 * Checks a search for many names at once against a plain search for one name at a time. The naive
 * function defines the right answer, and expectSameAsNaive compares it with the index name by
 * name, for the full list of positions and for the first one. Hand-picked names cover nesting,
 * repeats and the empty name, and random strings cover combinations nobody would write down.
 */
#include "internal/pii/rules/gazetteer_search.h"

#include <gtest/gtest.h>

#include <random>

namespace ordavix::pii {
namespace {

// What one forward search per name gives: the rule the index must reproduce.
std::vector<std::size_t> naive(std::string_view text, const std::string& name) {
  std::vector<std::size_t> out;
  // Without this return the loop would never end: an empty name is found at pos itself, and adding
  // its size of 0 leaves pos where it was.
  if (name.empty()) return out;
  std::size_t pos = 0;
  while (true) {
    std::size_t i = text.find(name, pos);
    if (i == std::string_view::npos) break;
    out.push_back(i);
    // Continuing behind the match means that hits of one name never overlap: "aa" in "aaaa" is
    // found at 0 and 2, not at 1. Different names may still overlap each other.
    pos = i + name.size();
  }
  return out;
}

void expectSameAsNaive(const GazetteerSearch& g, std::string_view text) {
  Occurrences occ = g.Find(text);
  for (std::size_t n = 0; n < g.size(); ++n) {
    auto got = occ.of(n);
    std::vector<std::size_t> want = naive(text, g.name(n));
    EXPECT_EQ(std::vector<std::size_t>(got.begin(), got.end()), want)
        << "name " << g.name(n) << " in " << text;
    // A name without a hit must report npos, so that it cannot be confused with a hit at offset 0.
    EXPECT_EQ(occ.first(n), want.empty() ? std::string_view::npos : want.front());
  }
}

TEST(GazetteerSearch, OverlappingAndNestedNames) {
  // In the first text "basel" is expected at 3 and 19, "basel-stadt" also at 3 and "sel" at 5 and
  // 21, so one hit must not hide another that starts at the same place or inside it.
  GazetteerSearch g({"basel", "basel-stadt", "aa", "a", "sel", "", "zürich", "basel"});
  for (std::string_view t : {"in basel-stadt und basel", "aaaa", "", "zürichzürich basel", "bas"}) {
    expectSameAsNaive(g, t);
  }
}

TEST(GazetteerSearch, MatchesNaiveOnRandomTexts) {
  // The fixed seed makes every run draw the same names and texts, so a failure can be repeated.
  std::mt19937 rng(7);
  // The last two bytes form one character but are drawn separately, so names and texts may hold
  // half a character. The search must compare plain bytes.
  const std::string alphabet = "abc \xC3\xA4";
  auto randomString = [&](std::size_t maxLen) {
    std::string s;
    std::size_t len = rng() % (maxLen + 1);
    for (std::size_t i = 0; i < len; ++i) s.push_back(alphabet[rng() % alphabet.size()]);
    return s;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> names;
    // Lengths run from 0 to 4 over six bytes, short enough for empty, repeated and nested names to
    // turn up often.
    for (int i = 0; i < 12; ++i) names.push_back(randomString(4));
    GazetteerSearch g(names);
    for (int t = 0; t < 5; ++t) expectSameAsNaive(g, randomString(60));
  }
}

TEST(GazetteerSearch, EmptyGazetteer) {
  GazetteerSearch g({});
  EXPECT_TRUE(g.Find("anything").empty());
}

}  // namespace
}  // namespace ordavix::pii
