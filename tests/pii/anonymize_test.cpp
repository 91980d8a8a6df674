/*
 * Checks how entities found in a text are swapped for placeholders, pseudonyms or caller-made
 * replacements, and that the marks returned point at the new text. Each test builds entities with
 * At, passes them with the text to one or more of the anonymizing functions, and compares the full
 * output string. Marks carry the replacement as Text with offsets into the result, and the
 * replaced words as Original. Where two functions should agree on the text, both run on the same
 * input.
 */
#include "internal/pii/anonymize.h"

#include <gtest/gtest.h>

#include "tests/support/entities.h"

namespace ordavix::pii {
namespace {

using ordavix::testing::expectOffsetsRoundTrip;

// The entity over the n-th occurrence (from 0) of `part` in `text`.
Entity At(std::string_view text, std::string_view part, std::string label = "person", int n = 0,
          double score = 0.9) {
  std::size_t at = text.find(part);
  while (n-- > 0) at = text.find(part, at + 1);
  // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value. A missing part is therefore reported while the test carries on with the entity built
  // from it.
  EXPECT_NE(at, std::string_view::npos) << part;
  // Offsets are bytes and End is exclusive, so End - Start equals part.size(). The two trailing
  // empty fields are Original and Source.
  return Entity{std::move(label),
                std::string(part),
                static_cast<int64_t>(at),
                static_cast<int64_t>(at + part.size()),
                score,
                "",
                ""};
}

TEST(Anonymize, PlaceholderAndMarks) {
  const std::string text = "Anna wrote to Bob.";
  std::vector<Entity> es = {At(text, "Anna"), At(text, "Bob")};
  EXPECT_EQ(Anonymize(text, es), "[REDACTED] wrote to [REDACTED].");
  auto r = AnonymizeWithReplacementAndMarks(text, es, nullptr);
  EXPECT_EQ(r.Text, "[REDACTED] wrote to [REDACTED].");
  ASSERT_EQ(r.Marks.size(), 2u);
  // Mark offsets count in the result. "Anna" at 0-4 becomes ten bytes at 0-10; that growth of 6
  // moves "Bob" from 14-17 to a start of 20, and its own placeholder ends at 30.
  EXPECT_EQ(r.Marks[0], (Entity{"person", "[REDACTED]", 0, 10, 0.9, "Anna", ""}));
  EXPECT_EQ(r.Marks[1], (Entity{"person", "[REDACTED]", 20, 30, 0.9, "Bob", ""}));
}

TEST(Anonymize, ReplacementFunctionSeesLastEntityFirstOncePerEntity) {
  const std::string text = "Eva met Ugo and Ida in Rome.";
  // Given out of order; "Rome" is a second label to show the order is by Start only.
  std::vector<Entity> es = {At(text, "Ugo"), At(text, "Rome", "address"), At(text, "Eva"), At(text, "Ida")};
  std::vector<std::string> calls;
  // The replacement depends on how often the function has run, so the output text itself shows the
  // order of calls. Starts are Eva 0, Ugo 8, Ida 16 and Rome 23; going from the highest down gives
  // Rome [1] and Eva [4].
  auto numbered = [&calls](const Entity& e) {
    calls.push_back(e.Text);
    return "[" + std::to_string(calls.size()) + "]";
  };
  auto r = AnonymizeWithReplacementAndMarks(text, es, numbered);
  EXPECT_EQ(calls, (std::vector<std::string>{"Rome", "Ida", "Ugo", "Eva"}));
  EXPECT_EQ(r.Text, "[4] met [3] and [2] in [1].");
  expectOffsetsRoundTrip(r.Text, r.Marks);
  // The numbers come from calls.size(), so without this the second run would begin at [5].
  calls.clear();
  EXPECT_EQ(AnonymizeWith(text, es, numbered), "[4] met [3] and [2] in [1].");
}

TEST(Anonymize, MarksFollowReplacementsOfEveryLength) {
  const std::string text = "Zoë Ångström, Ugo, Ida.";
  std::vector<Entity> es = {At(text, "Zoë Ångström"), At(text, "Ugo"), At(text, "Ida")};
  // The name takes 15 bytes for 12 characters. Replacements of 0, 1 and 30 bytes shift later marks
  // left or right, and an empty one must still leave its mark, with no length.
  for (std::string repl : {"", "X", "a much longer replacement text"}) {
    auto r = AnonymizeWithReplacementAndMarks(text, es, [&](const Entity&) { return repl; });
    ASSERT_EQ(r.Marks.size(), 3u) << repl;
    expectOffsetsRoundTrip(r.Text, r.Marks);
    EXPECT_EQ(r.Text, repl + ", " + repl + ", " + repl + ".");
  }
}

TEST(Anonymize, InvalidAndOverlappingEntities) {
  const std::string text = "Anna Rossi and Bob Marley";
  struct Case {
    const char* name;
    std::vector<Entity> entities;
    std::string want;
    std::size_t marks;
  };
  Entity beyond = At(text, "Marley");
  // The text has 25 bytes, so this End is 28. Start is valid, which leaves the end as the only
  // reason to skip the entity.
  beyond.End = static_cast<int64_t>(text.size()) + 3;
  Entity negative{"person", "x", -4, 2, 0.9, "", ""};
  std::vector<Case> cases = {
      {"end beyond the text is left in place",
       {beyond, At(text, "Anna Rossi")},
       "[REDACTED] and Bob Marley",
       1},
      {"overlap: the longer one wins",
       {At(text, "Rossi"), At(text, "Anna Rossi")},
       "[REDACTED] and Bob Marley",
       1},
      {"negative start skipped", {negative}, text, 0},
      {"no entities", {}, text, 0},
  };
  for (const auto& c : cases) {
    auto r = AnonymizeWithReplacementAndMarks(text, c.entities, nullptr);
    EXPECT_EQ(r.Text, c.want) << c.name;
    EXPECT_EQ(r.Marks.size(), c.marks) << c.name;
    EXPECT_EQ(Anonymize(text, c.entities), c.want) << c.name;
  }
}

TEST(Anonymize, AmountsByTheirRoundedOriginal) {
  const std::string text = "Anna paid 1234.56 CHF.";
  Entity amount = At(text, "1234.56", "amount");
  // For an amount, Original is an input: it holds the rounded figure that stands in for the exact
  // one.
  amount.Original = "1200";
  std::vector<Entity> es = {At(text, "Anna"), amount};
  EXPECT_EQ(Anonymize(text, es), "[REDACTED] paid 1200 CHF.");
  EXPECT_EQ(AnonymizeWithPseudonyms(text, es), "[[PII_PERSON_001]] paid 1200 CHF.");
  // This function uses the placeholder even for an amount when it is given no replacement
  // function.
  EXPECT_EQ(AnonymizeWithReplacementAndMarks(text, es, nullptr).Text, "[REDACTED] paid [REDACTED] CHF.");
  // Only the exact label "amount" counts.
  Entity other = amount;
  other.Label = "Amount";
  EXPECT_EQ(Anonymize(text, {other}), "Anna paid [REDACTED] CHF.");
}

TEST(AnonymizeWithCustomPseudonyms, OverridesMarkersAndSweep) {
  const std::string text = "Anna Rossi met Ugo Bassi. Later ANNA ROSSI left; Rossi stayed.";
  // The search is case-sensitive, so occurrence 1 of "Rossi" is the one after the semicolon. "ANNA
  // ROSSI" is deliberately absent from the list.
  std::vector<Entity> es = {At(text, "Anna Rossi"), At(text, "Ugo Bassi"), At(text, "Rossi", "person", 1)};
  EXPECT_EQ(AnonymizeWithPseudonyms(text, es),
            "[[PII_PERSON_001_A]] met [[PII_PERSON_002]]. Later [[PII_PERSON_001_A]] left; "
            "[[PII_PERSON_001_B]] stayed.");
  // Keys are the names in lower case. An empty value keeps the generated marker, and overriding
  // "Anna Rossi" leaves the related "Rossi" with its _B marker.
  PseudonymOverrides overrides = {{"anna rossi", "Client"}, {"ugo bassi", ""}};
  auto r = AnonymizeWithPseudonymsAndMarks(text, es, overrides);
  EXPECT_EQ(r.Text, "Client met [[PII_PERSON_002]]. Later Client left; [[PII_PERSON_001_B]] stayed.");
  ASSERT_EQ(r.Marks.size(), 4u);
  // Marks are in text order, so index 2 is "ANNA ROSSI". It was found by searching for a known
  // name in another case, hence the score of 0 and its own spelling in Original.
  EXPECT_EQ(r.Marks[2].Source, "sweep");
  EXPECT_EQ(r.Marks[2].Original, "ANNA ROSSI");
  EXPECT_EQ(r.Marks[2].Score, 0);
  expectOffsetsRoundTrip(r.Text, r.Marks);
  EXPECT_EQ(AnonymizeWithCustomPseudonyms(text, es, overrides), r.Text);
}

TEST(AnonymizeWithCustomPseudonyms, KeyWithoutMarkerFallsBackToPlaceholder) {
  const std::string text = "Call   now";
  // White space only: no text key, so no marker.
  Entity blank{"person", "   ", 4, 7, 0.9, "", ""};
  EXPECT_EQ(AnonymizeWithPseudonyms(text, {blank}), "Call[REDACTED]now");
}

}  // namespace
}  // namespace ordavix::pii
