// replaceContainedEntities and the reduction to outermost candidates.
#include "internal/pii/rules/contained_merge.h"

#include <gtest/gtest.h>

#include <random>

#include "internal/pii/rules/span_index.h"
#include "tests/pii/entity_checks.h"

namespace ordavix::pii {
namespace {

// The text is made from the offsets instead of being cut from a document, so entities with
// different spans also differ in Text.
Entity span(std::string label, int64_t start, int64_t end) {
  return Entity{
      std::move(label), "t" + std::to_string(start) + "-" + std::to_string(end), start, end, 0.9, "", ""};
}

// Reduces entities to label and offsets, which keeps list order visible and makes failures short
// to read.
std::vector<std::string> spans(const std::vector<Entity>& list) {
  std::vector<std::string> out;
  for (const Entity& e : list)
    out.push_back(e.Label + "@" + std::to_string(e.Start) + "-" + std::to_string(e.End));
  return out;
}

TEST(ReplaceContainedEntities, CandidatesReplaceShorterUnprotectedEntities) {
  // Ten long. An overlapping entity gives way if its label is unprotected and it is no longer than
  // this. The organization at 15-22 has length 7 and goes although it sticks out; the one at 5-25
  // has length 20 and stays.
  const Entity candidate = span("registration number", 10, 20);
  struct Case {
    const char* what;
    Entity existing;
    bool replaced;  // otherwise the entity stays and blocks the candidate
  } cases[] = {
      {"shorter organization it covers", span("organization", 12, 18), true},
      {"equally long location", span("location", 10, 20), true},
      {"shorter partly overlapping entity", span("organization", 15, 22), true},
      {"longer organization", span("organization", 5, 25), false},
      {"person", span("person", 12, 14), false},
      {"date", span("date", 10, 20), false},
      {"email", span("email", 19, 30), false},
      {"credential", span("credential", 0, 11), false},
      {"registration number", span("registration number", 12, 13), false},
      {"pin", span("pin", 12, 13), false},
      {"address", span("address", 12, 13), false},
      {"label in capitals is not protected", span("Person", 12, 14), true},
  };
  for (const auto& c : cases) {
    // The person at 0-3 touches nothing, so it must survive in both outcomes and stay ahead of an
    // added candidate.
    MergeResult r = replaceContainedEntities({span("person", 0, 3), c.existing}, {candidate});
    if (c.replaced) {
      EXPECT_EQ(spans(r.Merged), (std::vector<std::string>{"person@0-3", "registration number@10-20"}))
          << c.what;
      EXPECT_EQ(spans(r.Added), (std::vector<std::string>{"registration number@10-20"})) << c.what;
    } else {
      // Whole entities are compared here, so a blocked candidate must leave every field of the
      // existing ones as it was.
      EXPECT_EQ(r.Merged, (std::vector<Entity>{span("person", 0, 3), c.existing})) << c.what;
      EXPECT_TRUE(r.Added.empty()) << c.what;
    }
  }
}

TEST(ReplaceContainedEntities, CandidatesAmongThemselves) {
  // Inside a longer candidate: dropped. Identical spans: both stay, the
  // second then blocked by the first. Partly overlapping: the first wins.
  MergeResult r = replaceContainedEntities(
      {}, {span("a", 5, 8), span("b", 0, 10), span("c", 0, 10), span("d", 9, 14), span("e", 20, 22)});
  // "a" lies inside "b" and is dropped. "c" has the same span as "b" and is blocked by it, as is
  // "d", which shares only 9-10 with it. "e" is free.
  EXPECT_EQ(spans(r.Added), (std::vector<std::string>{"b@0-10", "e@20-22"}));
  EXPECT_EQ(r.Merged, r.Added);

  // A shorter candidate inside a longer unprotected entity neither replaces it nor is added.
  r = replaceContainedEntities({span("organization", 0, 30)}, {span("date", 5, 15)});
  EXPECT_EQ(spans(r.Merged), (std::vector<std::string>{"organization@0-30"}));
  EXPECT_TRUE(r.Added.empty());

  // No candidates: the list unchanged, even its order.
  std::vector<Entity> unsorted = {span("x", 9, 12), span("y", 0, 2)};
  r = replaceContainedEntities(unsorted, {});
  EXPECT_EQ(r.Merged, unsorted);
  EXPECT_TRUE(r.Added.empty());
}

TEST(ReplaceContainedEntities, KeptEntitiesKeepTheirOrderAndAdditionsFollowUnsorted) {
  MergeResult r = replaceContainedEntities({span("y", 40, 45), span("location", 21, 23), span("x", 0, 2)},
                                           {span("date", 30, 35), span("date", 20, 25)});
  // The location at 21-23 gives way to the date at 20-25. The others keep their input order, and
  // the additions follow in candidate order, 30 before 20, so the result is not sorted by
  // position.
  EXPECT_EQ(spans(r.Merged), (std::vector<std::string>{"y@40-45", "x@0-2", "date@30-35", "date@20-25"}));
}

// The merge written out pair by pair, to hold the indexed one against.
MergeResult naiveMerge(const std::vector<Entity>& E, const std::vector<Entity>& C) {
  std::vector<Entity> reduced;
  for (const Entity& j : C) {
    bool inside = false;
    for (const Entity& k : C) {
      // The strict length comparison keeps a candidate from counting as inside itself or inside
      // one with an identical span.
      if (k.Start <= j.Start && j.End <= k.End && k.End - k.Start > j.End - j.Start) inside = true;
    }
    if (!inside) reduced.push_back(j);
  }
  MergeResult r;
  for (const Entity& e : E) {
    bool gives = false;
    for (const Entity& c : reduced) {
      // Equal length is enough to replace an entity, unlike the strict test among candidates
      // above.
      if (!detail::isContainedMergeProtected(e.Label) && overlaps(e, c) && c.End - c.Start >= e.End - e.Start)
        gives = true;
    }
    if (!gives) r.Merged.push_back(e);
  }
  // Starts with the entities that were kept and grows with each accepted candidate, so an earlier
  // candidate blocks a later one that overlaps it.
  std::vector<Entity> occupied = r.Merged;
  for (const Entity& c : reduced) {
    bool blocked = false;
    for (const Entity& o : occupied) blocked = blocked || overlaps(o, c);
    if (blocked) continue;
    r.Added.push_back(c);
    occupied.push_back(c);
  }
  r.Merged.insert(r.Merged.end(), r.Added.begin(), r.Added.end());
  return r;
}

TEST(ReplaceContainedEntities, AgreesWithThePairwiseMergeOnRandomLists) {
  // The fixed seed gives the same lists on every run, so a failing round can be repeated.
  std::mt19937 rng(7);
  const char* labels[] = {"person", "organization", "date", "location", "pin"};
  auto randomList = [&](int n, int maxLen) {
    std::vector<Entity> out;
    for (int i = 0; i < n; ++i) {
      // Starts lie in 0-59 and lengths in 0-14 for entities or 0-11 for candidates. Such a small
      // range makes overlaps, nesting and equal spans frequent.
      int64_t s = static_cast<int64_t>(rng() % 60);
      int64_t len = static_cast<int64_t>(rng() % maxLen);  // empty spans too
      // Person, date and pin are protected while organization and location are not, so both
      // branches of the merge are reached.
      out.push_back(span(labels[rng() % 5], s, s + len));
    }
    return out;
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<Entity> E = randomList(static_cast<int>(rng() % 8), 15);
    std::vector<Entity> C = randomList(static_cast<int>(rng() % 8), 12);
    MergeResult want = naiveMerge(E, C);
    MergeResult got = replaceContainedEntities(E, C);
    ASSERT_EQ(spans(got.Merged), spans(want.Merged)) << round;
    ASSERT_EQ(spans(got.Added), spans(want.Added)) << round;
  }
}

}  // namespace
}  // namespace ordavix::pii
