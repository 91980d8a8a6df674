// The calling side: copies, options, closed tokenizers and error texts.
#include <gtest/gtest.h>

#include "lexwire-src/tokenizer/tokenizer.h"
#include "tests/lexwire/test_files.h"

namespace ordavix::lexwire {
namespace {

using testing::Fixture;

// Checks how the tokenizer wrapper behaves towards its caller, rather than which ids it picks.
// Most tests load a fixture with FromFile and then compare two families of calls: Encode,
// EncodeWithOptions and Decode give an empty result when they cannot work, while the variants
// ending in Err throw an Error with a fixed text. The remaining tests cover which Encoding fields
// are filled, texts with a NUL byte, and who owns the open tokenizer after a move.
TEST(LexwireTokenizer, FromFileOfMissingFileNamesThePath) {
  try {
    Tokenizer::FromFile("/no/such/tokenizer.json");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message().rfind("Failed to load tokenizer from file '/no/such/tokenizer.json': ", 0), 0u)
        << e.what();
  }
}

TEST(LexwireTokenizer, ClosedTokenizerGivesEmptyResultsAndTheClosedError) {
  Tokenizer t = Tokenizer::FromFile(Fixture("span.json"));
  // A size above zero here shows that the zero further down is caused by Close.
  EXPECT_GT(t.VocabSize(), 0u);
  t.Close();
  t.Close();  // a second close does nothing
  EXPECT_TRUE(t.Encode("Hallo", true).ids.empty());
  EXPECT_TRUE(t.EncodeWithOptions("Hallo", true, {WithReturnOffsets()}).IDs.empty());
  EXPECT_EQ(t.Decode({1, 2}, false), "");
  EXPECT_EQ(t.VocabSize(), 0u);
  // The unary plus turns each captureless lambda into a plain function pointer. Without it the
  // three lambdas have three different types and the braced list has no common element type.
  for (auto call : {+[](const Tokenizer& x) { x.EncodeErr("a", false); },
                    +[](const Tokenizer& x) { x.EncodeWithOptionsErr("a", false); },
                    +[](const Tokenizer& x) { x.DecodeErr({1}, false); }}) {
    try {
      call(t);
      // ADD_FAILURE lets the loop go on to the other calls, where FAIL would return from the test.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "tokenizer is nil or closed");
    }
  }
}

TEST(LexwireTokenizer, OptionsSelectTheCopiedFields) {
  Tokenizer t = Tokenizer::FromFile(Fixture("secondary.json"));
  // Without options only IDs is filled; tokens, offsets and both masks stay empty until their
  // option is passed.
  Encoding bare = t.EncodeWithOptions("Guten Tag", true);
  EXPECT_FALSE(bare.IDs.empty());
  EXPECT_TRUE(bare.Tokens.empty());
  EXPECT_TRUE(bare.Offsets.empty());
  EXPECT_TRUE(bare.AttentionMask.empty());
  EXPECT_TRUE(bare.SpecialTokensMask.empty());

  Encoding full = t.EncodeWithOptions(
      "Guten Tag", true, {WithReturnOffsets(), WithReturnAttentionMask(), WithReturnSpecialTokensMask()});
  EXPECT_EQ(full.IDs, bare.IDs);
  // The vectors run in parallel, one entry per id.
  ASSERT_EQ(full.Offsets.size(), full.IDs.size());
  EXPECT_EQ(full.AttentionMask.size(), full.IDs.size());
  EXPECT_EQ(full.SpecialTokensMask.front(), 1u);
  EXPECT_EQ(full.SpecialTokensMask.back(), 1u);
  // A special token covers no text, so its offset is the empty range at 0.
  EXPECT_EQ(full.Offsets.front(), (Offset{0, 0}));

  IdsAndTokens plain = t.Encode("Guten Tag", false);
  EXPECT_EQ(plain.tokens.size(), plain.ids.size());
  EXPECT_EQ(plain.tokens.front().rfind("\xE2\x96\x81", 0), 0u);  // the word starts with the space marker
}

TEST(LexwireTokenizer, EmptyAndTokenlessTextsAreNoError) {
  Tokenizer t = Tokenizer::FromFile(Fixture("span.json"));
  // The Err variants would throw on a failure, so an empty result from them means the text really
  // has no tokens.
  EXPECT_TRUE(t.EncodeErr("", false).ids.empty());
  EXPECT_TRUE(t.EncodeErr(" \t ", false).ids.empty());
  EXPECT_TRUE(t.EncodeWithOptionsErr("", false).IDs.empty());
  EXPECT_EQ(t.DecodeErr({}, false), "");
}

TEST(LexwireTokenizer, FailedEncodingIsAnErrorInTheErrorVariants) {
  testing::TempFile f("nounk.json", testing::kNoUnkJson);
  Tokenizer t = Tokenizer::FromFile(f.path.string());
  // The best split is the space marker, "ab" and "c", scoring -1.0 - 1.5 - 2.0 = -4.5. Taking "a"
  // and "b" apart gives -7.0, so three ids are expected, not four.
  EXPECT_EQ(t.EncodeErr("abc", false).ids.size(), 3u);
  // The plain variant hides the failure: "z" has no vocabulary entry, and the whole text yields no
  // ids, not just that letter.
  EXPECT_TRUE(t.Encode("abz", false).ids.empty());
  try {
    t.EncodeErr("abz", false);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "failed to encode input");
  }
  EXPECT_THROW(t.EncodeWithOptionsErr("zz", true), Error);
}

TEST(LexwireTokenizer, NulByteDoesNotCutTheText) {
  Tokenizer t = Tokenizer::FromFile(Fixture("span.json"));
  // The explicit length keeps the NUL: 5 + 1 + 4 = 10 bytes. Built from the literal alone, the
  // string would end after "Hallo".
  std::string text("Hallo\0Welt", 10);
  Encoding e = t.EncodeWithOptions(text, false, {WithReturnOffsets()});
  ASSERT_FALSE(e.Offsets.empty());
  EXPECT_EQ(e.Offsets.back().End, 10u);
  // Only the last byte of the last token is checked, so the test does not depend on how the
  // vocabulary splits "Welt".
  EXPECT_EQ(text.substr(e.Offsets.back().Start, e.Offsets.back().End - e.Offsets.back().Start).back(), 't');
}

TEST(LexwireTokenizer, MovedFromTokenizerIsClosed) {
  Tokenizer a = Tokenizer::FromFile(Fixture("span.json"));
  Tokenizer b = std::move(a);
  EXPECT_FALSE(a.IsOpen());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_TRUE(b.IsOpen());
  EXPECT_FALSE(b.Encode("x", false).ids.empty());
}

}  // namespace
}  // namespace ordavix::lexwire
