/*
 * Checks the search for further occurrences of texts already found as entities: whole words,
 * whatever their case, outside the spans already taken. Several tests pass hand-made entities in
 * and send the result through sweptTexts, which checks offsets, source and score and leaves the
 * texts to compare. The last test generates random input and compares the result with
 * sweepOneSeedAtATime, a slow form of the same rule. A change to the rule therefore has to be made
 * in that function too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "internal/base/unicode.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/text_key.h"
#include "tests/support/entities.h"

namespace ordavix::pii {
namespace {

using ordavix::testing::entityAt;
using ordavix::testing::expectOffsetsRoundTrip;

// The swept texts, each checked against its offsets.
std::vector<std::string> sweptTexts(std::string_view text, const std::vector<Entity>& found) {
  // The checks here are non-fatal, so a wrong entity is reported and its text is still returned
  // for the caller's comparison.
  expectOffsetsRoundTrip(text, found);
  std::vector<std::string> out;
  for (const Entity& e : found) {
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
    // Every text starts with "Anna", so one seed at 0..4 fits them all. That span is occupied by
    // the seed itself, which is why the first "Anna" is missing from the wanted lists.
    std::vector<Entity> seed = {Entity{"person", "Anna", 0, 4, 0.9, "", ""}};
    EXPECT_EQ(sweptTexts(c.text, SweepMissedOccurrences(c.text, seed)), c.want) << c.text;
  }
}

// Case is ignored for letters outside ASCII too, and the swept entity carries the spelling found
// in the text, not the seed's.
TEST(SweepMissedOccurrences, NonAsciiSeedCaseInsensitive) {
  const std::string text = "Zoë Ångström wrote; ZOË ÅNGSTRÖM signed.";
  auto found = SweepMissedOccurrences(text, {entityAt(text, "person", "Zoë Ångström")});
  EXPECT_EQ(sweptTexts(text, found), (std::vector<std::string>{"ZOË ÅNGSTRÖM"}));
}

TEST(SweepMissedOccurrences, MinimumSeedLengthByLabel) {
  const std::string text = "Bob at Rue 1. Bob again, rue 1 again, Eva and eva.";
  // "Bob" and "Eva" have three bytes, and persons and organizations need four, so their repeats
  // stay unswept. "Rue 1" is long enough for an address.
  std::vector<Entity> es = {entityAt(text, "person", "Bob"), entityAt(text, "address", "Rue 1"),
                            entityAt(text, "organization", "Eva")};
  auto found = SweepMissedOccurrences(text, es);
  EXPECT_EQ(sweptTexts(text, found), (std::vector<std::string>{"rue 1"}));
  EXPECT_EQ(found[0].Label, "address");
  // Three bytes are enough for other labels.
  const std::string t2 = "Via 3 and via";
  EXPECT_EQ(sweptTexts(t2, SweepMissedOccurrences(t2, {entityAt(t2, "street", "Via")})),
            (std::vector<std::string>{"via"}));
}

TEST(SweepMissedOccurrences, FirstSeedOfEqualLengthClaimsTheOccurrences) {
  const std::string text = "Acme wrote. acme replied. ACME left.";
  std::vector<Entity> es = {entityAt(text, "organization", "Acme"), entityAt(text, "person", "Acme")};
  auto found = SweepMissedOccurrences(text, es);
  // Two occurrences, not four: once the first seed has claimed them they count as occupied, and
  // the equal seed with the other label finds nothing free.
  ASSERT_EQ(found.size(), 2u);
  for (const auto& e : found) EXPECT_EQ(e.Label, "organization");
}

TEST(SweepMissedOccurrences, LongerSeedsFirstAndOccupiedSpansBlock) {
  const std::string text = "Anna Rossi; anna rossi; Anna; Rossi Bank AG";
  std::vector<Entity> es = {entityAt(text, "person", "Anna"), entityAt(text, "person", "Anna Rossi"),
                            entityAt(text, "organization", "Rossi Bank AG")};
  // "Anna" at 0 is an entity too; every occurrence inside a given entity is taken.
  auto found = SweepMissedOccurrences(text, es);
  // The longer seed goes first and takes "anna rossi" at 12..22 whole. Were "Anna" searched first,
  // it would claim the first half and block the full name. The lone "Anna" at 24 is left for the
  // shorter seed.
  EXPECT_EQ(sweptTexts(text, found), (std::vector<std::string>{"anna rossi", "Anna"}));
  EXPECT_EQ(found[0].Label, "person");
}

TEST(SweepMissedOccurrences, NothingToDo) {
  // The entity's span reaches past the end of the empty text and must cause no match.
  EXPECT_TRUE(SweepMissedOccurrences("", {Entity{"person", "Anna", 0, 4, 1, "", ""}}).empty());
  EXPECT_TRUE(SweepMissedOccurrences("Anna Anna", {}).empty());
  // The seed is trimmed before its length is checked, so one made of spaces has no length left.
  EXPECT_TRUE(SweepMissedOccurrences("Anna Anna", {Entity{"person", "  ", 0, 2, 1, "", ""}}).empty());
}

TEST(AugmentWithMissedOccurrences, GivenThenSwept) {
  const std::string text = "Anna and anna";
  std::vector<Entity> es = {entityAt(text, "person", "Anna")};
  auto all = augmentWithMissedOccurrences(text, es);
  ASSERT_EQ(all.size(), 2u);
  // Given entities come first and unchanged; the swept ones follow with score 0 and their own
  // source.
  EXPECT_EQ(all[0], es[0]);
  EXPECT_EQ(all[1], (Entity{"person", "anna", 9, 13, 0, "", "sweep"}));
}

// The sweep as one search per seed and a scan of every occupied span: the
// rule itself, written the slow way.
std::vector<Entity> sweepOneSeedAtATime(std::string_view text, const std::vector<Entity>& entities) {
  struct Seed {
    std::string label, text;
  };
  std::vector<Seed> seeds;
  // Keyed by the label as written and the text's key, so "person" and "Person" make separate seeds
  // while a repeated pair is searched once.
  std::set<std::pair<std::string, std::string>> seen;
  for (const Entity& e : entities) {
    std::string_view t = unicode::TrimWhiteSpace(e.Text);
    std::string lower = unicode::LowerSimple(e.Label);
    bool nameLike = lower == "person" || lower == "organization" || lower == "company name";
    // Lengths are bytes after trimming: "Ann" is a seed as an address but not as a person. The
    // length test comes first, so a text that is too short never enters the set.
    if (t.size() < (nameLike ? 4u : 3u) || !seen.emplace(e.Label, textKey(t)).second) continue;
    seeds.push_back({e.Label, std::string(t)});
  }
  // Longest first; the stable sort leaves equal lengths in entity order, which decides whose label
  // an occurrence gets.
  std::stable_sort(seeds.begin(), seeds.end(),
                   [](const Seed& a, const Seed& b) { return a.text.size() > b.text.size(); });
  std::vector<std::pair<int64_t, int64_t>> occupied;
  for (const Entity& e : entities)
    if (e.Start < e.End) occupied.emplace_back(e.Start, e.End);
  // Positions found in the lowered text are used to cut the original, which works only because
  // lowering keeps the byte length.
  const std::string lowered = lowerPreservingLength(text);
  std::vector<Entity> found;
  for (const Seed& seed : seeds) {
    const std::string needle = lowerPreservingLength(seed.text);
    // The search goes on after the whole match, even when that match is refused below. In a run of
    // seven "a" the needle "aaa" is tried at 0 and 3, never at 1.
    for (std::size_t at = lowered.find(needle); at != std::string::npos;
         at = lowered.find(needle, at + needle.size())) {
      const auto s = static_cast<int64_t>(at), e = static_cast<int64_t>(at + needle.size());
      if (wordCharBefore(text, at) || !wordEndsAt(text, at + needle.size())) continue;
      if (std::any_of(occupied.begin(), occupied.end(), [&](auto& o) { return s < o.second && o.first < e; }))
        continue;
      found.push_back(Entity{seed.label, std::string(text.substr(at, needle.size())), s, e, 0, "", "sweep"});
      // A swept span blocks the seeds that follow, just as a given entity does.
      occupied.emplace_back(s, e);
    }
  }
  return found;
}

TEST(SweepMissedOccurrences, FindsWhatOneSearchPerSeedFinds) {
  // Words nested in one another, such as "Anna" in "Annabel" and "aaa" in "aaaa", and the empty
  // glue, which joins neighbours into one word, aim at the word limits and at competing seeds.
  static const char* kWords[] = {"Anna",        "ANNA", "Annabel", "MariAnna", "Meier",  "Anna Meier",
                                 "aaa",         "aaaa", "Müller",  "MÜLLER",   "Zürich", "8001",
                                 "8001 Zürich", "s",    "Meiers",  "_x",       "Ann"};
  static const char* kGlue[] = {" ", ", ", "\n", "-", "", ". ", "\xC2\xA0"};
  static const char* kLabels[] = {"person", "Person", "address", "organization", "location"};
  // A fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 rng(4242);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    std::vector<Entity> entities;
    for (int i = 0; i < 60; ++i) {
      std::string w = kWords[rng() % std::size(kWords)];
      if (rng() % 6 == 0) {
        // One time in four the entity's text has a leading space that its span does not cover, so
        // seeds have to be trimmed to match.
        entities.push_back(Entity{kLabels[rng() % std::size(kLabels)], (rng() % 4 ? "" : " ") + w,
                                  static_cast<int64_t>(text.size()),
                                  static_cast<int64_t>(text.size() + w.size()), 0.9, "", ""});
      }
      text += w;
      text += kGlue[rng() % std::size(kGlue)];
    }
    // An empty span still serves as a seed but occupies nothing, so an occurrence across position
    // 5 stays free.
    if (rng() % 3 == 0) entities.push_back(Entity{"person", "Anna Meier", 5, 5, 0.9, "", ""});  // empty span
    if (rng() % 3 == 0)
      entities.push_back(Entity{"address", "Zürich", 3, 40, 0.9, "", ""});  // overlaps others
    // Compares the lists in order, so the sweep must also report its finds seed by seed, longest
    // first, as the slow form does.
    EXPECT_EQ(SweepMissedOccurrences(text, entities), sweepOneSeedAtATime(text, entities)) << text;
  }
}

}  // namespace
}  // namespace ordavix::pii
