#include <gtest/gtest.h>

#include "internal/pii/anonymize.h"

namespace ordavix::pii {
namespace {

Entity Span(std::string_view text, std::string_view part, std::string label = "person") {
  std::size_t at = text.find(part);
  EXPECT_NE(at, std::string_view::npos) << part;
  return Entity{std::move(label),
                std::string(part),
                static_cast<int64_t>(at),
                static_cast<int64_t>(at + part.size()),
                0.9,
                "",
                ""};
}

// The swept texts, each checked against its offsets.
std::vector<std::string> sweptTexts(std::string_view text, const std::vector<Entity>& found) {
  std::vector<std::string> out;
  for (const Entity& e : found) {
    EXPECT_EQ(text.substr(e.Start, e.End - e.Start), e.Text);
    EXPECT_EQ(e.Source, "sweep");
    EXPECT_EQ(e.Score, 0);
    out.push_back(e.Text);
  }
  return out;
}

TEST(SweepMissedOccurrences, WholeWordsWithUnicodeWordCharacters) {
  struct Case {
    std::string text;
    std::vector<std::string> want;  // swept, after the seed "Anna" at the start
  };
  std::vector<Case> cases = {
      {"Anna met ANNA and anna.", {"ANNA", "anna"}},
      {"Anna met Annabel", {}},
      {"Anna met MariAnna", {}},
      {"Anna met Annaé and éAnna", {}},    // é is a letter
      {"Anna met ŽAnna and Anna١", {}},    // Ž letter, Arabic-Indic digit (Nd)
      {"Anna met Anna_x and x_Anna", {}},  // underscore is a word character
      {"Anna met «Anna», (anna) anna's", {"Anna", "anna", "anna"}},
      {"Anna met Anna\u0301", {"Anna"}},  // a combining mark is no word character
      {"Anna\nAnna\tAnna\u00a0Anna", {"Anna", "Anna", "Anna"}},
      // Possessive endings keep the name a whole word; the ending is not swept.
      {"Anna met Annas Akte, Anna’s file and ANNAS", {"Anna", "Anna", "ANNA"}},
      {"Anna met Annasa and Annass", {}},
  };
  for (const auto& c : cases) {
    std::vector<Entity> seed = {Entity{"person", "Anna", 0, 4, 0.9, "", ""}};
    EXPECT_EQ(sweptTexts(c.text, SweepMissedOccurrences(c.text, seed)), c.want) << c.text;
  }
}

TEST(SweepMissedOccurrences, NonAsciiSeedCaseInsensitive) {
  const std::string text = "Zoë Ångström wrote; ZOË ÅNGSTRÖM signed.";
  auto found = SweepMissedOccurrences(text, {Span(text, "Zoë Ångström")});
  EXPECT_EQ(sweptTexts(text, found), (std::vector<std::string>{"ZOË ÅNGSTRÖM"}));
}

TEST(SweepMissedOccurrences, MinimumSeedLengthByLabel) {
  const std::string text = "Bob at Rue 1. Bob again, rue 1 again, Eva and eva.";
  std::vector<Entity> es = {Span(text, "Bob"), Span(text, "Rue 1", "address"),
                            Span(text, "Eva", "organization")};
  auto found = SweepMissedOccurrences(text, es);
  EXPECT_EQ(sweptTexts(text, found), (std::vector<std::string>{"rue 1"}));
  EXPECT_EQ(found[0].Label, "address");
  // Three bytes are enough for other labels.
  const std::string t2 = "Via 3 and via";
  EXPECT_EQ(sweptTexts(t2, SweepMissedOccurrences(t2, {Span(t2, "Via", "street")})),
            (std::vector<std::string>{"via"}));
}

TEST(SweepMissedOccurrences, FirstSeedOfEqualLengthClaimsTheOccurrences) {
  const std::string text = "Acme wrote. acme replied. ACME left.";
  std::vector<Entity> es = {Span(text, "Acme", "organization"), Span(text, "Acme", "person")};
  auto found = SweepMissedOccurrences(text, es);
  ASSERT_EQ(found.size(), 2u);
  for (const auto& e : found) EXPECT_EQ(e.Label, "organization");
}

TEST(SweepMissedOccurrences, LongerSeedsFirstAndOccupiedSpansBlock) {
  const std::string text = "Anna Rossi; anna rossi; Anna; Rossi Bank AG";
  std::vector<Entity> es = {Span(text, "Anna"), Span(text, "Anna Rossi"),
                            Span(text, "Rossi Bank AG", "organization")};
  // "Anna" at 0 is an entity too; every occurrence inside a given entity is taken.
  auto found = SweepMissedOccurrences(text, es);
  EXPECT_EQ(sweptTexts(text, found), (std::vector<std::string>{"anna rossi", "Anna"}));
  EXPECT_EQ(found[0].Label, "person");
}

TEST(SweepMissedOccurrences, NothingToDo) {
  EXPECT_TRUE(SweepMissedOccurrences("", {Entity{"person", "Anna", 0, 4, 1, "", ""}}).empty());
  EXPECT_TRUE(SweepMissedOccurrences("Anna Anna", {}).empty());
  EXPECT_TRUE(SweepMissedOccurrences("Anna Anna", {Entity{"person", "  ", 0, 2, 1, "", ""}}).empty());
}

TEST(AugmentWithMissedOccurrences, GivenThenSwept) {
  const std::string text = "Anna and anna";
  std::vector<Entity> es = {Span(text, "Anna")};
  auto all = augmentWithMissedOccurrences(text, es);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], es[0]);
  EXPECT_EQ(all[1], (Entity{"person", "anna", 9, 13, 0, "", "sweep"}));
}

}  // namespace
}  // namespace ordavix::pii
