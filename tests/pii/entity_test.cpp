/*
 * Tests the basic operations on entities: choosing a set without overlaps, sorting by start,
 * lower-casing without moving offsets, finding word edges, and the JSON form, as well as the
 * default cache directory. Spans are half-open byte ranges, so two that merely touch do not
 * overlap. The choice is greedy: longest first, then higher score, earlier start and input order.
 * It is checked by a small table and then on random lists against pickByScanning, a plain version
 * of the same rule.
 */
#include "internal/pii/entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "internal/base/error.h"
#include "internal/base/files.h"

namespace ordavix::pii {
namespace {

// The text stays empty because choosing and sorting look only at offsets and scores.
Entity E(int64_t s, int64_t e, double score = 0.5, std::string label = "person") {
  return Entity{label, "", s, e, score, "", ""};
}

std::vector<std::pair<int64_t, int64_t>> spans(const std::vector<Entity>& es) {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (const auto& e : es) out.emplace_back(e.Start, e.End);
  return out;
}

using Spans = std::vector<std::pair<int64_t, int64_t>>;

TEST(PickNonOverlapping, Table) {
  struct Case {
    const char* name;
    std::vector<Entity> in;
    Spans want;
  };
  // In the greedy chain, 3 to 9 is six bytes long and is taken first. It shares byte 3 with the
  // first span and byte 8 with the last, so both are dropped, although together they would cover
  // eight bytes.
  std::vector<Case> cases = {
      {"empty", {}, {}},
      {"touching spans both kept", {E(5, 9), E(0, 5)}, {{0, 5}, {5, 9}}},
      {"longest wins over higher score", {E(2, 6, 0.99), E(0, 10, 0.4)}, {{0, 10}}},
      {"equal length and score: earlier start", {E(3, 8), E(1, 6)}, {{1, 6}}},
      {"empty inverted negative dropped", {E(3, 3), E(5, 2), E(-1, 4), E(6, 7)}, {{6, 7}}},
      {"greedy chain", {E(0, 4), E(3, 9), E(8, 12)}, {{3, 9}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spans(PickNonOverlapping(c.in)), c.want) << c.name;
  }
}

// With span and score equal, the entity listed first wins, so the order in which detectors add
// their findings can decide the label.
TEST(PickNonOverlapping, SameSpanHigherScoreThenInputOrder) {
  auto kept = PickNonOverlapping({E(0, 4, 0.6, "location"), E(0, 4, 0.9, "person")});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Label, "person");
  kept = PickNonOverlapping({E(0, 4, 0.6, "location"), E(0, 4, 0.6, "person")});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Label, "location");
}

TEST(SortEntitiesByStart, IsStable) {
  // b and c both start at 5 and must keep their input order.
  std::vector<Entity> in = {E(5, 6, 0, "b"), E(0, 1, 0, "a"), E(5, 9, 0, "c")};
  auto out = sortEntitiesByStart(in);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].Label, "a");
  EXPECT_EQ(out[1].Label, "b");
  EXPECT_EQ(out[2].Label, "c");
  EXPECT_EQ(in[0].Label, "b");  // input unchanged
}

TEST(LowerPreservingLength, KeepsEveryByteLength) {
  // A position found in the lowered text is only usable in the original if no byte moves. Ä and ä
  // both take two bytes and are lowered; the Kelvin sign takes three but its lower form k takes
  // one, so it stays. The literal with \xFF is split because the B after it is a hex digit and
  // would be read as part of the escape.
  struct Case {
    std::string in, want;
  };
  std::vector<Case> cases = {
      {"HELLO World", "hello world"},
      {"ÄÖÜ", "äöü"},
      {"\xC4\xB0stanbul", "\xC4\xB0stanbul"},  // U+0130: lower form is shorter, kept
      {"\xE2\x84\xAA"
       "K",
       "\xE2\x84\xAA"
       "k"},                             // Kelvin sign kept
      {"\xE1\xBA\x9E", "\xE1\xBA\x9E"},  // capital sharp s kept
      {"A\xFF"
       "B",
       "a\xFF"
       "b"},  // invalid byte stays in place
      {"already lower", "already lower"},
  };
  for (const auto& c : cases) {
    std::string got = lowerPreservingLength(c.in);
    EXPECT_EQ(got, c.want) << c.in;
    EXPECT_EQ(got.size(), c.in.size());
  }
}

TEST(WordChars, BoundaryTable) {
  // A position lies between characters: wordCharBefore looks at the one that ends there,
  // wordCharAt at the one that starts there. é fills bytes 7 and 8, so the look back from 9 has to
  // step over two bytes to see a letter.
  std::string t = "a-b'c _é9";
  //               0123456 78 9
  EXPECT_FALSE(wordCharBefore(t, 0));
  EXPECT_TRUE(wordCharBefore(t, 1));   // a
  EXPECT_FALSE(wordCharBefore(t, 2));  // hyphen
  EXPECT_FALSE(wordCharBefore(t, 4));  // apostrophe
  EXPECT_FALSE(wordCharBefore(t, 6));  // space
  EXPECT_TRUE(wordCharBefore(t, 7));   // underscore
  EXPECT_TRUE(wordCharBefore(t, 9));   // é (two bytes)
  EXPECT_TRUE(wordCharAt(t, 7));       // é
  EXPECT_TRUE(wordCharAt(t, 9));       // digit
  EXPECT_FALSE(wordCharAt(t, t.size()));
  EXPECT_FALSE(wordCharAt(t, 1));               // hyphen
  EXPECT_FALSE(wordCharAt("\xEF\xBF\xBD", 0));  // replacement character
}

