/*
 * Pins three choices about found entities: which amounts are dropped, how numbered placeholders
 * count, and which mode names mean pseudonyms. Entities carry just a label and a text, and results
 * are compared as labels or replacement strings.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include "app/app.h"

namespace ordavix::app {
namespace {

pii::Entity entity(std::string label, std::string text) {
  pii::Entity e;
  e.Label = std::move(label);
  e.Text = std::move(text);
  return e;
}

std::vector<std::string> labels(const std::vector<pii::Entity>& entities) {
  std::vector<std::string> out;
  for (const auto& e : entities) out.push_back(e.Label);
  return out;
}

TEST(AppSettings, AmountsAreDroppedByTheirExactLabelWhileNumbersAreNotRounded) {
  App app;
  // Only the first entry matches exactly; "Amount" and "currency amount" are near misses that must
  // stay.
  const std::vector<pii::Entity> found = {entity("amount", "1250.50"), entity("Amount", "12"),
                                          entity("person", "Anna"), entity("currency amount", "CHF 5")};
  EXPECT_EQ(labels(filterAmounts(app, found)),
            (std::vector<std::string>{"Amount", "person", "currency amount"}));
  // With rounding on, nothing is filtered and all four entries come back in order.
  SetRoundNumbers(app, true);
  EXPECT_EQ(labels(filterAmounts(app, found)), labels(found));
}

TEST(AppSettings, EachReplacementFunctionCountsOnItsOwn) {
  const pii::ReplacementFunc a = redactReplacementFor("numbered");
  const pii::ReplacementFunc b = redactReplacementFor("numbered");
  const pii::Entity anna = entity("person", "Anna");
  EXPECT_EQ(a(anna), "[PII-001]");
  EXPECT_EQ(a(anna), "[PII-002]");  // calls are counted, not distinct texts
  // The counter belongs to each function: b starts at 1 although a has reached 2.
  EXPECT_EQ(b(anna), "[PII-001]");
  const pii::ReplacementFunc many = redactReplacementFor("numbered");
  // These are 999 calls, so the next is number 1000: three digits are a minimum width, not a
  // limit.
  for (int i = 1; i < 1000; ++i) many(anna);
  EXPECT_EQ(many(anna), "[PII-1000]");
}

TEST(AppSettings, PseudonymModeIgnoresCaseButNothingElse) {
  for (const char* mode : {"pseudonym", "PSEUDONYMS", "Pseudonym"})
    EXPECT_TRUE(isPseudonymMode(mode)) << mode;
  // The whole name must match, so a shorter or longer word or a leading space fails.
  for (const char* mode : {"placeholder", "", "pseudo", " pseudonym", "pseudonymise"}) {
    EXPECT_FALSE(isPseudonymMode(mode)) << mode;
  }
}

}  // namespace
}  // namespace ordavix::app
