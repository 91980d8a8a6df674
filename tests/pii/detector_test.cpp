// The detection run on the real runtime with the fixture tokenizer and a
// generated span model that scores "Anna Müller" as a person and "Zürich"
// as a city.
#include "internal/pii/detector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "internal/base/error.h"
#include "internal/pii/detection_text.h"
#include "internal/pii/engine_errors.h"
#include "internal/pii/ner2.h"
#include "internal/pii/onnx_session.h"
#include "internal/pii/post_process.h"
#include "internal/pii/rules/steps.h"
#include "tests/support/entities.h"
#include "tests/support/span_fixture.h"

namespace ordavix::pii {
namespace {

using ordavix::testing::expectOffsetsRoundTrip;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::StartsWith;
using Progress = std::pair<int, int>;

const std::vector<std::string> kLabels = {"person", "city"};

// Filler words that the model never scores.
std::string filler(int words) {
  std::string s;
  for (int i = 0; i < words; ++i) s += (i % 7 == 6) ? "nel. " : "sole ";
  return s;
}

class DetectorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testing::SpanModelFolder();
    folder_->score("Anna Müller", "person", 10).score("Zürich", "city", 8.5).score("Bern", "person", 0.3);
    folder_->build();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    d = NewDetector("", "", "");
    d->LoadModel(folder_->path());
    d->SetLabels(kLabels);
  }

  static testing::SpanModelFolder* folder_;
  std::unique_ptr<Detector> d;
};
testing::SpanModelFolder* DetectorTest::folder_ = nullptr;

int64_t at(std::string_view text, std::string_view part) { return static_cast<int64_t>(text.find(part)); }

Entity person(std::string text, int64_t start) {
  int64_t end = start + static_cast<int64_t>(text.size());
  return Entity{"person", std::move(text), start, end, 0.88, "", ""};
}
Entity city(std::string text, int64_t start) {
  int64_t end = start + static_cast<int64_t>(text.size());
  return Entity{"city", std::move(text), start, end, 0.62, "", ""};
}

TEST_F(DetectorTest, OneWindowProgressPartialAndFinal) {
  const std::string text = "Sehr geehrte Anna Müller, wir treffen uns in Zürich und Bern.";
  std::vector<Progress> progress;
  std::vector<std::vector<Entity>> partials;
  auto found = d->DetectWithEntityProgress(
      text, [&](int done, int total) { progress.emplace_back(done, total); },
      [&](const std::vector<Entity>& soFar) { partials.push_back(soFar); });
  // "Bern" scores sigmoid(-7.7) = 0.00: below the decoder's floor.
  EXPECT_EQ(found, (std::vector<Entity>{person("Anna Müller", 13), city("Zürich", at(text, "Zürich"))}));
  EXPECT_THAT(progress, ElementsAre(Progress{0, 1}, Progress{1, 1}));
  ASSERT_EQ(partials.size(), 1u);
  EXPECT_EQ(partials[0], found);
  EXPECT_EQ(d->LatestLanguage(), "de");
}

TEST_F(DetectorTest, EmptyAndBlankTextsRunNoCallback) {
  int calls = 0;
  auto count = [&](int, int) { ++calls; };
  auto partial = [&](const std::vector<Entity>&) { ++calls; };
  EXPECT_TRUE(d->DetectWithEntityProgress("", count, partial).empty());
  EXPECT_TRUE(d->DetectWithEntityProgress(" \n\t\r\n  ", count, partial).empty());
  EXPECT_EQ(calls, 0);
  // Empty text needs no model.
  auto unloaded = NewDetector("", "", "");
  EXPECT_TRUE(unloaded->DetectWithEntityProgress("", count, partial).empty());
  EXPECT_EQ(calls, 0);
}

TEST_F(DetectorTest, NoModelIsNotLoaded) {
  auto unloaded = NewDetector("", "", "");
  try {
    unloaded->Detect("Anna Müller");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "pii: tokenizer not loaded");
  }
}

TEST_F(DetectorTest, ByteOrderMarkAndCrLfMapBackToTheCallersText) {
  const std::string text =
      "\xEF\xBB\xBF"
      "Anna\r\nMüller\r\nwohnt in Zürich\r\n";
  auto found = d->Detect(text);
  expectOffsetsRoundTrip(text, found);
  // The model's name spans the inner line break; the filter keeps its first line.
  EXPECT_EQ(found, (std::vector<Entity>{person("Anna", 3), city("Zürich", at(text, "Zürich"))}));
}

