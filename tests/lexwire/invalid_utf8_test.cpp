// Text with bytes that are not UTF-8 is tokenized as if each such byte were
// U+FFFD, while offsets stay in the caller's bytes.
#include <gtest/gtest.h>

#include <random>

#include "internal/base/unicode.h"
#include "lexwire-src/tokenizer/tokenizer.h"
#include "tests/lexwire/test_files.h"

namespace ordavix::lexwire {
namespace {

// The caller byte offset of each byte offset of the replaced text.
std::vector<size_t> ReplacedToCaller(const std::string& caller) {
  // For "a\xFF" the replaced text has four bytes and the map is 0, 1, 1, 1, 2.
  std::vector<size_t> map;
  for (size_t i = 0; i < caller.size();) {
    unicode::Decoded d = unicode::DecodeAt(caller, i);
    // U+FFFD takes three bytes in UTF-8, so an invalid position fills three entries that all point
    // at the same caller byte.
    size_t width = d.valid ? d.len : 3;
    for (size_t k = 0; k < width; ++k) map.push_back(i);
    i += d.len;
  }
  // End offsets are exclusive and may equal the length of the text, so the map needs one entry
  // past the last byte.
  map.push_back(caller.size());
  return map;
}

TEST(LexwireInvalidUtf8, SameTokensAsReplacedTextWithOffsetsInCallerBytes) {
  // The fixed seed gives the same 300 strings per fixture on every run, so a reported case number
  // can be reproduced.
  std::mt19937 rng(7);
  // The pieces mix valid text with stray lead and continuation bytes, cut sequences, an encoded
  // surrogate and an overlong form. Neighbours can also combine: "\xC3" followed by "\xA9" is a
  // valid character.
  const std::string pieces[] = {"a",        "Müller ",      " ",      "\xC3",  "\xA9",         "\xFF",
                                "\xE2\x82", "\xF0\x9F\x98", "<mask>", "[CLS]", "\xED\xA0\x80", "caf\xE9 ",
                                "\t",       "x\xC0\xAF"};
  for (const char* fixture : {"span.json", "secondary.json", "secondary_ws.json"}) {
    Tokenizer t = Tokenizer::FromFile(testing::Fixture(fixture));
    for (int n = 0; n < 300; ++n) {
      std::string bad;
      for (int k = 0, len = 1 + static_cast<int>(rng() % 12); k < len; ++k)
        bad += pieces[rng() % std::size(pieces)];
      std::string good = unicode::ToValidUtf8(bad);
      Encoding b = t.EncodeWithOptionsErr(bad, true, {WithReturnOffsets()});
      Encoding g = t.EncodeWithOptionsErr(good, true, {WithReturnOffsets()});
      ASSERT_EQ(b.IDs, g.IDs) << fixture << " " << n;
      std::vector<size_t> map = ReplacedToCaller(bad);
      // Guards the lookups below and shows that the map and ToValidUtf8 agree on how many
      // replacements were made.
      ASSERT_EQ(map.size(), good.size() + 1);
      for (size_t i = 0; i < b.Offsets.size(); ++i) {
        const Offset& gb = g.Offsets[i];
        if (gb.Start == 0 && gb.End == 0) {
          EXPECT_EQ(b.Offsets[i], (Offset{0, 0}));
          continue;
        }
        // With "a\xFF", a token at 1 to 4 of the replaced text must be reported at 1 to 2 of the
        // caller's text.
        EXPECT_EQ(b.Offsets[i].Start, map[gb.Start]) << fixture << " case " << n << " token " << i;
        EXPECT_EQ(b.Offsets[i].End, map[gb.End]) << fixture << " case " << n << " token " << i;
      }
    }
  }
}

}  // namespace
}  // namespace ordavix::lexwire
