// The lexwire C interface: ownership, flags, error texts and byte offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "lexwire-src/lexwire/lexwire.h"
#include "tests/lexwire/test_files.h"

namespace ordavix::lexwire {
namespace {

using testing::Fixture;

// Owns one tokenizer for the length of a test. A failed load leaves t null, which the release
// function accepts. It must not be copied, as both copies would release the same pointer.
struct Handle {
  lexwire_tokenizer* t;
  explicit Handle(const std::string& path) : t(lexwire_from_file(path.c_str(), nullptr)) {}
  ~Handle() { lexwire_free_tokenizer(t); }
};

// Takes over the error text: the copy is made before the release, and null becomes an empty
// string. The caller's pointer is stale afterwards, which is why tests set it to null before
// reusing it.
std::string TakeError(char* err) {
  std::string s = err ? err : "";
  lexwire_free_string(err);
  return s;
}

TEST(LexwireLoad, ReportsEachFailureWithItsText) {
  char* err = nullptr;
  EXPECT_EQ(lexwire_from_file(nullptr, &err), nullptr);
  EXPECT_EQ(TakeError(err), "Config path is null");

  err = nullptr;
  EXPECT_EQ(lexwire_from_file("/no/such/tokenizer.json", &err), nullptr);
  // Only the start is compared, since the reason after the colon comes from further down.
  EXPECT_EQ(TakeError(err).rfind("Failed to load tokenizer from file '/no/such/tokenizer.json': ", 0), 0u);

  err = nullptr;
  // The byte FF cannot occur in UTF-8, so the path is refused as text before any file is looked
  // for.
  EXPECT_EQ(lexwire_from_file("bad\xff.json", &err), nullptr);
  EXPECT_EQ(TakeError(err).rfind("Invalid UTF-8 in config path: ", 0), 0u);

  EXPECT_EQ(lexwire_from_file("/no/such/file", nullptr), nullptr);  // no error cell: nothing written
}

TEST(LexwireLoad, RefusesModelsOtherThanUnigram) {
  const std::string bpe = R"({"version":"1.0","model":{"type":"BPE","vocab":{"a":0},"merges":[]}})";
  char* err = nullptr;
  EXPECT_EQ(lexwire_from_bytes(bpe.data(), static_cast<uint32_t>(bpe.size()), nullptr, &err), nullptr);
  std::string msg = TakeError(err);
  EXPECT_NE(msg.find("unsupported model type 'BPE': only Unigram models are supported"), std::string::npos)
      << msg;

  err = nullptr;
  EXPECT_EQ(lexwire_from_bytes(nullptr, 0, nullptr, &err), nullptr);
  EXPECT_EQ(TakeError(err), "Bytes pointer is null");

  err = nullptr;
  // The array and the object are never closed, so this fails in the JSON parser and not in the
  // check of the model type.
  const std::string broken = "{\"model\": [";
  EXPECT_EQ(lexwire_from_bytes(broken.data(), static_cast<uint32_t>(broken.size()), nullptr, &err), nullptr);
  EXPECT_EQ(TakeError(err).rfind("Failed to create tokenizer from bytes: ", 0), 0u);
}

TEST(LexwireLoad, RefusesUnknownStepsAndBadPatterns) {
  struct Case {
    const char* normalizer;
    const char* expected;
  } cases[] = {
      {R"({"type":"Replace","pattern":{"Regex":"("},"content":""})", "invalid pattern '('"},
      {R"({"type":"BertNormalizer"})", "unsupported normalizer type 'BertNormalizer'"},
      {R"({"type":"Precompiled","precompiled_charsmap":"AAAA"})", "precompiled_charsmap"},
      {R"({"normalizers":[]})", "normalizer without a \"type\""},
  };
  for (const Case& c : cases) {
    // The rest of the definition is a valid one-piece model, so the expected text can only come
    // from the normalizer step.
    std::string def = std::string(R"({"version":"1.0","normalizer":)") + c.normalizer +
                      R"(,"model":{"type":"Unigram","unk_id":0,"vocab":[["<unk>",0.0]]}})";
    char* err = nullptr;
    EXPECT_EQ(lexwire_from_bytes(def.data(), static_cast<uint32_t>(def.size()), nullptr, &err), nullptr);
    std::string msg = TakeError(err);
    EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
  }
}

TEST(LexwireLoad, IdsThatAreNoIntegersInRangeAreRefused) {
  const std::string model = R"("model":{"type":"Unigram","unk_id":0,"vocab":[["a",0.0],["b",0.0]]})";
  const std::string cls = R"("cls":["a",0],"sep":["b",1])";
  struct Case {
    std::string def;
    const char* expected;
  } cases[] = {
      {R"({"model":{"type":"Unigram","unk_id":1e+30,"vocab":[["a",0.0]]}})",
       "Unigram: \"unk_id\" must be an integer"},
      {R"({"model":{"type":"Unigram","unk_id":-1,"vocab":[["a",0.0]]}})", "not -1"},
      {R"({"model":{"type":"Unigram","unk_id":0.0,"vocab":[["a",0.0]]}})", "not 0.0"},
      {R"({"model":{"type":"Unigram","unk_id":4294967296,"vocab":[["a",0.0]]}})", "from 0 to 4294967295"},
      {R"({"model":{"type":"Unigram","unk_id":"0","vocab":[["a",0.0]]}})", "not \"0\""},
      {"{" + model + R"(,"padding":{"pad_id":1e+30}})", "padding \"pad_id\" must be an integer"},
      {"{" + model + R"(,"padding":{"pad_type_id":-3}})", "padding \"pad_type_id\""},
      {"{" + model + R"(,"padding":{"strategy":{"Fixed":2.5}}})", "padding \"Fixed\""},
      {"{" + model + R"(,"truncation":{"max_length":1e+30}})",
       "truncation \"max_length\" must be an integer"},
      {"{" + model + R"(,"truncation":{"max_length":-1}})", "truncation \"max_length\""},
      {"{" + model + R"(,"post_processor":{"type":"BertProcessing","cls":["a",1e+30],"sep":["b",1]}})",
       "BertProcessing cls id must be an integer"},
      {"{" + model + R"(,"post_processor":{"type":"RobertaProcessing","cls":["a",0],"sep":["b",-2]}})",
       "RobertaProcessing sep id"},
      {"{" + model +
           R"(,"post_processor":{"type":"TemplateProcessing","single":[{"SpecialToken":{"id":"a","type_id":0}}],)"
           R"("special_tokens":{"a":{"id":"a","ids":[1.5],"tokens":["a"]}}}})",
       "special token 'a' id must be an integer"},
      {"{" + model +
           R"(,"post_processor":{"type":"TemplateProcessing","single":[{"Sequence":{"id":"A","type_id":1e+30}}],)"
           R"("special_tokens":{}}})",
       "TemplateProcessing sequence \"type_id\""},
  };
  for (const Case& c : cases) {
    char* err = nullptr;
    // The definition is streamed on failure to show which case broke, as several expected texts
    // look alike.
    EXPECT_EQ(lexwire_from_bytes(c.def.data(), static_cast<uint32_t>(c.def.size()), nullptr, &err), nullptr)
        << c.def;
    std::string msg = TakeError(err);
    EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
  }
  // Integers in range load as before.
  const std::string good = "{" + model + R"(,"padding":{"pad_id":1},"truncation":{"max_length":8},)" +
                           R"("post_processor":{"type":"BertProcessing",)" + cls + "}}";
  char* err = nullptr;
  // Uses the same model and the same kinds of section with proper integers, which shows that the
  // refusals above come from the numbers and not from the sections.
  lexwire_tokenizer* t = lexwire_from_bytes(good.data(), static_cast<uint32_t>(good.size()), nullptr, &err);
  EXPECT_NE(t, nullptr) << TakeError(err);
  lexwire_free_tokenizer(t);
}

TEST(LexwireLoad, TruncationDirectionMustBeZeroOrOne) {
  std::string def = testing::kNoUnkJson;
  char* err = nullptr;
  // The definition itself is valid and so is the length 4; direction 2 alone causes the refusal.
  EXPECT_EQ(lexwire_from_bytes_with_truncation(def.data(), static_cast<uint32_t>(def.size()), 4, 2, &err),
            nullptr);
  EXPECT_EQ(TakeError(err), "Invalid truncation direction: 2");

  // Length 2 with direction 1 cuts from the front: of the three tokens the first is dropped,
  // leaving ids 4 and 3.
  lexwire_tokenizer* t =
      lexwire_from_bytes_with_truncation(def.data(), static_cast<uint32_t>(def.size()), 2, 1, &err);
  ASSERT_NE(t, nullptr);
  lexwire_encode_options o{};
  lexwire_buffer b = lexwire_encode(t, "abc", &o);  // ▁ ab c, the last two kept
  ASSERT_EQ(b.len, 2u);
  EXPECT_EQ(b.ids[0], 4u);
  EXPECT_EQ(b.ids[1], 3u);
  lexwire_free_buffer(b);
  lexwire_free_tokenizer(t);
}

TEST(LexwireEncode, FillsOnlyTheRequestedFields) {
  Handle h(Fixture("span.json"));
  ASSERT_NE(h.t, nullptr);
  lexwire_encode_options o{};
  // The options start with every flag false, so offsets are the one optional field asked for.
  o.return_offsets = true;
  lexwire_buffer b = lexwire_encode(h.t, "Hallo Welt", &o);
  ASSERT_GT(b.len, 0u);
  // The ids have no flag and are filled in any successful encode.
  EXPECT_NE(b.ids, nullptr);
  EXPECT_NE(b.offsets, nullptr);
  EXPECT_EQ(b.tokens, nullptr);
  EXPECT_EQ(b.type_ids, nullptr);
  EXPECT_EQ(b.special_tokens_mask, nullptr);
  EXPECT_EQ(b.attention_mask, nullptr);
  lexwire_free_buffer(b);

  lexwire_encode_options all{true, true, true, true, true, true};
  b = lexwire_encode(h.t, "Hallo Welt", &all);
  ASSERT_GE(b.len, 3u);
  EXPECT_EQ(std::string(b.tokens[0]), "[CLS]");
  // The mask marks tokens added around the text with 1 and tokens of the text with 0, so index 0
  // and index 1 differ.
  EXPECT_EQ(b.special_tokens_mask[0], 1u);
  EXPECT_EQ(b.special_tokens_mask[1], 0u);
  EXPECT_EQ(b.attention_mask[1], 1u);
  lexwire_free_buffer(b);
}

TEST(LexwireEncode, EmptyResultIsSuccessWithIdsButNothingToRelease) {
  Handle h(Fixture("span.json"));
  lexwire_encode_options o{};
  for (const char* text : {"", "   ", "\t\n"}) {
    lexwire_buffer b = lexwire_encode(h.t, text, &o);
    EXPECT_EQ(b.len, 0u) << text;
    // Null ids are the sign of failure, so a success with no tokens must give a non-null pointer.
    // Callers can then tell the two apart although both have length 0.
    EXPECT_NE(b.ids, nullptr) << text;
    lexwire_free_buffer(b);
  }
}

TEST(LexwireEncode, NullArgumentsAndFailuresGiveAllZeroBuffer) {
  Handle h(Fixture("span.json"));
  lexwire_encode_options o{};
  // One call for each missing argument: tokenizer, text and options. These buffers hold nothing,
  // so they are not released.
  for (lexwire_buffer b : {lexwire_encode(nullptr, "x", &o), lexwire_encode(h.t, nullptr, &o),
                           lexwire_encode_len(h.t, "x", 1, nullptr)}) {
    EXPECT_EQ(b.ids, nullptr);
    EXPECT_EQ(b.len, 0u);
  }
  std::string def = testing::kNoUnkJson;
  lexwire_tokenizer* t = lexwire_from_bytes(def.data(), static_cast<uint32_t>(def.size()), nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  lexwire_buffer ok = lexwire_encode(t, "ab c", &o);
  EXPECT_EQ(ok.len, 4u);  // ▁ab ▁ c
  lexwire_free_buffer(ok);
  // The tokenizer remains usable after a failure, and the failed encode reports it through the
  // buffer alone, as there is no error cell in this call.
  lexwire_buffer failed = lexwire_encode(t, "abz", &o);  // 'z' is unknown and there is no unknown token
  EXPECT_EQ(failed.ids, nullptr);
  EXPECT_EQ(failed.len, 0u);
  lexwire_free_tokenizer(t);
}

TEST(LexwireEncode, NulByteIsPartOfTheTextWithLength) {
  Handle h(Fixture("span.json"));
  lexwire_encode_options o{};
  o.return_offsets = true;
  const char text[] = "ab\0cd";
  // Without a length the text ends at the first NUL, so only "ab" is encoded; the call below
  // passes 5 and covers all bytes.
  lexwire_buffer cut = lexwire_encode(h.t, text, &o);
  lexwire_buffer whole = lexwire_encode_len(h.t, text, 5, &o);
  ASSERT_GT(cut.len, 0u);
  ASSERT_GT(whole.len, cut.len);
  // Offsets come in pairs, start at 2 * i and end at 2 * i + 1, so index 2 * len - 1 is the end of
  // the last token.
  EXPECT_EQ(whole.offsets[2 * whole.len - 1], 5u);  // the last token ends after "cd"
  EXPECT_EQ(cut.offsets[2 * cut.len - 1], 2u);
  lexwire_free_buffer(cut);
  lexwire_free_buffer(whole);
}

TEST(LexwireEncode, TokenTextWithNulComesBackWithReplacementCharacter) {
  Handle h(Fixture("span.json"));
  lexwire_encode_options o{};
  o.return_tokens = true;
  // The nmt_nfkc map drops NUL, so use a definition without normalizer.
  std::string def =
      R"({"version":"1.0","normalizer":null,"pre_tokenizer":null,"model":{"type":"Unigram","unk_id":0,
    "vocab":[["<unk>",0.0],["a",-1.0]]}})";
  lexwire_tokenizer* t = lexwire_from_bytes(def.data(), static_cast<uint32_t>(def.size()), nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  const char text[] = "a\0a";
  lexwire_buffer b = lexwire_encode_len(t, text, 3, &o);
  // The bytes are 'a', NUL, 'a', and each becomes its own token.
  ASSERT_EQ(b.len, 3u);
  // A C string would end at the NUL and look empty, so the token text carries U+FFFD, three bytes
  // in UTF-8, in its place.
  EXPECT_STREQ(b.tokens[1], "\xEF\xBF\xBD");
  lexwire_free_buffer(b);
  lexwire_free_tokenizer(t);
}

// Invalid bytes are tokenized as U+FFFD, but offsets count the caller's bytes.
TEST(LexwireEncode, OffsetsOfInvalidUtf8AreInTheCallersBytes) {
  Handle h(Fixture("span.json"));
  lexwire_encode_options o{};
  o.return_offsets = true;
  // The literal is split because the 'e' after \xdf would otherwise be read as a further hex
  // digit.
  const std::string bad =
      "Stra\xdf"
      "e M\xfcller";  // Latin-1 bytes
  const std::string good =
      "Stra\xef\xbf\xbd"
      "e M\xef\xbf\xbdller";
  lexwire_buffer b = lexwire_encode_len(h.t, bad.data(), bad.size(), &o);
  lexwire_buffer g = lexwire_encode_len(h.t, good.data(), good.size(), &o);
  // Both texts must give the same tokens, since each invalid byte is replaced by the character
  // that the second text already contains.
  ASSERT_EQ(b.len, g.len);
  for (size_t i = 0; i < b.len; ++i) EXPECT_EQ(b.ids[i], g.ids[i]);
  // The caller's text has 13 bytes and the replaced one 17, as each single byte grows to three.
  // The last offset must be 13, or a caller slicing its own text would run past the end.
  EXPECT_EQ(b.offsets[2 * b.len - 1], bad.size());
  for (size_t i = 0; i < 2 * b.len; ++i) EXPECT_LE(b.offsets[i], bad.size());
  lexwire_free_buffer(b);
  lexwire_free_buffer(g);
}

TEST(LexwireDecode, TextNullsAndNulBytes) {
  Handle h(Fixture("span.json"));
  lexwire_encode_options o{};
  lexwire_buffer b = lexwire_encode(h.t, "Hallo Welt", &o);
  char* s = lexwire_decode(h.t, b.ids, static_cast<uint32_t>(b.len), false);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "Hallo Welt");
  lexwire_free_string(s);
  lexwire_free_buffer(b);
  uint32_t id = 1;
  // A missing tokenizer or a missing id array gives null instead of a string, so there is nothing
  // to release.
  EXPECT_EQ(lexwire_decode(nullptr, &id, 1, false), nullptr);
  EXPECT_EQ(lexwire_decode(h.t, nullptr, 1, false), nullptr);