TEST_F(DetectorTest, LoneCarriageReturnsKeepWordsApart) {
  // Old Mac line endings: the return separates the words like a line feed.
  const std::string text = "Anna\rM\u00fcller\rwohnt in Z\u00fcrich\r";
  auto found = d->Detect(text);
  expectOffsetsRoundTrip(text, found);
  // As with CR/LF: the model's name spans the line break, the filter keeps its first line.
  EXPECT_EQ(found, (std::vector<Entity>{person("Anna", 0), city("Z\u00fcrich", at(text, "Z\u00fcrich"))}));
}

TEST_F(DetectorTest, WindowsOverlapAndMergeInTheCallersOffsets) {
  // Five windows; the name sits in the overlap of windows 0 and 1.
  std::string text = filler(130) + "Anna Müller " + filler(200) + "Zürich " + filler(260);
  std::vector<Progress> progress;
  auto found = d->DetectWithProgress(text, [&](int done, int total) { progress.emplace_back(done, total); });
  ASSERT_EQ(progress.size(), 6u);
  EXPECT_EQ(progress.back(), (Progress{5, 5}));
  EXPECT_EQ(found, (std::vector<Entity>{person("Anna Müller", at(text, "Anna")),
                                        city("Zürich", at(text, "Zürich"))}));
}

TEST_F(DetectorTest, LabelsSetDuringARunApplyToLaterRuns) {
  std::string text = "Anna Müller " + filler(300) + "Anna Müller";
  int windows = 0;
  auto found = d->DetectWithProgress(text, [&](int done, int) {
    if (done == 1) d->SetLabels({"city"});
    windows = done;
  });
  ASSERT_EQ(windows, 3);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].Label, "person");   // the run kept its own labels
  EXPECT_TRUE(d->Detect(text).empty());  // "city" first: the rules no longer match
  d->SetLabels({});
  EXPECT_EQ(d->Labels(), defaultLabels());
  EXPECT_EQ(defaultLabels().size(), 17u);
}

// Words of many tokens each, so that 140 of them exceed 512 tokens.
std::string longWords(int words) {
  std::string s;
  for (int i = 0; i < words; ++i) s += "qxzvkjwbfq ";
  return s;
}

TEST_F(DetectorTest, WindowOverTheModelLengthIsHalved) {
  auto tok = LoadTokenizer(testing::SpanTokenizerFixture());
  ASSERT_GT(tok->EncodeNoSpecials("qxzvkjwbfq").size() * 140, 600u);
  std::string text = "Anna Müller " + longWords(60) + longWords(60) + "Zürich " + longWords(15);
  auto found = d->Detect(text);
  EXPECT_EQ(found, (std::vector<Entity>{person("Anna Müller", 0), city("Zürich", at(text, "Zürich"))}));
  EXPECT_EQ(d->DetectModelOnly(text), found);
}

TEST_F(DetectorTest, WordThatCannotBeSplitFailsTheRun) {
  std::string word;
  for (int i = 0; i < 80; ++i) word += "qxzvkjwbfq";
  try {
    d->Detect("Anna " + word);
    FAIL();
  } catch (const Error& e) {
    // Halved once at the space; the long word alone has no boundary.
    EXPECT_EQ(e.message(),
              "chunk has no word boundary to split on: encode: pii: encoded input exceeds model max length");
    EXPECT_TRUE(e.Is(kInputTooLong));
  }
}

TEST_F(DetectorTest, CancelledBeforeTheFirstWindow) {
  std::stop_source stop;
  stop.request_stop();
  std::vector<Progress> progress;
  int partials = 0;
  const int64_t runsBefore = inferenceTimes().Runs;
  try {
    d->DetectWithEntityProgressCtx(
        stop.get_token(), "Anna Müller " + filler(300), [&](int a, int b) { progress.emplace_back(a, b); },
        [&](const std::vector<Entity>&) { ++partials; });
    FAIL();
  } catch (const Error& e) {
    EXPECT_TRUE(e.Is(kCancelled));
    EXPECT_EQ(e.message(), "context canceled");  // not wrapped
  }
  EXPECT_THAT(progress, ElementsAre(Progress{0, 3}));
  EXPECT_EQ(partials, 0);
  EXPECT_EQ(inferenceTimes().Runs, runsBefore);  // no model run at all
}

