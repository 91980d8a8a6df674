// The text scans of a detection run: partial results and the final list
// read what the rules found in the text once (and what the filter made of
// each entity, and the windows merged so far), and equal a fresh run.
#include "internal/pii/rules/text_scans.h"

#include <gtest/gtest.h>

#include <random>

#include "bench/mixed_legal_text.h"
#include "internal/pii/post_process.h"
#include "internal/pii/span_model.h"

namespace ordavix::pii {
namespace {

// Model findings for every window: random spans of whole words with the
// labels the span model gives, relative to the window's start.
struct Windows {
  std::vector<std::vector<Entity>> entities;
  std::vector<int64_t> starts;
};

Windows modelFindings(std::string_view text, int windows, unsigned seed) {
  static const char* kLabels[] = {"person",       "organization", "location",        "address",
                                  "company name", "date",         "amount",          "phone number",
                                  "pin",          "email",        "currency amount", "registration number"};
  std::mt19937 rng(seed);
  Windows w;
  const auto size = static_cast<int64_t>(text.size());
  for (int k = 0; k < windows; ++k) {
    const int64_t start = size * k / windows, end = size * (k + 1) / windows;
    std::vector<Entity> found;
    for (int n = 0; n < 40; ++n) {
      int64_t s = start + static_cast<int64_t>(rng() % static_cast<unsigned>(end - start));
      while (s > start && text[s - 1] != ' ') --s;
      int64_t e = s;
      for (int words = 1 + static_cast<int>(rng() % 3); words > 0 && e < end; --words) {
        while (e < end && text[e] != ' ') ++e;
        if (words > 1 && e < end) ++e;
      }
      if (e <= s) continue;
      found.push_back(Entity{kLabels[rng() % std::size(kLabels)], std::string(text.substr(s, e - s)),
                             s - start, e - start, 0.3 + 0.7 * static_cast<double>(rng() % 100) / 100.0, "",
                             ""});
    }
    w.entities.push_back(std::move(found));
    w.starts.push_back(start);
  }
  return w;
}

TEST(TextScans, PartialResultsAndTheFinalListEqualFreshRuns) {
  const std::string text = benchtext::mixedText(40000);
  const Windows all = modelFindings(text, 6, 7);
  for (const char* lang : {"de", "unknown"}) {
    for (bool skipNumbers : {true, false}) {
      PostProcessRun run{.Lang = lang, .SkipNumbers = skipNumbers, .Ner2 = nullptr};
      // As a detection run: the scans, and the merge of the windows as they come.
      WindowMerge merge(all.starts);
      PostProcessRun asRun = run;
      asRun.Merge = &merge;
      TextScans scans(text);
      Windows soFar;
      for (std::size_t k = 0; k < all.entities.size(); ++k) {
        soFar.entities.push_back(all.entities[k]);
        soFar.starts.push_back(all.starts[k]);
        const auto fresh = postProcessEntities(text, soFar.entities, soFar.starts, true, run);
        TextScans::Use use(scans);
        EXPECT_EQ(postProcessEntities(text, soFar.entities, soFar.starts, true, asRun), fresh)
            << lang << " " << k;
      }
      const auto fresh = postProcessEntities(text, all.entities, all.starts, false, run);
      TextScans::Use use(scans);
      EXPECT_EQ(postProcessEntities(text, all.entities, all.starts, false, run), fresh) << lang;
      // The detection run's final list goes on from the last partial result.
      EXPECT_EQ(
          finishPostProcessing(text, postProcessEntities(text, all.entities, all.starts, true, run), run),
          fresh)
          << lang;
    }
  }
}

TEST(TextScans, AnotherTextIsScannedAfresh) {
  const std::string text = benchtext::mixedText(8000);
  const std::string other = text.substr(0, text.size() / 2);  // the same first bytes, shorter
  const std::string copy = text;                              // the same bytes elsewhere
  PostProcessRun run{.Lang = "de", .SkipNumbers = false, .Ner2 = nullptr};
  const auto expectOther = postProcessEntities(other, {{}}, {0}, false, run);
  const auto expectText = postProcessEntities(text, {{}}, {0}, false, run);
  TextScans scans(text);
  TextScans::Use use(scans);
  EXPECT_EQ(postProcessEntities(text, {{}}, {0}, false, run), expectText);
  EXPECT_EQ(postProcessEntities(std::string_view(text.data(), other.size()), {{}}, {0}, false, run),
            expectOther);
  EXPECT_EQ(postProcessEntities(copy, {{}}, {0}, false, run), expectText);
  {
    TextScans inner(other);
    TextScans::Use nested(inner);
    EXPECT_EQ(postProcessEntities(other, {{}}, {0}, false, run), expectOther);
  }
  EXPECT_EQ(postProcessEntities(text, {{}}, {0}, false, run), expectText);
}

}  // namespace
}  // namespace ordavix::pii
