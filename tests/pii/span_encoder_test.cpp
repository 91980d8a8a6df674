// encodeBatch with the fixture span tokenizer, and one encoded window run
// through the generated model and decoded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/base/error.h"
#include "internal/pii/engine_errors.h"
#include "internal/pii/onnx_session.h"
#include "internal/pii/span_model.h"
#include "internal/pii/tokenizer.h"
#include "tests/support/span_fixture.h"

namespace ordavix::pii {
namespace {

using ::testing::ElementsAreArray;

// Expected ids come from the same fixture tokenizer that the encoder is given, so the tests follow
// its vocabulary. GoogleTest builds a new fixture object for each test, so each one loads its own
// tokenizer.
class SpanEncoder : public ::testing::Test {
 protected:
  // Widens the ids to int64_t, the element type the expected tensors are built with.
  std::vector<int64_t> ids(std::string_view text) const {
    auto raw = tok->EncodeNoSpecials(text);
    return {raw.begin(), raw.end()};
  }
  // A word that encodes to exactly one token.
  std::string oneTokenWord() const {
    for (const char* w : {"a", "the", "x", "e", "de", "la"}) {
      if (ids(w).size() == 1) return w;
    }
    // Records the failure and goes on, since the fatal ASSERT macros cannot be used in a function
    // that returns a value. The word returned after it just lets the caller finish.
    ADD_FAILURE() << "no one-token word in the fixture vocabulary";
    return "a";
  }
  std::unique_ptr<Tokenizer> tok = LoadTokenizer(testing::SpanTokenizerFixture());
};

// A memo shared by a window that is too long and its halves gives each
// encoding the tensors of a fresh one.
TEST_F(SpanEncoder, MemoSharedByAWindowAndItsHalvesChangesNoEncoding) {
  const std::vector<std::string> labels = {"person", "city", "organization"};
  std::string tooLong;
  // Each repeat is 45 bytes and mixes two-byte letters, punctuation, a line break and a control
  // character that gives no token.
  for (int i = 0; i < 300; ++i) tooLong += "Anna Müller-Rossi, Zürich 8001 \x01 d'accord\n ";
  TokenIDMemo memo;
  // This has to come first: the memo has then been through an encoding that failed before the
  // shorter pieces use it.
  EXPECT_THROW(encodeBatch(tok.get(), tooLong, labels, 12, &memo), Error);
  const std::string_view whole = tooLong;
  // The cuts fall inside words. The first piece ends in "Ro", the second starts with "si", the
  // third is "accor", so the memo meets fragments as well as words it has seen whole. The last
  // piece is empty and has no words at all.
  for (std::string_view piece :
       {whole.substr(0, 600), whole.substr(601, 900), whole.substr(37, 5), whole.substr(0, 0)}) {
    const modelInputs fresh = encodeBatch(tok.get(), piece, labels, 12);
    const modelInputs memoised = encodeBatch(tok.get(), piece, labels, 12, &memo);
    EXPECT_EQ(memoised.inputIDs, fresh.inputIDs) << piece;
    EXPECT_EQ(memoised.wordsMask, fresh.wordsMask) << piece;
    EXPECT_EQ(memoised.W, fresh.W) << piece;
    EXPECT_EQ(memoised.spanIdx, fresh.spanIdx) << piece;
  }
}

// A run's memo serves all its windows; a model loaded during the run brings
// another tokenizer, whose ids the memo then gives.
TEST_F(SpanEncoder, MemoStartsAfreshForAnotherTokenizer) {
  std::shared_ptr<const Tokenizer> span = LoadTokenizer(testing::SpanTokenizerFixture());
  std::shared_ptr<const Tokenizer> other =
      LoadTokenizer(testing::SourceDir() + "/tests/fixtures/tokenizers/secondary.json");
  const std::string word = "Zürich";
  // Without this difference the last check would prove nothing, because ids left over from the
  // first tokenizer would pass as well.
  ASSERT_NE(span->EncodeNoSpecials(word), other->EncodeNoSpecials(word));
  TokenIDMemo memo;
  memo.use(span);
  EXPECT_EQ(memo.ids(*span, word), span->EncodeNoSpecials(word));
  // Naming the same tokenizer again must leave the answers right.
  memo.use(span);
  EXPECT_EQ(memo.ids(*span, word), span->EncodeNoSpecials(word));
  // The word has already been looked up with the first tokenizer, so an entry that survived this
  // call would give the wrong ids below.
  memo.use(other);
  EXPECT_EQ(memo.ids(*other, word), other->EncodeNoSpecials(word));
}

// Builds the expected sequence by hand: 1, then for each label 250103 and its tokens, then 250104,
// the tokens of the words, and 2 at the end. The order is part of what is checked, as ids and mask
// are compared element by element.
TEST_F(SpanEncoder, WindowTensorsElementByElement) {
  const std::string window = "Anna Müller, Zürich \x01 ok";
  const std::vector<std::string> labels = {"person", "city"};
  modelInputs in = encodeBatch(tok.get(), window, labels, 12);

  std::vector<Word> words = SplitWords(window);
  ASSERT_EQ(words.size(), 6u);  // Anna | Müller | , | Zürich | \x01 | ok
  std::vector<int64_t> wantIDs = {1}, wantMask = {0};
  for (const auto& l : labels) {
    wantIDs.push_back(250103);
    wantMask.push_back(0);
    for (int64_t id : ids(l)) {
      wantIDs.push_back(id);
      wantMask.push_back(0);
    }
  }
  wantIDs.push_back(250104);
  wantMask.push_back(0);
  for (std::size_t j = 0; j < words.size(); ++j) {
    auto w = ids(words[j].Text);
    for (std::size_t t = 0; t < w.size(); ++t) {
      wantIDs.push_back(w[t]);
      // The first token of a word carries the word's number, counted from 1, because 0 marks
      // tokens that start no word. The control character is word 5 but has no token, so the mask
      // goes from 4 for "Zürich" straight to 6 for "ok".
      wantMask.push_back(t == 0 ? static_cast<int64_t>(j + 1) : 0);
    }
  }
  wantIDs.push_back(2);
  wantMask.push_back(0);

  EXPECT_TRUE(ids("\x01").empty()) << "the control character should yield no token";
  EXPECT_THAT(in.inputIDs, ElementsAreArray(wantIDs));
  EXPECT_THAT(in.wordsMask, ElementsAreArray(wantMask));
  EXPECT_EQ(in.seqLen, static_cast<int64_t>(wantIDs.size()));
  EXPECT_EQ(in.attentionMask, std::vector<int64_t>(wantIDs.size(), 1));
  // Counts words, not tokens, so the control character is included.
  EXPECT_EQ(in.textLengths, std::vector<int64_t>{6});
  EXPECT_EQ(in.W, 6);
  EXPECT_EQ(in.K, 2);
  EXPECT_EQ(in.maxWidth, 12);
  ASSERT_EQ(in.spanIdx.size(), 6u * 12 * 2);
  ASSERT_EQ(in.spanMask.size(), 6u * 12);
  // Each start word k has 12 slots, one per width, and the end index is inclusive. For k = 4 and a
  // = 3, slot 51 holds the pair 4, 7; word 7 does not exist, so its mask is 0. Spans past the end
  // keep their indices and are only masked out.
  for (int64_t k = 0; k < 6; ++k) {
    for (int64_t a = 0; a < 12; ++a) {
      std::size_t n = static_cast<std::size_t>(k * 12 + a);
      EXPECT_EQ(in.spanIdx[2 * n], k);
      EXPECT_EQ(in.spanIdx[2 * n + 1], k + a);
      EXPECT_EQ(in.spanMask[n], k + a < 6 ? 1 : 0) << k << "," << a;
    }
  }
}

TEST_F(SpanEncoder, OneWordWindow) {
  modelInputs in = encodeBatch(tok.get(), "Anna", {"person"}, 12);
  EXPECT_EQ(in.W, 1);
  EXPECT_EQ(in.spanIdx.size(), 24u);
  // Of the twelve widths, only the span from word 0 to word 0 fits.
  EXPECT_EQ(std::count(in.spanMask.begin(), in.spanMask.end(), 1), 1);
  EXPECT_EQ(in.spanMask[0], 1);
}

TEST_F(SpanEncoder, FiveHundredTwelveTokensFitOneMoreDoesNot) {
  const std::string word = oneTokenWord();
  const std::vector<std::string> labels = {"person"};
  // The tokens around the window's words: the first id, the label's marker, the label's own
  // tokens, the marker after the labels and the last id. As the word is one token, 512 - overhead
  // words fill the limit exactly and one more gives 513.
  const std::size_t overhead = 1 + 1 + ids("person").size() + 1 + 1;
  auto window = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += (i ? " " : "") + word;
    return s;
  };
  modelInputs in = encodeBatch(tok.get(), window(512 - overhead), labels, 12);
  EXPECT_EQ(in.seqLen, 512);
  try {
    encodeBatch(tok.get(), window(513 - overhead), labels, 12);
    FAIL() << "513 tokens accepted";
  } catch (const Error& e) {
    // Both message and kind are checked, since Is can tell this error apart without reading its
    // text.
    EXPECT_EQ(e.message(), "pii: encoded input exceeds model max length");
    EXPECT_TRUE(e.Is(kInputTooLong));
  }
}

TEST_F(SpanEncoder, NoTokenizerIsNotLoaded) {
  try {
    encodeBatch(nullptr, "Anna", {"person"}, 12);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "pii: tokenizer not loaded");
    EXPECT_TRUE(e.Is(kTokenizerNotLoaded));
  }
}

