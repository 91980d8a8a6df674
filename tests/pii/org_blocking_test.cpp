/*
 * Checks two lookup structures against plain list scans on randomly generated spans, so an answer
 * that differs from the slow rule fails the test. Each round builds a small entity list,
 * constructs the structures from it and puts the same queries to both sides. The organisation test
 * also grows both sides between queries, which must stay in step. The seeds are fixed, so a
 * failing round can be repeated.
 */
#include "internal/pii/rules/org_blocking.h"

#include <gtest/gtest.h>

#include <random>

#include "internal/pii/rules/filter_rules.h"

namespace ordavix::pii {
namespace {

// The rule as written: the first range in list order that lies inside the
// candidate (strictly shorter unless any length is allowed) unblocks it; the
// first that overlaps it blocks it.
bool naiveBlocked(const std::vector<std::pair<int64_t, int64_t>>& ranges, int64_t s, int64_t e,
                  bool anyInside) {
  for (auto [rs, re] : ranges) {
    // For candidate 10-20, the list 12-15, 18-25 returns false at the first range, while the
    // reverse order returns true. A range equal to the candidate is not strictly shorter, so
    // without anyInside it falls through to the overlap check and blocks.
    if (rs >= s && re <= e && (anyInside || re - rs < e - s)) return false;
    if (s < re && rs < e) return true;
  }
  return false;
}

Entity org(int64_t s, int64_t e, const char* label = "organization") {
  return Entity{label, "", s, e, 0.9, "", ""};
}

TEST(OrgBlocking, SameAnswersAsTheListInOrder) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<Entity> entities;
    std::vector<std::pair<int64_t, int64_t>> orgs, orgsNonEmpty;
    int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      int64_t s = rng() % 60, len = static_cast<int64_t>(rng() % 25) - 2;  // some empty and inverted
      const char* label = rng() % 4 == 0 ? "person" : (rng() % 2 ? "Company Name" : "organization");
      entities.push_back(org(s, s + len, label));
      // The entity is already in the constructor's input, so OrgBlocking has to skip it by label
      // to agree with the reference list.
      if (std::string_view(label) == "person") continue;
      orgs.emplace_back(s, s + len);
      if (len > 0) orgsNonEmpty.emplace_back(s, s + len);
    }
    OrgBlocking strict(entities, OrgBlocking::kStrictInside);
    OrgBlocking any(entities, OrgBlocking::kAnyInside);
    OrgBlocking courts(entities, OrgBlocking::kStrictInside, true);
    for (int q = 0; q < 40; ++q) {
      int64_t s = rng() % 70, e = s + static_cast<int64_t>(rng() % 30);
      ASSERT_EQ(strict.blocked(s, e), naiveBlocked(orgs, s, e, false)) << round << " " << s << " " << e;
      ASSERT_EQ(any.blocked(s, e), naiveBlocked(orgs, s, e, true)) << round << " " << s << " " << e;
      ASSERT_EQ(courts.blocked(s, e), naiveBlocked(orgsNonEmpty, s, e, false)) << round;
      if (q % 5 == 0) {  // additions join the end of the list
        strict.add(s, e);
        any.add(s, e);
        courts.add(s, e);
        orgs.emplace_back(s, e);
        // No length check here, unlike above: an empty span passed to add counts even for courts,
        // which leaves out empty spans only at construction.
        orgsNonEmpty.emplace_back(s, e);
      }
    }
  }
}

TEST(AmountOverlapIndex, SameAnswersAsTheScan) {
  std::mt19937 rng(11);
  const char* labels[] = {"money", "Organization", "organisation", "company name", "amount", "person"};
  for (int round = 0; round < 300; ++round) {
    std::vector<Entity> entities;
    int n = static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i) {
      int64_t s = rng() % 50, len = static_cast<int64_t>(rng() % 15) - 1;
      entities.push_back(org(s, s + len, labels[rng() % std::size(labels)]));
    }
    AmountOverlapIndex index(entities);
    for (int q = 0; q < 30; ++q) {
      int64_t s = rng() % 55, e = s + static_cast<int64_t>(rng() % 8);
      Entity amount = org(s, e, "amount");
      ASSERT_EQ(index.overlaps(amount), isAmountOverlappingOtherEntity(entities, amount)) << s << " " << e;
    }
  }
}

}  // namespace
}  // namespace ordavix::pii
