// decodeLogits and MergeEntities.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "internal/base/error.h"
#include "internal/pii/span_model.h"

namespace ordavix::pii {
namespace {

using ::testing::ElementsAre;

modelInputs inputsFor(std::string_view window, int64_t K) {
  modelInputs in;
  in.words = SplitWords(window);
  in.W = static_cast<int64_t>(in.words.size());
  in.maxWidth = 12;
  in.K = K;
  return in;
}

std::vector<float> filled(const modelInputs& in, float v) {
  return std::vector<float>(static_cast<std::size_t>(in.W * in.maxWidth * in.K), v);
}

float& cell(std::vector<float>& s, const modelInputs& in, int64_t i, int64_t k, int64_t l) {
  return s[static_cast<std::size_t>((i * in.maxWidth + k) * in.K + l)];
}

TEST(SpanScore, SigmoidRoundedToTwoDecimals) {
  struct Case {
    float logit;
    double score;
  } cases[] = {
      {0.0f, 0.5},      {2.0f, 0.88},  {-2.0f, 0.12},
      {20.0f, 1.0},     {-20.0f, 0.0}, {-0.8712f, 0.3},  // 100p = 29.5005: rounds up to the floor
      {-0.8715f, 0.29},                                  // 100p = 29.4942
      {4.59512f, 0.99},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(spanScore(c.logit), c.score) << c.logit;
}

TEST(DecodeLogits, KeepsScoresAtTheFloorInVisitingOrder) {
  std::string window = "Anna Rossi, Roma";
  modelInputs in = inputsFor(window, 2);  // Anna | Rossi | , | Roma
  ASSERT_EQ(in.W, 4);
  auto s = filled(in, -5.0f);
  cell(s, in, 0, 1, 0) = 3.0f;      // "Anna Rossi" label a: 0.95
  cell(s, in, 0, 1, 1) = -0.8712f;  // same span label b: exactly 0.3, kept
  cell(s, in, 3, 0, 1) = -0.8715f;  // "Roma" label b: 0.29, dropped
  cell(s, in, 1, 2, 0) = 1.0f;      // "Rossi, Roma" label a: 0.73
  cell(s, in, 3, 1, 0) = 9.0f;      // past the last word: never visited
  auto out = decodeLogits(s, in, window, {"a", "b"});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (Entity{"a", "Anna Rossi", 0, 10, 0.95, "", ""}));
  EXPECT_EQ(out[1], (Entity{"b", "Anna Rossi", 0, 10, 0.3, "", ""}));
  EXPECT_EQ(out[2], (Entity{"a", "Rossi, Roma", 5, 16, 0.73, "", ""}));
}

TEST(DecodeLogits, NotANumberIsNeverKept) {
  // A broken model may emit NaN: its score is not >= 0.3, so the span is
  // dropped rather than handed to the merge, whose ordering needs numbers.
  std::string window = "Anna Rossi";
  modelInputs in = inputsFor(window, 1);
  auto s = filled(in, std::numeric_limits<float>::quiet_NaN());
  cell(s, in, 1, 0, 0) = 2.0f;
  auto out = decodeLogits(s, in, window, {"person"});
  EXPECT_EQ(out, (std::vector<Entity>{Entity{"person", "Rossi", 5, 10, 0.88, "", ""}}));
}

TEST(DecodeLogits, KeepsExactlyTheSpansScoredAtTheFloorAcrossTheRange) {
  // Every logit from -3 to 3 in steps of 1/4096, and the floats next to the
  // floor's boundary: a span is kept exactly when its rounded score is at
  // least 0.3, however the decoder gets there.
  std::string window = "Anna";
  modelInputs in = inputsFor(window, 1);
  std::vector<float> logits;
  for (int i = -3 * 4096; i <= 3 * 4096; ++i) logits.push_back(static_cast<float>(i) / 4096.0f);
  for (float edge : {-0.8712f, -0.8715f, -0.8954f, -0.9f}) {
    float f = edge;
    for (int i = 0; i < 64; ++i) f = std::nextafter(f, -1.0f);
    for (int i = 0; i < 128; ++i, f = std::nextafter(f, 1.0f)) logits.push_back(f);
  }
  for (float logit : logits) {
    auto s = filled(in, -50.0f);
    cell(s, in, 0, 0, 0) = logit;
    const bool kept = !decodeLogits(s, in, window, {"person"}).empty();
    EXPECT_EQ(kept, spanScore(logit) >= 0.3) << logit;
  }
}

TEST(DecodeLogits, RefusesLengthMismatches) {
  std::string window = "a b";
  modelInputs in = inputsFor(window, 1);
  try {
    decodeLogits(std::vector<float>(5), in, window, {"x"});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "decode: logits length 5 != expected 24 (W=2 \u00d7 maxWidth=12 \u00d7 K=1)");
  }
  try {
    decodeLogits(filled(in, 0), in, window, {"x", "y"});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "decode: labels length 2 != K 1");
  }
}