TEST_F(DetectorTest, CancelledBetweenWindows) {
  std::stop_source stop;
  std::vector<Progress> progress;
  const int64_t runsBefore = inferenceTimes().Runs;
  try {
    d->DetectWithEntityProgressCtx(
        stop.get_token(), filler(300),
        [&](int a, int b) {
          progress.emplace_back(a, b);
          if (a == 1) stop.request_stop();
        },
        nullptr);
    FAIL();
  } catch (const Error& e) {
    EXPECT_TRUE(e.Is(kCancelled));
  }
  EXPECT_THAT(progress, ElementsAre(Progress{0, 3}, Progress{1, 3}));
  EXPECT_EQ(inferenceTimes().Runs, runsBefore + 1);  // the first window only
}

TEST_F(DetectorTest, PartialResultsAfterFirstLastAndEvery500ms) {
  // Five windows; the callback after window 3 (index 2) takes 600 ms.
  std::string text = "Anna Müller " + filler(590);
  std::vector<int> partialAfter;
  int done = 0;
  d->DetectWithEntityProgress(
      text,
      [&](int n, int) {
        done = n;
        if (n == 3) std::this_thread::sleep_for(std::chrono::milliseconds(600));
      },
      [&](const std::vector<Entity>& soFar) {
        partialAfter.push_back(done);
        EXPECT_EQ(soFar.size(), 1u);
      });
  // After the first and the last window always, and after the slow third;
  // windows 2 and 4 may add one when the machine is slow (a sanitizer build
  // under load), since the interval is measured in wall time.
  ASSERT_FALSE(partialAfter.empty());
  EXPECT_EQ(partialAfter.front(), 1);
  EXPECT_EQ(partialAfter.back(), 5);
  EXPECT_THAT(partialAfter, IsSupersetOf({1, 3, 5}));
  EXPECT_TRUE(std::is_sorted(partialAfter.begin(), partialAfter.end()));
  EXPECT_EQ(std::adjacent_find(partialAfter.begin(), partialAfter.end()), partialAfter.end());
}

// Every partial result and the final list of a run of many windows equal
// the post-processing of the same windows done afresh, with findings that
// overlap one another within and across windows.
TEST(DetectionRun, PartialResultsEqualFreshPostProcessing) {
  testing::SpanModelFolder folder;
  folder.score("Anna Müller", "person", 10)
      .score("Müller Zürich", "city", 3)
      .score("Zürich", "city", 8.5)
      .score("Müller", "person", 1);
  auto d = NewDetector("", "", "");
  d->LoadModel(folder.build());
  d->SetLabels(kLabels);
  std::string text;
  for (int i = 0; i < 60; ++i) {
    text += "Anna Müller Zürich, Vertrag vom 1. März 2024, Tel. +41 44 123 45 67. " + filler(i % 9);
  }
  const DetectionText norm = normalizeTextForDetection(text);
  ASSERT_EQ(norm.Text, text);
  const std::vector<TextChunk> windows = d->chunker().ChunkText(text);
  ASSERT_GE(windows.size(), 6u);
  std::vector<std::vector<Entity>> results;
  std::vector<int64_t> starts;
  for (const TextChunk& w : windows) {
    results.push_back(d->runInferenceRecursive(w.Text, kLabels, 0));
    starts.push_back(w.StartChar);
  }
  // A slow progress report after every other window brings a partial result there.
  int done = 0;
  std::vector<int> partialAfter;
  std::vector<std::vector<Entity>> partials;
  auto found = d->DetectWithEntityProgress(
      text,
      [&](int n, int) {
        done = n;
        if (n % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(510));
      },
      [&](const std::vector<Entity>& soFar) {
        partialAfter.push_back(done);
        partials.push_back(soFar);
      });
  PostProcessRun run{.Lang = d->LatestLanguage(), .SkipNumbers = false, .Ner2 = nullptr};
  ASSERT_GE(partialAfter.size(), windows.size() / 2);
  for (std::size_t p = 0; p < partials.size(); ++p) {
    const auto k = static_cast<std::size_t>(partialAfter[p]);
    const std::vector<std::vector<Entity>> someResults(results.begin(), results.begin() + k);
    const std::vector<int64_t> someStarts(starts.begin(), starts.begin() + k);
    EXPECT_EQ(partials[p], postProcessEntities(text, someResults, someStarts, true, run)) << k;
  }
  EXPECT_EQ(found, postProcessEntities(text, results, starts, false, run));
}

