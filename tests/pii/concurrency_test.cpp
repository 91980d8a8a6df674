// Several detections on one detector at once, settings written while they
// run, and Close during runs (run under ThreadSanitizer by the test script).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "internal/base/error.h"
#include "internal/pii/detector.h"
#include "tests/support/span_fixture.h"

namespace ordavix::pii {
namespace {

std::string fillerWords(int words) {
  std::string s;
  for (int i = 0; i < words; ++i) s += "sole ";
  return s;
}

// Three windows, each holding a person and a city.
const std::string kText = "Anna Müller in Zürich " + fillerWords(140) + "Anna Müller in Zürich " +
                          fillerWords(140) + "Anna Müller in Zürich";

// Each test gets its own model folder and detector, so closing the detector in one test cannot
// affect another. The folder is declared first and therefore outlives the detector on destruction.
class ConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.score("Anna Müller", "person", 10).score("Zürich", "city", 8.5);
    d = NewDetector("", "", "");
    d->LoadModel(folder.build());
    d->SetLabels({"person", "city"});
  }
  testing::SpanModelFolder folder;
  std::unique_ptr<Detector> d;
};

TEST_F(ConcurrencyTest, RunsKeepTheSettingsTheyStartedWith) {
  const std::vector<std::string> both = {"person", "city"}, personOnly = {"person"};
  // Counted before the writer starts, while both labels are set: three windows with two findings
  // each.
  const std::size_t all = d->Detect(kText).size();
  ASSERT_EQ(all, 6u);
  std::atomic<bool> stop{false};
  // Even rounds set the person label alone and odd rounds set both, so label changes can fall in
  // the middle of a run. Changing SkipNumbers must not alter the number of findings here.
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      d->SetLabels(i % 2 ? both : personOnly);
      d->SkipNumbers = i % 2;
      (void)d->LatestLanguage();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::vector<std::thread> runs;
  // One set per thread, so inserting needs no lock; the sets are read only after the joins.
  std::vector<std::set<std::size_t>> sizes(3);
  for (int t = 0; t < 3; ++t) {
    runs.emplace_back([&, t] {
      for (int i = 0; i < 8; ++i) sizes[static_cast<std::size_t>(t)].insert(d->Detect(kText).size());
    });
  }
  for (auto& r : runs) r.join();
  // Set after the runs have ended, so the writer stays active throughout them, and before its
  // join, which would otherwise wait forever.
  stop = true;
  writer.join();
  // A run sees one label list throughout: all six findings or the three persons.
  for (const auto& s : sizes) {
    // A count of 5, for example, would mean that two windows used both labels and one used person
    // alone.
    for (std::size_t n : s) EXPECT_TRUE(n == all || n == 3u) << n;
  }
}

TEST_F(ConcurrencyTest, CloseWhileDetectionsRun) {
  const auto expected = d->Detect(kText);
  std::vector<std::string> errors(4);
  std::vector<std::thread> runs;
  std::atomic<int> started{0};
  for (std::size_t t = 0; t < errors.size(); ++t) {
    runs.emplace_back([&, t] {
      // Only an Error from Detect ends this loop, so the joins below depend on Close making later
      // calls fail.
      for (;;) {
        try {
          started++;
          auto found = d->Detect(kText);
          EXPECT_EQ(found, expected);
        } catch (const Error& e) {
          errors[t] = e.message();
          return;
        }
      }
    });
  }
  while (started < 8) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A thread has at most one call unfinished, so eight starts on four threads mean at least four
  // detections were completed before this point.
  d->Close();
  for (auto& r : runs) r.join();
  // The message depends on where Close catches the run: before it begins, when a window is
  // encoded, or in the model session.
  const std::set<std::string> allowed = {"pii: tokenizer not loaded", "encode: pii: tokenizer not loaded",
                                         "infer: onnx: session closed"};
  for (const auto& e : errors) EXPECT_TRUE(allowed.count(e)) << e;
}

}  // namespace
}  // namespace ordavix::pii
