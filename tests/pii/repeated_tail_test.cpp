// Patterns whose final counted group is matched group by group: the split
// itself, and the same matches as the whole expression compiled at once.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "internal/base/error.h"
#include "internal/pii/rules/pattern.h"
#include "internal/pii/rules/table_data.h"

namespace ordavix::pii {
namespace {

// The head takes the required repeats written out, and the tail is the group for the optional
// rest. {1,5} puts one copy in the head and leaves 4 repeats, {2,3} puts two there and leaves 1,
// and {0,4} puts none there and leaves all 4. A leading (?i) is copied to the tail, which would
// otherwise lose it. Brackets that are escaped or stand in a character class must not be taken for
// group brackets.
TEST(RepeatedTail, SplitsOnlyAFinalCountedGroupAtTheTop) {
  struct Case {
    const char* expr;
    const char* head;  // nullptr: not split
    const char* tail;
    int repeats;
  } cases[] = {
      {R"(\bx(?:,[a-z]{0,3}){1,5})", R"(\bx(?:,[a-z]{0,3}))", "(?:,[a-z]{0,3})", 4},
      {R"((?i)ab(?:;c){0,4})", "(?i)ab", "(?i)(?:;c)", 4},
      {R"(a[)(](?:\)b){2,3})", R"(a[)(](?:\)b)(?:\)b))", R"((?:\)b))", 1},
      {R"(a[](](?:b){0,2})", R"(a[](])", "(?:b)", 2},
      {"x|y(?:,z){0,3}", nullptr, nullptr, 0},     // the group belongs to one alternative
      {"x(,z){0,3}", nullptr, nullptr, 0},         // a capturing group
      {"x(?:,z){2,2}", nullptr, nullptr, 0},       // nothing optional to repeat
      {"x(?:,z){0,3}y", nullptr, nullptr, 0},      // something follows
      {"x(?:,z)*", nullptr, nullptr, 0},           // no count
      {"a(?i)b(?:,z){0,3}", nullptr, nullptr, 0},  // flags changed midway
      {"(?:a|b)(?:,z|;){0,3}", "(?:a|b)", "(?:,z|;)", 3},
  };
  for (const Case& c : cases) {
    // Where no split is expected the result must be empty, since a split there would change what
    // the expression matches.
    std::optional<detail::TailSplit> s = detail::splitRepeatedTail(c.expr);
    if (c.head == nullptr) {
      EXPECT_FALSE(s.has_value()) << c.expr;
      continue;
    }
    ASSERT_TRUE(s.has_value()) << c.expr;
    EXPECT_EQ(s->head, c.head) << c.expr;
    EXPECT_EQ(s->tail, c.tail) << c.expr;
    EXPECT_EQ(s->repeats, c.repeats) << c.expr;
  }
}

// The comma is optional, so the group could match an empty piece and repeat without moving
// forward. The constructor throws for such a group when asked to split.
TEST(RepeatedTail, RefusesAGroupThatMatchesNothing) {
  EXPECT_THROW(Pattern("p", "a(?:,?){0,3}", Pattern::RepeatedTail::Split), Error);
}

// Texts made of the pieces that the address patterns look for, so that
// heads, tails, limits and word edges meet in every combination.
std::string addressLikeText(std::mt19937& rng, std::size_t pieces) {
  // Some pieces are there for the edges: words of 21 letters and a run of 19 digits for length
  // limits, and letters outside ASCII for word edges and case folding, such as "ſ", which folds to
  // "s".
  static const char* kPieces[] = {"12",
                                  "4",
                                  "8001",
                                  "12a",
                                  "Bahnhofstrasse",
                                  "Hauptstraße",
                                  "rue",
                                  "Rue",
                                  "du",
                                  "Lac",
                                  "Via",
                                  "Roma",
                                  "Lungolago",
                                  "Zürich",
                                  "ZH",
                                  "CH",
                                  "Österreichstrasse",
                                  "Genève",
                                  "Solothurnerwaldweiler",
                                  "abcdefghijklmnopqrstu",
                                  "street",
                                  "Main",
                                  "Weg",
                                  "Platz",
                                  "allée",
                                  "1234567890123456789",
                                  "St.",
                                  "O'Neil",
                                  "x-y",
                                  "É",
                                  "ß",
                                  "K",
                                  "ſ",
                                  "Ǆ"};
  // The plain space is listed twice and so is drawn twice as often as any other separator, which
  // keeps address-like runs frequent.
  static const char* kGlue[] = {" ", " ", ", ", ",", " ,  ", "\t", "\n", ". ", "  "};
  // Both bounds of this distribution are inclusive, hence the minus one.
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1), glue(0, std::size(kGlue) - 1);
  std::string s;
  for (std::size_t i = 0; i < pieces; ++i) {
    s += kPieces[piece(rng)];
    s += kGlue[glue(rng)];
  }
  return s;
}

TEST(RepeatedTail, AddressPatternsMatchAsTheWholeExpressions) {
  // The fixed seed gives the same texts on every run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 rng(20240611);
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i) texts.push_back(addressLikeText(rng, 40));
  std::vector<std::string> exprs = tableLines("addressPatterns");
  // With an empty table the loop below would not run and the test would pass without comparing
  // anything.
  ASSERT_FALSE(exprs.empty());
  for (std::size_t k = 0; k < exprs.size(); ++k) {
    // Both patterns come from the same expression. The one compiled as a whole is the reference
    // for the split one.
    const Pattern whole("whole", exprs[k]);
    const Pattern split("split", exprs[k], Pattern::RepeatedTail::Split);
    std::size_t matches = 0;
    for (const std::string& t : texts) {
      std::vector<Match> a = whole.FindAll(t), b = split.FindAll(t);
      // The counts must agree before the pairs are compared, because the loop indexes both lists
      // by the length of the first.
      ASSERT_EQ(a.size(), b.size()) << "addressPatterns[" << k + 1 << "] on: " << t;
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Start, b[i].Start) << t;
        EXPECT_EQ(a[i].End, b[i].End) << "addressPatterns[" << k + 1 << "] on: " << t;
      }
      matches += a.size();
      EXPECT_EQ(whole.Test(t), split.Test(t));
      // A search from a third of the way in can begin inside a word, a match or a multi-byte
      // character, places where a scan from the beginning need not stop. Both forms must then
      // agree on whether there is a match and where it ends.
      const std::size_t from = t.size() / 3;
      std::optional<Match> fa = whole.Find(t, from), fb = split.Find(t, from);
      ASSERT_EQ(fa.has_value(), fb.has_value()) << t;
      if (fa) EXPECT_EQ(fa->End, fb->End) << t;
    }
    // Two patterns that find nothing also agree, so each expression has to match at least once for
    // the comparison to mean anything. An address pattern for new words may need pieces added to
    // the generator.
    EXPECT_GT(matches, 0u) << "addressPatterns[" << k + 1 << "] never matched the generated texts";
  }
}

}  // namespace
}  // namespace ordavix::pii