TEST_F(SpanEncoder, EncodedWindowThroughTheModelAndDecoder) {
  testing::SpanModelFolder folder;
  folder.score("Anna Müller", "person", 10).score("Zürich", "city", 8.5);
  auto session = NewSession(
      folder.build() + "/model.onnx",
      {"input_ids", "attention_mask", "words_mask", "text_lengths", "span_idx", "span_mask"}, {"logits"});
  const std::string window = "Anna Müller, Zürich";
  const std::vector<std::string> labels = {"person", "city"};
  ASSERT_NE(folder.key("person"), folder.key("city"));
  modelInputs in = encodeBatch(tok.get(), window, labels, 12);
  auto out = decodeLogits(session->Infer(in), in, window, labels);
  ASSERT_EQ(out.size(), 2u);
  // Offsets are bytes: "ü" takes two, so "Anna Müller" ends at 12 and "Zürich" runs from 14 to 21.
  // The scores are rounded sigmoids, 0.88 for a logit of 2 and 0.62 for one of 0.5.
  EXPECT_EQ(out[0], (Entity{"person", "Anna Müller", 0, 12, 0.88, "", ""}));
  EXPECT_EQ(out[1], (Entity{"city", "Zürich", 14, 21, 0.62, "", ""}));
}

}  // namespace
}  // namespace ordavix::pii
