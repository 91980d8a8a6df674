// Normalisation of the detection text, the map back, and window halving.
#include "internal/pii/detection_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/pii/detector.h"

namespace ordavix::pii {
namespace {

using ::testing::ElementsAre;

TEST(NormalizeTextForDetection, DropsLeadingBomAndEveryCarriageReturn) {
  struct Case {
    std::string in, out;
    bool changed;
  } cases[] = {
      {"plain text\n", "plain text\n", false},
      {"\xEF\xBB\xBF"
       "Anna",
       "Anna", true},
      {"a\r\nb\rc", "a\nb\nc", true},  // a lone return still ends its line
      {"a\r\r\nb\r", "a\nb", true},    // returns before a line feed or the end go
      {"a\r\rb", "a\nb", true},
      {"x\xEF\xBB\xBFy", "x\xEF\xBB\xBFy", false},  // a later mark stays
      {"\xEF\xBB", "\xEF\xBB", false},              // too short to be a mark
      {"\xEF\xBB\xBF", "", true},
  };
  for (const auto& c : cases) {
    DetectionText t = normalizeTextForDetection(c.in);
    EXPECT_EQ(t.Text, c.out);
    EXPECT_EQ(t.changed(), c.changed);
    if (t.changed()) {
      EXPECT_EQ(t.Map.size(), t.Text.size() + 1);
    }
  }
  EXPECT_THAT(normalizeTextForDetection("\xEF\xBB\xBF"
                                        "a\r\nb")
                  .Map,
              ElementsAre(3, 5, 6, 7));
  EXPECT_THAT(normalizeTextForDetection("a\rb").Map, ElementsAre(0, 1, 2, 3));
}

TEST(RemapEntitiesToOriginal, OffsetsAndTextsReferToTheCallersText) {
  const std::string original =
      "\xEF\xBB\xBF"
      "Anna Rossi\r\nvia Roma 1\r\n\r\nLugano\r\n";
  DetectionText t = normalizeTextForDetection(original);
  ASSERT_EQ(t.Text, "Anna Rossi\nvia Roma 1\n\nLugano\n");
  auto cut = [&](int64_t s, int64_t e) {
    return Entity{
        "x",  t.Text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)), s, e, 0.9, "o",
        "src"};
  };
  std::vector<Entity> in = {
      cut(0, 4),                             // Anna: start counts the mark
      cut(5, 21),                            // "Rossi\nvia Roma 1": takes the inner carriage return
      cut(23, 29),                           // Lugano: the carriage return after it stays outside
      cut(7, 7),                             // empty span
      Entity{"x", "", 25, 40, 0.5, "", ""},  // past the end: dropped
      Entity{"x", "", -1, 2, 0.5, "", ""},   // negative: dropped
  };
  auto out = remapEntitiesToOriginal(in, t, original);
  ASSERT_EQ(out.size(), 4u);
  for (const Entity& e : out) {
    if (e.Start < e.End) {
      EXPECT_EQ(e.Text, original.substr(e.Start, e.End - e.Start));
    }
  }
  EXPECT_EQ(out[0].Start, 3);
  EXPECT_EQ(out[0].Text, "Anna");
  EXPECT_EQ(out[1].Text, "Rossi\r\nvia Roma 1");
  EXPECT_EQ(out[2].Text, "Lugano");
  EXPECT_EQ(out[2].End + 2, static_cast<int64_t>(original.size()));
  EXPECT_EQ(out[3].Start, out[3].End);
  EXPECT_EQ(out[0].Original, "o");  // other fields are kept
  EXPECT_EQ(out[0].Source, "src");
}

TEST(RemapEntitiesToOriginal, UnchangedTextNeedsNoMap) {
  DetectionText t = normalizeTextForDetection("abc");
  std::vector<Entity> in = {Entity{"x", "zz", 7, 9, 0.5, "", ""}};
  EXPECT_EQ(remapEntitiesToOriginal(in, t, "abc"), in);
}

TEST(SplitOnWordBoundary, WhiteSpaceNearestTheMiddleByCharacters) {
  struct Case {
    std::string text;
    std::string left, right;
    int64_t offset;
  } cases[] = {
      {"aa bb", "aa", "bb", 3},
      {"a b c d", "a b", "c d", 4},      // 7 characters: middle is 3
      {"abcdef gh", "abcdef", "gh", 7},  // searched outwards from 4
      {"ab cdefgh", "ab", "cdefgh", 3},
      {"\u00e4\u00e4\u00e4 \u00f6", "\u00e4\u00e4\u00e4", "\u00f6", 7},  // characters, not bytes
      {"ab\u00a0cd", "ab", "cd", 4},                                     // no-break space is white space
  };
  for (const auto& c : cases) {
    WindowSplit s = splitOnWordBoundary(c.text);
    EXPECT_EQ(s.Left, c.left) << c.text;
    EXPECT_EQ(s.Right, c.right) << c.text;
    EXPECT_EQ(s.RightOffset, c.offset) << c.text;
  }
  for (std::string none : {"", "a", "\u00e4", "abcdef", " "}) {
    WindowSplit s = splitOnWordBoundary(none);
    EXPECT_EQ(s.RightOffset, 0) << none;
    EXPECT_EQ(s.Left, none);
  }
  // A white space at character 0 is never a split point.
  EXPECT_EQ(splitOnWordBoundary(" a").RightOffset, 0);
  EXPECT_EQ(splitOnWordBoundary("a ").RightOffset, 2);
}

}  // namespace
}  // namespace ordavix::pii