TEST_F(DetectorTest, LoadingReportsItsSteps) {
  std::vector<std::string> steps;
  d->LoadModelWithProgress(folder_->path(), [&](std::string_view s) { steps.emplace_back(s); });
  EXPECT_THAT(steps, ElementsAre("Locating model files\u2026", "Loading tokenizer\u2026",
                                 "Loading ONNX model graph (this is the slow part)\u2026", "Model ready."));
}

TEST_F(DetectorTest, FailedLoadKeepsThePreviousModel) {
  const std::string text = "Anna Müller aus Zürich";
  const auto before = d->Detect(text);
  ASSERT_EQ(before.size(), 2u);
  testing::TempDir empty;
  testing::TempDir noTokenizer;
  testing::WriteFile(noTokenizer.path() + "/model.onnx", "x");
  testing::TempDir brokenModel;
  testing::WriteFile(brokenModel.path() + "/model.onnx", "not a model");
  std::filesystem::copy_file(testing::SpanTokenizerFixture(), brokenModel.path() + "/tokenizer.json");
  testing::TempDir brokenTokenizer;
  testing::WriteFile(brokenTokenizer.path() + "/model.onnx", "x");
  testing::WriteFile(brokenTokenizer.path() + "/tokenizer.json", "{");
  struct Case {
    std::string folder;
    std::string message;
  } cases[] = {
      {empty.path(), "model.onnx missing in " + empty.path() + ": stat " + empty.path() +
                         "/model.onnx: No such file or directory"},
      {noTokenizer.path(), "tokenizer.json missing in " + noTokenizer.path() + ": stat " +
                               noTokenizer.path() + "/tokenizer.json: No such file or directory"},
      {brokenTokenizer.path(),
       "load tokenizer: load tokenizer " + brokenTokenizer.path() + "/tokenizer.json: "},
      {brokenModel.path(), "load onnx session: new session: "},
  };
  for (const auto& c : cases) {
    try {
      d->LoadModel(c.folder);
      ADD_FAILURE() << "loaded " << c.folder;
    } catch (const Error& e) {
      EXPECT_THAT(e.message(), StartsWith(c.message));
    }
    EXPECT_EQ(d->Detect(text), before) << c.folder;
  }
}

TEST_F(DetectorTest, CloseDuringARunFailsItAtTheNextWindow) {
  try {
    d->DetectWithProgress("Anna Müller " + filler(300), [&](int done, int) {
      if (done == 1) d->Close();
    });
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "encode: pii: tokenizer not loaded");
    EXPECT_TRUE(e.Is(kTokenizerNotLoaded));
  }
  d->Close();  // a second close finds nothing to close
  EXPECT_THROW(d->Detect("Anna Müller"), Error);
  EXPECT_FALSE(d->HasNER2());
}

TEST_F(DetectorTest, ModelOnlyAndChunkResults) {
  const std::string text =
      "\xEF\xBB\xBF"
      "Anna Müller\r\nin Zürich";
  auto modelOnly = d->DetectModelOnly(text);
  expectOffsetsRoundTrip(text, modelOnly);
  EXPECT_EQ(modelOnly, (std::vector<Entity>{person("Anna Müller", 3), city("Zürich", at(text, "Zürich"))}));
  // Results computed elsewhere: merged and floored, offsets in the text given.
  auto out = d->DetectFromChunkResults(
      "Anna Rossi",
      {{Entity{"person", "Anna", 0, 4, 0.44, "", ""}}, {Entity{"person", "Rossi", 0, 5, 0.5, "", ""}}},
      {0, 5});
  // The filter grows the surname over the given name before it.
  EXPECT_EQ(out, (std::vector<Entity>{Entity{"person", "Anna Rossi", 0, 10, 0.5, "", ""}}));
}

TEST_F(DetectorTest, SecondaryModelIsAttachedAndForgottenOnClose) {
  EXPECT_FALSE(d->HasNER2());
  EXPECT_FALSE(HasNER2(nullptr));
  d->SetNER2(std::make_shared<NER2>(nullptr, nullptr, std::vector<std::string>{}));
  EXPECT_TRUE(d->HasNER2());
  EXPECT_TRUE(HasNER2(d.get()));
  d->Close();
  EXPECT_FALSE(d->HasNER2());
}

}  // namespace
}  // namespace ordavix::pii
