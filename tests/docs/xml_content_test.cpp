#include "internal/docs/xml_content.h"

#include <gtest/gtest.h>

#include "internal/docs/xml_escape.h"

namespace ordavix::docs {
namespace {

TEST(XmlContent, DecodesReferencesLineEndsAndKeepsTheUndecodable) {
  struct Case {
    std::string raw, decoded;
  } cases[] = {
      {"plain", "plain"},
      {" A &amp; B", " A & B"},
      {"&lt;&gt;&apos;&quot;", "<>'\""},
      {"caf&#233;", "caf\xC3\xA9"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"a\r\nb\rc", "a\nb\nc"},
      {"cr&#13;kept", "cr\rkept"},
      {"&nbsp;x", "&nbsp;x"},        // unknown entity stays
      {"a & b", "a & b"},            // lone "&" without ";"
      {"&#xD800;", "\xEF\xBF\xBD"},  // surrogate: U+FFFD
      {"&#1114112;", "&#1114112;"},  // past U+10FFFF
      {"&#x;&#;", "&#x;&#;"},
      {"&#-5;", "&#-5;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeXMLText(c.raw), c.decoded) << c.raw;
    EXPECT_EQ(decodedXMLTextLength(c.raw), static_cast<int64_t>(c.decoded.size())) << c.raw;
    std::vector<int64_t> table = decodedToRawOffsets(c.raw);
    ASSERT_EQ(table.size(), c.decoded.size() + 1) << c.raw;
    EXPECT_EQ(table.back(), static_cast<int64_t>(c.raw.size()));
  }
}

TEST(XmlContent, OffsetTableMapsEveryDecodedByteToWhereItsRawSequenceBegins) {
  EXPECT_EQ(decodedToRawOffsets(" A &amp; B"), (std::vector<int64_t>{0, 1, 2, 3, 8, 9, 10}));
  EXPECT_EQ(decodedToRawOffsets("a\r\nb"), (std::vector<int64_t>{0, 1, 3, 4}));
  // both bytes of the decoded e-acute map to the "&"
  EXPECT_EQ(decodedToRawOffsets("&#233;x"), (std::vector<int64_t>{0, 0, 6, 7}));
  // an undecodable sequence maps byte by byte
  EXPECT_EQ(decodedToRawOffsets("&no;"), (std::vector<int64_t>{0, 1, 2, 3, 4}));
}

TEST(XmlContent, EscapesOnlyAmpersandAndAngleBrackets) {
  EXPECT_EQ(escapeXMLText("a<b>&\"'"), "a&lt;b&gt;&amp;\"'");
  EXPECT_EQ(escapeXMLText("plain"), "plain");
  EXPECT_EQ(escapeXMLText("tab\tlf\ncr\r"), "tab\tlf\ncr\r");
}

TEST(XmlContent, EscapingMakesAReplacementFitForXml) {
  // A replacement typed or pasted by a user may hold a vertical tab (a line
  // break copied from a word processor) or broken UTF-8: written as they
  // are, the part would no longer be XML and the document would not open.
  EXPECT_EQ(escapeXMLText("line\x0B"
                          "break\x01"),
            "linebreak");
  EXPECT_EQ(escapeXMLText("M\xFCller & Co"), "M\xEF\xBF\xBDller &amp; Co");
  EXPECT_EQ(escapeXMLText("\x0C<x>"), "&lt;x&gt;");
}

}  // namespace
}  // namespace ordavix::docs
