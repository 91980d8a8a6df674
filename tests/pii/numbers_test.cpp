/*
 * Checks how amounts in a text are found and given a rounded replacement. Most cases go through
 * amounts(), which runs DetectNumbers, verifies the fixed properties of the findings and writes
 * them as "text=original" for comparison. Numbers from 100 on are rounded to the nearest hundred,
 * and a replacement already used in the same text is moved on by whole steps. The last tests take
 * the rounding, the step and the formatting one by one.
 */
#include "internal/pii/rules/numbers.h"

#include <gtest/gtest.h>

#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;
using testing::expectOffsetsRoundTrip;

// "text=original" for each amount found, in order.
std::vector<std::string> amounts(std::string_view text, const std::vector<Entity>& entities = {}) {
  std::vector<Entity> found = DetectNumbers(text, entities);
  expectOffsetsRoundTrip(text, found);
  std::vector<std::string> out;
  for (const Entity& e : found) {
    EXPECT_EQ(e.Label, "amount");
    EXPECT_EQ(e.Score, 1.0);
    EXPECT_TRUE(e.Source.empty());
    // Original holds the rounded replacement, not the words of the text; it is empty when there is
    // none.
    out.push_back(e.Text + "=" + e.Original);
  }
  return out;
}

using Want = std::vector<std::string>;

// A number attached to letters is skipped, as is "1,234" as a whole, while brackets around a
// number do no harm. For "1190 1234 1249" the last one rounds to 1200, finds 1200 and 1300 taken,
// and goes down to 1100.
TEST(DetectNumbers, Cases) {
  struct Case {
    const char* text;
    Want want;
  } cases[] = {
      {"99 und 99.99 und 100", {"100=100"}},
      {"Total 149, 150 und 98765.", {"149=100", "150=200", "98765=98800"}},
      {"Betrag 1234.56 bezahlt", {"1234.56=1200"}},
      {"CHF1500 und A4000 und 1500CHF", {}},
      {"1,234 Stück", {}},
      {"Es sind 1234.567 Meter", {"1234=1200"}},
      {"(1500) und 2500)", {"1500=1500", "2500=2500"}},
      {"1190 1234 1249", {"1190=1200", "1234=1300", "1249=1100"}},
      {"1'234'567 und 7\u2019654\u2019321 und 2345678",
       {"1'234'567=1'234'600", "7\u2019654\u2019321=7'654'300", "2345678=2345700"}},
      {"Am 100\n200\t300", {"100=100", "200=200", "300=300"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(amounts(c.text), c.want) << c.text;
}

TEST(DetectNumbers, NumbersInsideEarlierFindingsAreLeftAlone) {
  const std::string text = "IBAN CH93 0076 2011 6238 5295 7 und 5000 am 12.03.2024";
  std::vector<Entity> found = {entityAt(text, "iban", "CH93 0076 2011 6238 5295 7"),
                               entityAt(text, "date", "12.03.2024")};
  // IBAN groups such as 6238 stand between spaces just like 5000; the earlier finding is what
  // keeps them out.
  EXPECT_EQ(amounts(text, found), Want{"5000=5000"});
}

TEST(DetectNumbers, CollidingRoundingsMoveByOneStepAtATime) {
  // 100 is taken, so the next 100s move up; 200 is then taken by the second
  // number, and the last one moves to 300 since 0 is no replacement.
  EXPECT_EQ(amounts("100 120 110 150"), (Want{"100=100", "120=200", "110=300", "150=400"}));
  // One step up is tried before one step down.
  EXPECT_EQ(amounts("1200 1200 1200"), (Want{"1200=1200", "1200=1300", "1200=1100"}));
}

// The number stays marked even without a replacement. Sixteen digits still get one, nineteen no
// longer do.
TEST(DetectNumbers, NumbersTooLargeForARoundedValueAreMarkedWithoutOne) {
  const std::string text = "Ref 1234567890123456789012345 und 9223372036854775807 und 1234567890123456 Ende";
  EXPECT_EQ(
      amounts(text),
      (Want{"1234567890123456789012345=", "9223372036854775807=", "1234567890123456=1234567890123500"}));
}

// Below 100 one significant digit is kept: 55 becomes 60 and 7.4 becomes 7.
TEST(RoundToSignificant, NearestHundredFromOneHundredOn) {
  struct Case {
    double in, out;
  } cases[] = {{0, 0},   {149, 100}, {150, 200},   {1234.56, 1200}, {98765, 98800}, {99, 100},
               {55, 60}, {7.4, 7},   {-149, -100}, {100, 100},      {1e24, 1e24}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(roundToSignificant(c.in), c.out) << c.in;
}

TEST(RoundingStep, UnitOfTheRounding) {
  EXPECT_EQ(roundingStep(0), 1);
  EXPECT_EQ(roundingStep(7), 1);
  EXPECT_EQ(roundingStep(42), 10);
  EXPECT_EQ(roundingStep(1234), 100);
  // The step grows with the number up to 100 and stays there.
  EXPECT_EQ(roundingStep(1e30), 100);
}

// The first argument decides whether to group, the second supplies the digits. Curly apostrophes
// come out straight, and "1'2" gives a plain 100, as three digits have no group to separate.
TEST(FormatRounded, ApostrophesOnlyWhereTheNumberHadThem) {
  EXPECT_EQ(formatRounded("1'234'567", 1234600), "1'234'600");
  EXPECT_EQ(formatRounded("1\u2019234\u2019567", 1234600), "1'234'600");
  EXPECT_EQ(formatRounded("1234567", 1234600), "1234600");
  EXPECT_EQ(formatRounded("1'2", 100), "100");
  EXPECT_EQ(formatRounded("1'234", 1200), "1'200");
  EXPECT_EQ(formatRounded("123'456", 123500), "123'500");
}

}  // namespace
}  // namespace ordavix::pii
