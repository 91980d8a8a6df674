// RangeSet and SpanIndex against a plain walk over every span, on random
// spans added in order, out of order and in batches past the pending limit.
#include <gtest/gtest.h>

#include <random>

#include "internal/pii/rules/range_set.h"
#include "internal/pii/rules/span_index.h"

namespace ordavix::pii {
namespace {

// Half-open: end is the first position after the span, and start == end is an empty span.
struct Span {
  int64_t start, end;
  int tag;
};

// Up to 31 lengths over 401 starts make overlaps, equal starts and empty spans common in a few
// hundred draws.
Span randomSpan(std::mt19937& rng) {
  const int64_t start = std::uniform_int_distribution<int64_t>(0, 400)(rng);
  const int64_t length = std::uniform_int_distribution<int64_t>(0, 30)(rng);
  return {start, start + length, std::uniform_int_distribution<int>(0, 1)(rng)};
}

enum class Order { Ascending, Random, Descending };

std::vector<Span> spansIn(Order order, std::mt19937& rng, std::size_t n) {
  std::vector<Span> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(randomSpan(rng));
  const auto byStart = [](const Span& a, const Span& b) { return a.start < b.start; };
  if (order == Order::Ascending) std::stable_sort(out.begin(), out.end(), byStart);
  // Sorting by ascending start through reverse iterators leaves the list in descending order.
  // Order::Random takes neither branch and stays as drawn.
  if (order == Order::Descending) std::stable_sort(out.rbegin(), out.rend(), byStart);
  return out;
}

// Tries all nine pairs of orders, one for the ranges given to the constructor and one for those
// added later.
TEST(RangeSet, AnswersAsAWalkOverEveryRange) {
  std::mt19937 rng(7);
  for (Order first : {Order::Ascending, Order::Random, Order::Descending}) {
    for (Order added : {Order::Ascending, Order::Random, Order::Descending}) {
      const std::vector<Span> initial = spansIn(first, rng, 200);
      std::vector<RangeSet::Range> ranges;
      for (const Span& s : initial) ranges.push_back({s.start, s.end, s.tag});
      RangeSet set(ranges);
      std::vector<Span> all = initial;
      for (const Span& s : spansIn(added, rng, 150)) {
        // Queries between additions see every range added so far.
        const Span q = randomSpan(rng);
        // The reference answers. Overlap is strict on both sides, so 10..20 and 20..25 merely
        // touch, while the empty query 15..15 does overlap 10..20. Containment allows equal ends
        // and counts only ranges with tag 1, which the predicate below must match.
        bool overlaps = false, containsTagged = false;
        for (const Span& r : all) {
          overlaps = overlaps || (r.start < q.end && q.start < r.end);
          containsTagged = containsTagged || (r.tag == 1 && r.start <= q.start && q.end <= r.end);
        }
        ASSERT_EQ(set.overlapsAny(q.start, q.end), overlaps) << q.start << ".." << q.end;
        ASSERT_EQ(set.anyContaining(q.start, q.end, [](const RangeSet::Range& r) { return r.Tag == 1; }),
                  containsTagged)
            << q.start << ".." << q.end;
        // Added after the comparison, to the set and the plain list together, so both always hold
        // the same ranges when queried.
        set.add(s.start, s.end, s.tag);
        all.push_back(s);
      }
      // Empty and repeated ranges count too: 200 at the start and 150 added.
      EXPECT_EQ(set.size(), all.size());
    }
  }
}

TEST(SpanIndex, FindsTheOverlappingEntitiesOfSortedAndUnsortedLists) {
  std::mt19937 rng(11);
  for (Order order : {Order::Ascending, Order::Random, Order::Descending}) {
    std::vector<Entity> entities;
    for (const Span& s : spansIn(order, rng, 300)) entities.push_back({"x", "", s.start, s.end, 0.5, "", ""});
    const SpanIndex index(entities);
    for (int i = 0; i < 500; ++i) {
      const Span q = randomSpan(rng);
      // Indices are gathered in list order, which the stable sort below keeps for equal starts.
      std::vector<std::size_t> expected;
      for (std::size_t k = 0; k < entities.size(); ++k) {
        if (entities[k].Start < q.end && q.start < entities[k].End) expected.push_back(k);
      }
      // In order of start, equal starts in list order.
      std::stable_sort(expected.begin(), expected.end(),
                       [&](std::size_t a, std::size_t b) { return entities[a].Start < entities[b].Start; });
      // Comparing the whole sequence also catches an index reported twice or in the wrong order,
      // which a set would hide.
      std::vector<std::size_t> got;
      index.forEachOverlapping(q.start, q.end, [&](std::size_t k) { got.push_back(k); });
      ASSERT_EQ(got, expected) << q.start << ".." << q.end;
      ASSERT_EQ(index.anyOverlapping(q.start, q.end), !expected.empty());
    }
  }
}

}  // namespace
}  // namespace ordavix::pii
