// The engine's tokenizer wrapper: the two encodings, closing and failures.
#include "internal/pii/tokenizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/lexwire/test_files.h"

namespace ordavix::pii {
namespace {

using lexwire::testing::Fixture;

// The whole wording up to the opening quote is pinned, so a caller who logs the message sees which
// file failed.
TEST(PiiTokenizer, LoadFailureNamesThePath) {
  try {
    LoadTokenizer("/no/such/tokenizer.json");
    FAIL() << "no error";
  } catch (const Error& e) {
    // With a start position of 0, rfind can match nowhere but at the beginning, which makes this a
    // prefix test. What follows the quote is left open.
    EXPECT_EQ(
        e.message().rfind("load tokenizer /no/such/tokenizer.json: Failed to load tokenizer from file '", 0),
        0u)
        << e.what();
  }
}

// The text encodes to something before closing, so the empty results afterwards come from Close
// and not from the input. A second Close and a null pointer must both be harmless.
TEST(PiiTokenizer, ClosedWrapperGivesEmptyResultsWithoutError) {
  auto t = LoadTokenizer(Fixture("span.json"));
  EXPECT_FALSE(t->EncodeNoSpecials("Müller").empty());
  t->Close();
  t->Close();
  Close(nullptr);
  EXPECT_TRUE(t->EncodeNoSpecials("Müller").empty());
  ClassEncoding e = t->EncodeForClassification("Müller");
  EXPECT_TRUE(e.IDs.empty());
  EXPECT_TRUE(e.AttentionMask.empty());
  EXPECT_TRUE(e.Tokens.empty());
  EXPECT_EQ(t->TokenID("<<ENT>>"), 0u);
}

TEST(PiiTokenizer, SpanModelPromptTokensAreSingleIds) {
  auto t = LoadTokenizer(Fixture("span.json"));
  EXPECT_EQ(t->TokenID("<<ENT>>"), 3002u);
  EXPECT_EQ(t->TokenID("<<SEP>>"), 3003u);
  // Text that is not one vocabulary entry gives 0, the same answer a closed wrapper gives, so 0
  // alone does not tell the two apart.
  EXPECT_EQ(t->TokenID("Schloßstraße und Müller"), 0u);
  std::vector<uint32_t> ids = t->EncodeNoSpecials("person");
  ASSERT_FALSE(ids.empty());
  EXPECT_NE(ids.front(), 1u);  // no [CLS]
}

// Every token of the classification encoding covers its piece of the text:
// specials and padding cover nothing, the rest slice the text in order.
TEST(PiiTokenizer, ClassificationTokensRoundTripToTheText) {
  for (const char* fixture : {"secondary.json", "secondary_ws.json"}) {
    auto t = LoadTokenizer(Fixture(fixture));
    const std::string text = "Frau Zoë Müller-Lüdenscheidt wohnt in Genève, l’avvocato.";
    ClassEncoding e = t->EncodeForClassification(text);
    // These are ASSERTs because the loop below uses one index for all three lists.
    ASSERT_EQ(e.IDs.size(), e.Tokens.size()) << fixture;
    ASSERT_EQ(e.IDs.size(), e.AttentionMask.size()) << fixture;
    EXPECT_TRUE(e.Tokens.front().Special);
    int64_t last = 0;
    for (size_t i = 0; i < e.Tokens.size(); ++i) {
      const ClassToken& tok = e.Tokens[i];
      EXPECT_EQ(tok.ID, e.IDs[i]);
      // Specials sit at 0..0, also after the text, so they must leave the loop before the order
      // check: a closing special would otherwise fail against the last start.
      if (tok.Special) {
        EXPECT_EQ(tok.Start, 0);
        EXPECT_EQ(tok.End, 0);
        continue;
      }
      EXPECT_EQ(e.AttentionMask[i], 1);
      // Only starts are compared, so tokens may share one. Offsets count bytes, as the limit is
      // text.size() and the text has multi-byte letters.
      EXPECT_LE(last, tok.Start) << fixture << " token " << i;
      EXPECT_LT(tok.Start, tok.End);
      EXPECT_LE(tok.End, static_cast<int64_t>(text.size()));
      last = tok.Start;
    }
  }
}

TEST(PiiTokenizer, PaddingIsMaskedAndSpecial) {
  auto t = LoadTokenizer(Fixture("secondary_ws.json"));  // pads to a multiple of 8
  ClassEncoding e = t->EncodeForClassification("ab");
  ASSERT_EQ(e.IDs.size() % 8, 0u);
  EXPECT_EQ(e.AttentionMask.back(), 0);
  EXPECT_TRUE(e.Tokens.back().Special);
}

TEST(PiiTokenizer, EncodingFailureIsAnError) {
  // This vocabulary can encode "ab" as two ids but has nothing for "z", which is what makes the
  // calls below fail.
  lexwire::testing::TempFile f("wrapper-nounk.json", lexwire::testing::kNoUnkJson);
  auto t = LoadTokenizer(f.path.string());
  EXPECT_EQ(t->EncodeNoSpecials("ab").size(), 2u);
  // The unary plus turns each lambda into a plain function pointer; without it the two would have
  // different types and could not share one braced list.
  for (auto call : {+[](const Tokenizer& x) { x.EncodeNoSpecials("abz"); },
                    +[](const Tokenizer& x) { x.EncodeForClassification("abz"); }}) {
    try {
      call(*t);
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the second call is still tried.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "failed to encode input");
    }
  }
}

TEST(ConcurrencyTokenizer, EncodingsRunTogetherAndCloseWaitsForThem) {
  auto t = LoadTokenizer(Fixture("span.json"));
  // Taken before any thread starts and before Close, as later calls may come back empty.
  const std::vector<uint32_t> expected = t->EncodeNoSpecials("Le café de Zoë à l’hôpital");
  std::atomic<int> full{0}, empty{0}, wrong{0};
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        std::vector<uint32_t> ids = t->EncodeNoSpecials("Le café de Zoë à l’hôpital");
        if (ids.empty())
          ++empty;
        else if (ids == expected)
          ++full;
        else
          ++wrong;
      }
    });
  }
  // The pause makes it likely that Close lands amid the calls, but the checks hold for any timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  t->Close();
  // The threads use the wrapper and counters by reference, so they must end before the counters
  // are read.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  // 4 threads with 300 calls each make 1200, and each call gives either the full encoding or
  // nothing, never a part.
  EXPECT_EQ(full.load() + empty.load(), 1200);
  EXPECT_TRUE(t->EncodeNoSpecials("x").empty());
}

}  // namespace
}  // namespace ordavix::pii