Entity ent(std::string label, int64_t start, int64_t end, double score) {
  return Entity{std::move(label), "t", start, end, score, "orig", "src"};
}

TEST(MergeEntities, HighestScoreWinsWhateverTheLength) {
  auto out = MergeEntities({{ent("person", 0, 20, 0.8), ent("person", 5, 9, 0.9)}}, {0});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Start, 5);
  EXPECT_EQ(out[0].Score, 0.9);
}

TEST(MergeEntities, SameSpanInTwoWindowsKeptOnceWithTheHigherScore) {
  // Window 2 starts at byte 100; the span 110..115 is 10..15 in it.
  auto out = MergeEntities({{ent("person", 110, 115, 0.71)}, {ent("person", 10, 15, 0.74)}}, {0, 100});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Start, 110);
  EXPECT_EQ(out[0].End, 115);
  EXPECT_EQ(out[0].Score, 0.74);
}

TEST(MergeEntities, TiesGoToTheEarlierWindowThenDecoderOrder) {
  // Same span under two labels with equal scores: the earlier label stays.
  auto out = MergeEntities({{ent("person", 0, 4, 0.6), ent("location", 0, 4, 0.6)}}, {0});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Label, "person");
  out = MergeEntities({{ent("a", 50, 60, 0.6)}, {ent("b", 5, 12, 0.6)}}, {0, 48});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Label, "a");
}

TEST(MergeEntities, KeepsOnlyTheSpanFieldsAndSortsByStart) {
  auto out = MergeEntities({{ent("x", 30, 35, 0.5), ent("y", 0, 3, 0.9), ent("z", 3, 6, 0.4)}}, {7});
  std::vector<int64_t> starts;
  for (const auto& e : out) {
    starts.push_back(e.Start);
    EXPECT_TRUE(e.Original.empty());
    EXPECT_TRUE(e.Source.empty());
  }
  EXPECT_THAT(starts, ElementsAre(7, 10, 37));  // touching spans do not overlap
}

TEST(MergeEntities, EmptyAndMismatchedInputs) {
  EXPECT_TRUE(MergeEntities({}, {}).empty());
  EXPECT_TRUE(MergeEntities({{}, {}}, {0, 10}).empty());
  try {
    MergeEntities({{}, {}}, {0});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "merge: chunkResults length (2) != chunkOffsets length (1)");
  }
}

// Windows as a run cuts them: each starts inside the one before. Entity
// spans are relative to their window, scores from a few values so that ties
// between windows and within one are common.
struct RandomRun {
  std::vector<std::vector<Entity>> windows;
  std::vector<int64_t> starts;
};

