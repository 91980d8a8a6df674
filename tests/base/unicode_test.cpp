#include "internal/base/unicode.h"

#include <gtest/gtest.h>

namespace ordavix::unicode {
namespace {

TEST(Unicode, DecodesValidAndInvalidBytes) {
  std::string s = "a\xC3\xA4\xFF\xE2\x82";  // a, ä, invalid, truncated sequence
  Decoded a = DecodeAt(s, 0);
  EXPECT_EQ(a.cp, U'a');
  Decoded ae = DecodeAt(s, 1);
  EXPECT_EQ(ae.cp, U'ä');
  EXPECT_EQ(ae.len, 2u);
  Decoded bad = DecodeAt(s, 3);
  EXPECT_FALSE(bad.valid);
  EXPECT_EQ(bad.cp, kReplacement);
  EXPECT_EQ(bad.len, 1u);
  Decoded cut = DecodeAt(s, 4);
  EXPECT_FALSE(cut.valid);
  EXPECT_EQ(cut.len, 1u);
}

TEST(Unicode, DecodesBackwards) {
  std::string s = "x\xE2\x82\xAC";  // x €
  Decoded euro = DecodeBefore(s, s.size());
  EXPECT_EQ(euro.cp, U'€');
  EXPECT_EQ(euro.len, 3u);
  std::string bad = "x\x82";
  EXPECT_FALSE(DecodeBefore(bad, bad.size()).valid);
  EXPECT_EQ(DecodeBefore(bad, bad.size()).len, 1u);
}

// ASCII is answered inline, the rest by utf8proc: both must agree with the
// UTF-8 rules at every length, forwards and backwards.
TEST(Unicode, DecodesEveryLengthTheSameBothWays) {
  const struct {
    std::string bytes;
    char32_t cp;
    std::size_t len;
    bool valid;
  } cases[] = {
      {"a", U'a', 1, true},
      {"\x7F", 0x7F, 1, true},
      {"\xC3\xA4", U'ä', 2, true},
      {"\xE2\x82\xAC", U'€', 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xC0\xAF", kReplacement, 1, false},          // overlong
      {"\xED\xA0\x80", kReplacement, 1, false},      // a surrogate
      {"\xF4\x90\x80\x80", kReplacement, 1, false},  // past U+10FFFF
      {"\x80", kReplacement, 1, false},              // a lone continuation byte
  };
  for (const auto& c : cases) {
    const Decoded d = DecodeAt(c.bytes, 0);
    EXPECT_EQ(d.cp, c.cp) << c.bytes;
    EXPECT_EQ(d.len, c.len) << c.bytes;
    EXPECT_EQ(d.valid, c.valid) << c.bytes;
    const std::string after = "x" + c.bytes;
    const Decoded back = DecodeBefore(after, after.size());
    EXPECT_EQ(back.valid, c.valid) << c.bytes;
    if (c.valid) EXPECT_EQ(back.cp, c.cp) << c.bytes;
    EXPECT_EQ(back.len, c.len) << c.bytes;
  }
  // An ASCII byte after a lead byte is a character of its own.
  EXPECT_EQ(DecodeBefore("\xC3"
                         "a",
                         2)
                .cp,
            U'a');
  EXPECT_EQ(DecodeAt("\xC3"
                     "a",
                     0)
                .len,
            1u);
}

TEST(Unicode, Categories) {
  EXPECT_TRUE(IsUpper(U'Ä'));
  EXPECT_TRUE(IsLower(U'ß'));
  EXPECT_TRUE(IsLetter(U'中'));
  EXPECT_TRUE(IsDecimalDigit(U'٣'));  // Arabic-Indic three
  EXPECT_FALSE(IsDecimalDigit(U'Ⅻ'));
  EXPECT_TRUE(IsNumber(U'Ⅻ'));
  EXPECT_FALSE(IsLetter(U'\''));
}

TEST(Unicode, WhiteSpaceProperty) {
  for (char32_t cp : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', char32_t(0x85), char32_t(0xA0),
                      char32_t(0x1680), char32_t(0x2000), char32_t(0x200A), char32_t(0x2028),
                      char32_t(0x2029), char32_t(0x202F), char32_t(0x205F), char32_t(0x3000)}) {
    EXPECT_TRUE(IsWhiteSpace(cp)) << std::hex << static_cast<uint32_t>(cp);
  }
  for (char32_t cp : {char32_t(0x200B), char32_t(0xFEFF), U'a', U'_'}) {
    EXPECT_FALSE(IsWhiteSpace(cp)) << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(Unicode, SimpleCaseMappings) {
  EXPECT_EQ(SimpleLower(U'Ä'), U'ä');
  EXPECT_EQ(SimpleUpper(U'ß'), U'ß');              // no one-to-one upper form
  EXPECT_EQ(SimpleLower(char32_t(0x212A)), U'k');  // Kelvin sign
  EXPECT_EQ(LowerSimple("ÉCOLE \xFF"), "école \xFF");
  EXPECT_EQ(UpperSimple("straße"), "STRAßE");
}

TEST(Unicode, TrimsWhiteSpaceOnly) {
  EXPECT_EQ(TrimWhiteSpace("\xC2\xA0 Müller\t\n"), "Müller");
  EXPECT_EQ(TrimWhiteSpace("\xE2\x80\x8BX"), "\xE2\x80\x8BX");  // zero-width space stays
  EXPECT_EQ(TrimWhiteSpace("   "), "");
}

TEST(Unicode, GraphemeClusters) {
  std::string s = "e\xCC\x81x";  // e + combining acute, x
  EXPECT_EQ(NextGraphemeBoundary(s, 0), 3u);
  EXPECT_EQ(NextGraphemeBoundary(s, 3), 4u);
  std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // regional indicators D E
  EXPECT_EQ(NextGraphemeBoundary(flag, 0), 8u);
}

TEST(Unicode, Utf8Validation) {
  EXPECT_TRUE(IsValidUtf8("Grüße"));
  EXPECT_FALSE(IsValidUtf8("a\xC0\xAF"));     // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_EQ(ToValidUtf8("a\xFF"
                        "b"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace ordavix::unicode