TEST(EntityJson, KeyOrderAndOptionalKeys) {
  Entity e{"amount", "CHF 1'200", 3, 12, 0.9, "CHF 1'000", ""};
  EXPECT_EQ(EntityToJson(e).dump(),
            R"({"label":"amount","text":"CHF 1'200","start":3,"end":12,"score":0.9,"original":"CHF 1'000"})");
  // The empty source was not written at all and has to come back as an empty string for the two to
  // be equal.
  Entity back = EntityFromJson(nlohmann::json::parse(EntityToJson(e).dump()));
  EXPECT_EQ(back, e);
}

TEST(Paths, CacheDirFallsBackWithoutHome) {
  // Copied into a string before the variable is cleared, since the pointer from getenv may not
  // outlive that change.
  std::string saved = getenv("HOME") ? getenv("HOME") : "";
  unsetenv("HOME");
  unsetenv("USERPROFILE");
  // With neither variable set the cache falls back to a relative path, while asking for the home
  // directory itself is an error.
  EXPECT_EQ(defaultCacheDir(), ".cache/ordavix");
  EXPECT_THROW(homeDir(), Error);
  setenv("HOME", "/home/x", 1);
  EXPECT_EQ(defaultCacheDir(), "/home/x/.cache/ordavix");
  if (!saved.empty()) setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace ordavix::pii

namespace ordavix::pii {
namespace {

// The greedy rule written the slow, obvious way: the fast set must agree.
std::vector<Entity> pickByScanning(std::vector<Entity> in) {
  // Ties beyond start are left to the stable sort, which keeps input order. A plain sort could
  // keep the other of two equal spans.
  std::stable_sort(in.begin(), in.end(), [](const Entity& a, const Entity& b) {
    if (a.End - a.Start != b.End - b.Start) return a.End - a.Start > b.End - b.Start;
    if (a.Score != b.Score) return a.Score > b.Score;
    return a.Start < b.Start;
  });
  std::vector<Entity> kept;
  for (const auto& e : in) {
    // Drops negative, empty and inverted spans before the overlap test, so they can never block a
    // real one.
    if (e.Start < 0 || e.Start >= e.End) continue;
    bool clash = false;
    // Both comparisons are strict: for 0 to 5 and 5 to 9, 5 < 5 fails and both are kept.
    for (const auto& k : kept) clash = clash || (e.Start < k.End && k.Start < e.End);
    if (!clash) kept.push_back(e);
  }
  return sortEntitiesByStart(kept);
}

TEST(PickNonOverlapping, AgreesWithScanningOnRandomLists) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<Entity> in;
    int n = static_cast<int>(rng() % 30);
    for (int i = 0; i < n; ++i) {
      // Starts run from -3 to 56 and lengths from -2 to 9, so invalid spans are mixed in with
      // crowded valid ones.
      int64_t s = static_cast<int64_t>(rng() % 60) - 3;
      int64_t len = static_cast<int64_t>(rng() % 12) - 2;
      // Each label is unique, so the comparison also shows which of two equal spans was kept. Just
      // four score values make ties frequent.
      in.push_back(Entity{"l" + std::to_string(i), "", s, s + len, (rng() % 4) / 4.0, "", ""});
    }
    EXPECT_EQ(PickNonOverlapping(in), pickByScanning(in));
  }
}

TEST(PickNonOverlapping, ListsThatRarelyOverlapAsTheSlowWay) {
  // Mostly disjoint spans in any order, some empty or negative, now and then
  // one overlap: the shortcut for a list without overlaps and the full pick
  // both agree with the rule.
  std::mt19937 rng(23);
  for (int round = 0; round < 500; ++round) {
    std::vector<Entity> in;
    int64_t at = 0;
    int n = static_cast<int>(rng() % 20);
    for (int i = 0; i < n; ++i) {
      int64_t len = static_cast<int64_t>(rng() % 6);
      int64_t start = rng() % 8 == 0 ? at - 3 : at;  // negative at first, then an overlap
      in.push_back(Entity{"l" + std::to_string(i), "", start, start + len, (rng() % 3) / 2.0, "", ""});
      // Advances from the unshifted position, so a span moved back by 3 can reach into earlier
      // ones but not into the next.
      at += len + static_cast<int64_t>(rng() % 3);
    }
    // Without the shuffle the lists would come almost in order of start and would not test
    // unsorted input.
    std::shuffle(in.begin(), in.end(), rng);
    EXPECT_EQ(PickNonOverlapping(in), pickByScanning(in)) << "round " << round;
  }
}

}  // namespace
}  // namespace ordavix::pii
