// The secondary model over whole texts: windows, offsets, the 512-token
// limit, closing, and its place in the detector's post-processing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "internal/pii/detector.h"
#include "internal/pii/ner2.h"
#include "tests/support/ner2_fixture.h"
#include "tests/support/span_fixture.h"

namespace ordavix::pii {
namespace {

using testing::SecondaryModelFolder;

std::string repeat(std::string_view word, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += word;
    s += ' ';
  }
  return s;
}

int64_t offsetOf(const std::string& text, std::string_view phrase, std::size_t from = 0) {
  const std::size_t at = text.find(phrase, from);
  if (at == std::string::npos) throw std::runtime_error("phrase not in text");
  return static_cast<int64_t>(at);
}

// Word pieces of the fixture tokenizer carry the space before them.
class NER2DetectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new SecondaryModelFolder();
    model_->tag("Charlotte Wanamaker", "PER", 12).tag("Sheboygan", "LOC", 12).tag("Northrup", "ORG", 5);
    ner2_ = new std::shared_ptr<NER2>(LoadNER2(model_->build()));
  }
  static void TearDownTestSuite() {
    delete ner2_;
    delete model_;
  }
  static const NER2& m() { return **ner2_; }
  static SecondaryModelFolder* model_;
  static std::shared_ptr<NER2>* ner2_;
};
SecondaryModelFolder* NER2DetectTest::model_ = nullptr;
std::shared_ptr<NER2>* NER2DetectTest::ner2_ = nullptr;

TEST_F(NER2DetectTest, EntitiesOfOneWindow) {
  const std::string text = "Charlotte Wanamaker traf Crookes in Sheboygan bei Aeroflot Northrup AG.";
  const double strong = SecondaryModelFolder::probability(12), weak = SecondaryModelFolder::probability(5);
  const std::vector<Entity> want = {
      {"person", "Charlotte Wanamaker", 0, 19, strong, "", "ner2"},
      // The space a word piece holds before its word is no part of the finding.
      {"location", "Sheboygan", offsetOf(text, "Sheboygan"), offsetOf(text, " bei"), strong, "", "ner2"},
      {"organization", "Northrup", offsetOf(text, "Northrup"), offsetOf(text, " AG"), weak, "", "ner2"},
  };
  const std::vector<Entity> got = m().Detect(text);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].Label, want[i].Label);
    EXPECT_EQ(got[i].Text, want[i].Text);
    EXPECT_EQ(got[i].Start, want[i].Start);
    EXPECT_EQ(got[i].End, want[i].End);
    EXPECT_NEAR(got[i].Score, want[i].Score, 1e-6);
    EXPECT_EQ(got[i].Source, "ner2");
  }
  // The same entities from one window, offsets relative to it.
  int64_t seenEnd = 0;
  EXPECT_EQ(m().detectChunk(text, &seenEnd), got);
  EXPECT_EQ(seenEnd, static_cast<int64_t>(text.size()));
  EXPECT_TRUE(m().Detect("").empty());
  EXPECT_TRUE(m().Detect(" \n\t").empty());
}

TEST_F(NER2DetectTest, LaterWindowsAreShiftedAndOverlapFindingsComeTwice) {
  // 142 words: windows of words 0-139 and 125-141. "Sheboygan" is word 130,
  // inside both; "Charlotte Wanamaker" is in the second window only.
  const std::string text = repeat("sole", 130) + "Sheboygan " + repeat("sole", 9) + "Charlotte Wanamaker";
  const std::vector<Entity> got = m().Detect(text);
  ASSERT_EQ(got.size(), 3u);
  const int64_t place = offsetOf(text, "Sheboygan");
  for (int i : {0, 1}) {
    EXPECT_EQ(got[i].Label, "location");
    EXPECT_EQ(got[i].Start, place);
    EXPECT_EQ(got[i].Text, "Sheboygan");
  }
  EXPECT_EQ(got[2].Label, "person");
  EXPECT_EQ(got[2].Start, offsetOf(text, "Charlotte"));
  EXPECT_EQ(got[2].End, static_cast<int64_t>(text.size()));
  EXPECT_EQ(got[2].Text, "Charlotte Wanamaker");
  // Both windows were classified whole: one seen part.
  EXPECT_EQ(m().DetectSeen(text).Seen, (std::vector<ByteRange>{{0, static_cast<int64_t>(text.size())}}));
}

TEST_F(NER2DetectTest, TextPastTheFirst512TokensIsNotClassified) {
  // "Qxzjvk" takes 7 tokens: 100 of them exceed 512 tokens in one window.
  const std::string text = "Charlotte Wanamaker " + repeat("Qxzjvk", 100) + "Sheboygan";
  ClassEncoding enc = LoadTokenizer(testing::SecondaryTokenizerFixture())->EncodeForClassification(text);
  ASSERT_GT(enc.IDs.size(), NER2::kMaxTokens + 10);
  const int64_t lastSeen = enc.Tokens[NER2::kMaxTokens - 1].End;
  ASSERT_LT(lastSeen, offsetOf(text, " Sheboygan"));

  NER2Findings f = m().DetectSeen(text);
  ASSERT_EQ(f.Entities.size(), 1u);
  EXPECT_EQ(f.Entities[0].Text, "Charlotte Wanamaker");
  EXPECT_EQ(f.Seen, (std::vector<ByteRange>{{0, lastSeen}}));
}