  std::string def =
      R"({"version":"1.0","model":{"type":"Unigram","unk_id":0,"vocab":[["<unk>",0.0],["a\u0000",-1.0]]}})";
  lexwire_tokenizer* t = lexwire_from_bytes(def.data(), static_cast<uint32_t>(def.size()), nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  id = 1;
  // The piece of id 1 contains a NUL, which a C string cannot carry. Decoding reports failure with
  // null rather than returning a shortened text.
  EXPECT_EQ(lexwire_decode(t, &id, 1, false), nullptr);
  lexwire_free_tokenizer(t);
}

TEST(LexwireMisc, VocabSizeVersionAndNullReleases) {
  Handle h(Fixture("span.json"));
  EXPECT_EQ(lexwire_vocab_size(nullptr), 0u);
  EXPECT_EQ(lexwire_vocab_size(h.t), 3000u + 4u);  // pieces plus [MASK], [FLERT], <<ENT>>, <<SEP>>
  EXPECT_STREQ(lexwire_version(), "1.26.0");
  // Each release function must accept null or an all-zero buffer, because callers release results
  // without looking whether the call succeeded.
  lexwire_free_string(nullptr);
  lexwire_free_tokenizer(nullptr);
  lexwire_free_buffer(lexwire_buffer{});
}

// Run under ASan or valgrind: repeated encode/free must not leak.
TEST(LexwireMisc, RepeatedEncodeAndFreeReleaseEverything) {
  for (int round = 0; round < 3; ++round) {
    // A new tokenizer for each round, so loading and releasing the tokenizer is repeated as well
    // as encoding.
    Handle h(Fixture("secondary_ws.json"));
    lexwire_encode_options all{true, true, true, true, true, true};
    for (int i = 0; i < 200; ++i) {
      lexwire_buffer b = lexwire_encode(h.t, "Le café de Zoë <mask> à l’hôpital 😀", &all);
      ASSERT_GT(b.len, 0u);
      lexwire_free_buffer(b);
      const uint32_t ids[] = {0, 5, 6, 2};
      // The decoded string belongs to the caller and is released at once; null would be accepted
      // too.
      lexwire_free_string(lexwire_decode(h.t, ids, 4, true));
    }
    char* err = nullptr;
    // Failed loads are part of the loop, since the error text is also memory that the caller must
    // release.
    EXPECT_EQ(lexwire_from_file("/no/such", &err), nullptr);
    lexwire_free_string(err);
  }
}

}  // namespace
}  // namespace ordavix::lexwire

