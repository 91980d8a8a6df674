#include "internal/docs/text_lines.h"

#include <gtest/gtest.h>

namespace ordavix::docs {
namespace {

// The kind of the first line of `text`.
LineKind firstKind(std::string_view text) { return ClassifyLines(text).front().Kind; }

TEST(ClassifyLines, Kinds) {
  struct Case {
    const char* text;
    LineKind want;
  };
  using K = LineKind;
  std::vector<Case> cases = {
      {"CONTRACT OF SALE\nx", K::kHeading},
      {"ABC\nx", K::kHeading},
      {"AB\nx", K::kBody},    // two bytes
      {"2024\nx", K::kBody},  // no capital letter
      {"ÉÀÉ\nx", K::kBody},   // capitals, but none of A-Z
      {"ÉÀÉ B\nx", K::kHeading},
      {"Dear Sir\n\nx", K::kHeading},
      {"Dear Sir\n  \t\nx", K::kHeading},  // the next line is blank once trimmed
      {"Dear Sir,\n\nx", K::kBody},
      {"Dear Sir.\n\nx", K::kBody},
      {"Dear Sir", K::kBody},       // the last line
      {"Dear Sir\n", K::kHeading},  // a final newline gives a last, blank line
      {"Name: [REDACTED]\nx", K::kLabel},
      {"Date of birth: 1 May 1990\nx", K::kLabel},
      {"Please note the following: it was agreed\nx", K::kBody},  // 25-byte label with spaces
      {"The parties agree on the following terms: none\nx", K::kBody},
      {": value\nx", K::kBody},
      {"Aktenzeichenreferenznummer1234:x\nx", K::kBody},  // colon at byte 30
      {"Aktenzeichenreferenznummer123:x\nx", K::kLabel},  // colon at byte 29
      {"   \t \nx", K::kBlank},
      {"", K::kBlank},
  };
  for (const auto& c : cases) EXPECT_EQ(firstKind(c.text), c.want) << c.text;
  std::string long85(85, 'a');
  EXPECT_EQ(firstKind(long85 + "\n\nx"), K::kBody);
  EXPECT_EQ(firstKind(std::string(79, 'a') + "\n\nx"), K::kHeading);
  EXPECT_EQ(firstKind(std::string(85, 'A') + "\n\nx"), K::kHeading);
}

TEST(ClassifyLines, SplitsAtEveryLineFeedAndTrims) {
  auto lines = ClassifyLines("  Anna \r\n\tBob\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Trimmed, "Anna");
  EXPECT_EQ(lines[1].Trimmed, "Bob");
  EXPECT_EQ(lines[2].Kind, LineKind::kBlank);
}

}  // namespace
}  // namespace ordavix::docs