RandomRun randomRun(std::mt19937& rng, int windows) {
  RandomRun run;
  int64_t start = 0;
  const double scores[] = {0.3, 0.5, 0.5, 0.8, 0.95};
  for (int w = 0; w < windows; ++w) {
    const int64_t length = std::uniform_int_distribution<int64_t>(20, 80)(rng);
    std::vector<Entity> found;
    const int count = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int i = 0; i < count; ++i) {
      const int64_t s = std::uniform_int_distribution<int64_t>(0, length - 1)(rng);
      // Now and then a span runs far past its window, across the next cuts.
      const int64_t maxWidth = i == 0 && w % 5 == 0 ? 150 : 12;
      const int64_t e = std::min(length, s + std::uniform_int_distribution<int64_t>(1, maxWidth)(rng));
      found.push_back({i % 2 ? "person" : "location", "t" + std::to_string(s), s, s == e ? e + 1 : e,
                       scores[std::uniform_int_distribution<int>(0, 4)(rng)], "", ""});
    }
    run.windows.push_back(std::move(found));
    run.starts.push_back(start);
    start += std::uniform_int_distribution<int64_t>(1, length)(rng);
  }
  return run;
}

TEST(WindowMerge, EveryStepEqualsTheWholeMerge) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 300; ++trial) {
    const RandomRun run = randomRun(rng, 1 + trial % 40);
    WindowMerge merge(run.starts);
    std::vector<std::vector<Entity>> windows;
    std::vector<int64_t> starts;
    for (std::size_t w = 0; w < run.windows.size(); ++w) {
      windows.push_back(run.windows[w]);
      starts.push_back(run.starts[w]);
      // Partial results skip windows now and then: several may come at once.
      if (w + 1 < run.windows.size() && rng() % 3 == 0) continue;
      ASSERT_EQ(merge.update(windows, starts), MergeEntities(windows, starts)) << trial << " " << w;
    }
  }
}

TEST(WindowMerge, AnEntityBeforeItsWindowReachesWhatWasKept) {
  const std::vector<int64_t> starts = {0, 20, 40, 60};
  WindowMerge merge(starts);
  std::vector<std::vector<Entity>> windows = {{ent("person", 0, 10, 0.9)}, {}, {}};
  EXPECT_EQ(merge.update(windows, {0, 20, 40}), MergeEntities(windows, {0, 20, 40}));
  // The last window reports a span at the text's start, which beats the one
  // kept from the first window.
  windows.push_back({ent("person", -60, -55, 0.95)});
  const auto whole = MergeEntities(windows, starts);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(merge.update(windows, starts), whole);
}

TEST(WindowMerge, OtherWindowsGetTheWholeMerge) {
  std::mt19937 rng(5);
  const RandomRun run = randomRun(rng, 12);
  std::vector<std::vector<Entity>> windows(run.windows.begin(), run.windows.begin() + 6);
  std::vector<int64_t> starts(run.starts.begin(), run.starts.begin() + 6);
  struct Case {
    const char* name;
    std::function<void(std::vector<std::vector<Entity>>&, std::vector<int64_t>&)> change;
  } cases[] = {
      {"an empty span",
       [](auto& w, auto&) {
         w.back().push_back({"person", "", 3, 3, 0.9, "", ""});
       }},
      {"another window start", [](auto&, auto& s) { s.back() += 1; }},
  };
  for (const auto& c : cases) {
    WindowMerge merge(run.starts);
    auto firstWindows = std::vector<std::vector<Entity>>(windows.begin(), windows.begin() + 3);
    auto firstStarts = std::vector<int64_t>(starts.begin(), starts.begin() + 3);
    ASSERT_EQ(merge.update(firstWindows, firstStarts), MergeEntities(firstWindows, firstStarts));
    auto w = windows;
    auto s = starts;
    c.change(w, s);
    EXPECT_EQ(merge.update(w, s), MergeEntities(w, s)) << c.name;
    w.push_back(run.windows[6]);
    s.push_back(run.starts[6]);
    EXPECT_EQ(merge.update(w, s), MergeEntities(w, s)) << c.name;
  }
}

}  // namespace
}  // namespace ordavix::pii