namespace ordavix::lexwire {
namespace {

// Damaged definitions (cut short, or with bytes changed) load with an error
// or encode without crashing; nothing throws across the interface.
TEST(LexwireLoad, DamagedDefinitionsFailCleanly) {
  std::ifstream in(testing::Fixture("secondary_ws.json"), std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fixed seed gives the same damage in each run, so a failing round can be repeated.
  uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // The multiplication wraps at 64 bits by the rules of unsigned arithmetic. The upper 31 bits
    // are used, because the low bits of such a generator repeat after short periods.
    return static_cast<size_t>(seed >> 33);
  };
  lexwire_encode_options all{true, true, true, true, true, true};
  for (int round = 0; round < 60; ++round) {
    std::string bad = good;
    if (round % 2 == 0) {
      // Even rounds keep between 0 and size - 1 bytes, so at least one byte is always missing.
      bad.resize(next() % good.size());
    } else {
      // Odd rounds overwrite eight positions drawn at random. A position may repeat or receive the
      // byte it already had, so the damage can be smaller than eight bytes.
      for (int k = 0; k < 8; ++k) bad[next() % bad.size()] = static_cast<char>(next() & 0xFF);
    }
    char* err = nullptr;
    lexwire_tokenizer* t = lexwire_from_bytes(bad.data(), static_cast<uint32_t>(bad.size()), nullptr, &err);
    if (!t) {
      // A refused definition must come with an error text; a null result without one would leave
      // the caller with no reason.
      EXPECT_NE(err, nullptr);
      lexwire_free_string(err);
      continue;
    }
    // Changed bytes may still form a definition that loads, so the result is not compared. A
    // failed encode gives an all-zero buffer, which the release below accepts.
    lexwire_buffer b = lexwire_encode(t, "Straße <mask> café 😀 [tag] x", &all);
    lexwire_free_buffer(b);
    lexwire_free_tokenizer(t);
  }
}

}  // namespace
}  // namespace ordavix::lexwire
