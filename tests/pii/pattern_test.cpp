// Pattern: RE2's dialect as the rules rely on it, and the three ways of
// matching (anywhere, on a slice, all successive matches).
#include "internal/pii/rules/pattern.h"

#include <gtest/gtest.h>

#include "internal/base/error.h"

namespace ordavix::pii {
namespace {

using Spans = std::vector<std::pair<int64_t, int64_t>>;

Spans whole(const std::vector<Match>& ms) {
  Spans out;
  for (const auto& m : ms) out.emplace_back(m.Start, m.End);
  return out;
}

TEST(Pattern, RefusesWhatRE2CannotCompileNamingThePattern) {
  for (const char* bad : {"(?<=a)b", "(a)\\1", "(?=x)", "a(", "[z-a]"}) {
    try {
      Pattern p("testPattern[2]", bad);
      ADD_FAILURE() << bad << " compiled";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("pattern testPattern[2]: ", 0), 0u) << e.what();
      EXPECT_GT(std::string(e.what()).size(), std::string("pattern testPattern[2]: ").size());
    }
  }
}

TEST(Pattern, FindAllFollowsTheDialect) {
  struct Case {
    const char* expr;
    std::string text;
    Spans want;
  };
  const Case cases[] = {
      {"a|ab", "ab", {{0, 1}}},  // leftmost-first, not longest
      {"ab|a", "ab", {{0, 2}}},
      {R"(\d+)", "12 ٣4 5", {{0, 2}, {5, 6}, {7, 8}}},  // \d is ASCII only
      {R"(\bller\b)", "Müller", {{3, 7}}},              // \b is ASCII: ü is no word character
      {"(?i)müller", "MÜLLER", {{0, 7}}},               // Unicode simple case folding
      {"(?i)[A-Z]+", "abc", {{0, 3}}},                  // classes fold too
      {"(?i)\\p{Lu}+", "abc", {{0, 3}}},
      {"(?i)A(?-i:b)", "aB ab", {{3, 5}}},
      {"^a", "aaa", {{0, 1}}},  // ^ only at the start without (?m)
      {"(?m)^a", "a\na", {{0, 1}, {2, 3}}},
      {"a.c", "a\nc abc", {{4, 7}}},  // . skips a line feed
      {R"(\x{2013})", "1–2", {{1, 4}}},
      {R"(\s)", "a\vb", {}},                      // \s has no vertical tab
      {"aa", "aaaaa", {{0, 2}, {2, 4}}},          // non-overlapping
      {R"(\bb)", "ab b", {{3, 4}}},               // resuming sees the text before
      {"a*", "baaac", {{0, 0}, {1, 4}, {5, 5}}},  // no empty match right after a match
      {"x*", "é", {{0, 0}, {2, 2}}},              // empty matches step by characters
      {"", "", {{0, 0}}},
  };
  for (const auto& c : cases) {
    Pattern p("p", c.expr);
    EXPECT_EQ(whole(p.FindAll(c.text)), c.want) << c.expr << " on " << c.text;
  }
}

TEST(Pattern, FindAllReportsEveryGroupAndUnsetOnes) {
  Pattern p("p", "(a)|(b)(c)?");
  std::vector<Match> ms = p.FindAll("xab");
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].Groups, (std::vector<Span>{{1, 2}, {}, {}}));
  EXPECT_EQ(ms[1].Groups, (std::vector<Span>{{}, {2, 3}, {}}));
  EXPECT_EQ(ms[1].group(0), (Span{2, 3}));
  EXPECT_EQ(ms[1].group(2), (Span{2, 3}));
  EXPECT_FALSE(ms[1].group(9).matched());
  EXPECT_EQ(p.groupCount(), 3);
  Pattern empty("p", "(x*)y");
  EXPECT_EQ(empty.FindAll("y")[0].Groups, (std::vector<Span>{{0, 0}}));  // an empty group is set
}

TEST(Pattern, FindTreatsTheSliceStartAsStartOfText) {
  Pattern anchored("p", "^ab");
  EXPECT_FALSE(anchored.Find("xab").has_value());
  auto m = anchored.Find("xab", 1);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(std::make_pair(m->Start, m->End), std::make_pair(int64_t{1}, int64_t{3}));

  Pattern word("p", R"(\b(b)\b)");
  EXPECT_FALSE(word.Find("ab").has_value());
  m = word.Find("ab", 1);  // the slice "b" stands alone
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->group(1), (Span{1, 2}));
  EXPECT_FALSE(word.Find("ab", 3).has_value());
  EXPECT_TRUE(Pattern("p", "^$").Find("ab", 2).has_value());
}

TEST(Pattern, TestLooksAnywhere) {
  Pattern p("p", R"(\d{3})");
  EXPECT_TRUE(p.Test("ab 123 cd"));
  EXPECT_FALSE(p.Test("ab 12 cd"));
  EXPECT_FALSE(Pattern().Test("x"));  // an unassigned pattern matches nothing
}

}  // namespace
}  // namespace ordavix::pii