TEST_F(NER2DetectTest, AClosedModelFindsNothing) {
  auto closing = LoadNER2(model_->path());
  const std::string text = "Charlotte Wanamaker in Sheboygan";
  EXPECT_EQ(closing->Detect(text).size(), 2u);
  closing->Close();
  NER2Findings f = closing->DetectSeen(text);
  EXPECT_TRUE(f.Entities.empty());
  EXPECT_TRUE(f.Seen.empty());
  EXPECT_TRUE(closing->detectChunk(text).empty());
  Close(closing.get());
  Close(static_cast<NER2*>(nullptr));
  NER2 empty(nullptr, nullptr, {});
  EXPECT_TRUE(empty.Detect(text).empty());
}

TEST_F(NER2DetectTest, DetectionsWhileClosing) {
  auto shared = LoadNER2(model_->path());
  const std::string text = repeat("Charlotte Wanamaker in Sheboygan", 60);
  const std::size_t all = shared->Detect(text).size();
  ASSERT_GT(all, 0u);
  std::atomic<int> started{0};
  std::vector<std::thread> runs;
  std::vector<std::size_t> sizes(3);
  for (std::size_t t = 0; t < 3; ++t) {
    runs.emplace_back([&, t] {
      ++started;
      sizes[t] = shared->Detect(text).size();
    });
  }
  while (started < 3) std::this_thread::yield();
  shared->Close();
  for (auto& r : runs) r.join();
  for (std::size_t s : sizes) EXPECT_LE(s, all);  // a run cut short finds less, never fails
  EXPECT_TRUE(shared->Detect(text).empty());
}

// The detector with a span model and the secondary model attached.
class DetectorNER2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Weak span-model persons (0.6), over the floor of 0.45.
    span.score("Brunhild", "person", 8.405)
        .score("Crookes", "person", 8.405)
        .score("Barbarella", "person", 12);
    d = NewDetector("", "", "");
    d->LoadModel(span.build());
    d->SetLabels({"person", "location"});
    d->SkipNumbers = true;
    secondary.tag("Charlotte Wanamaker", "PER", 12);
  }
  std::vector<std::string> found(std::string_view text) {
    std::vector<std::string> out;
    for (const Entity& e : d->Detect(text))
      out.push_back(e.Label + ":" + e.Text + (e.Source.empty() ? "" : "/" + e.Source));
    return out;
  }
  testing::SpanModelFolder span;
  SecondaryModelFolder secondary;
  std::unique_ptr<Detector> d;
};

TEST_F(DetectorNER2Test, AddsAndVetoes) {
  const std::string text = "Charlotte Wanamaker traf Brunhild und Barbarella.";
  EXPECT_EQ(found(text), (std::vector<std::string>{"person:Brunhild", "person:Barbarella"}));
  d->SetNER2(LoadNER2(secondary.build()));
  EXPECT_EQ(found(text), (std::vector<std::string>{"person:Charlotte Wanamaker/ner2", "person:Barbarella"}));
  // Nothing of the secondary model's in the text: every weak finding stays.
  EXPECT_EQ(found("Brunhild und Barbarella."),
            (std::vector<std::string>{"person:Brunhild", "person:Barbarella"}));
}

TEST_F(DetectorNER2Test, WeakFindingsPastTheModelsTokensStay) {
  d->SetNER2(LoadNER2(secondary.build()));
  // One window of 105 words: Crookes lies past the secondary model's 512 tokens.
  const std::string text = "Charlotte Wanamaker traf Brunhild " + repeat("Qxzjvk", 100) + "und Crookes";
  EXPECT_EQ(found(text), (std::vector<std::string>{"person:Charlotte Wanamaker/ner2", "person:Crookes"}));
}

TEST_F(DetectorNER2Test, PartialResultsHoldNoSecondaryFindingsAndAClosedModelChangesNothing) {
  auto ner2 = LoadNER2(secondary.build());
  d->SetNER2(ner2);
  const std::string text = "Charlotte Wanamaker traf Brunhild und Barbarella.";
  std::vector<std::vector<Entity>> partials;
  auto final = d->DetectWithEntityProgress(text, nullptr,
                                           [&](const std::vector<Entity>& e) { partials.push_back(e); });
  ASSERT_FALSE(partials.empty());
  for (const auto& p : partials) {
    for (const Entity& e : p) EXPECT_NE(e.Source, "ner2");
  }
  EXPECT_EQ(final.front().Source, "ner2");
  ner2->Close();  // still attached, but finds nothing: as without it
  EXPECT_TRUE(d->HasNER2());
  EXPECT_EQ(found(text), (std::vector<std::string>{"person:Brunhild", "person:Barbarella"}));
}

}  // namespace
}  // namespace ordavix::pii
