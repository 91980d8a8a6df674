/*
 * Checks how text is located inside WordprocessingML: each range gives the raw bytes of one text
 * element and the offset at which its decoded form starts in the logical text of the part. The
 * tests build small parts as strings, then compare the logical text and cut the ranges back out of
 * the part. Malformed markup must raise an error that names a byte offset, counted from 0.
 */
#include "internal/docs/text_runs.h"

#include <gtest/gtest.h>

#include "internal/base/error.h"
#include "internal/docs/xml_content.h"

namespace ordavix::docs {
namespace {

std::string body(const std::string& inner) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
         inner + "</w:body></w:document>";
}

// The end offset is exclusive, and the result is still escaped XML, not decoded text.
std::string contentOf(std::string_view part, const textRange& r) {
  return std::string(part.substr(r.byteStart, r.byteEnd - r.byteStart));
}

TEST(TextRuns, PreservedSpaceContentCountsItsDecodedLength) {
  std::string part = body(R"(<w:p><w:r><w:t xml:space="preserve"> A &amp; B</w:t></w:r></w:p>)");
  std::string logical;
  auto ranges = findTextRanges(part, &logical);
  ASSERT_EQ(ranges.size(), 1u);
  // Ten raw bytes, as "&amp;" takes five; decoded, the same content is six bytes long.
  EXPECT_EQ(contentOf(part, ranges[0]).size(), 10u);
  EXPECT_EQ(ranges[0].textStart, 0);
  EXPECT_EQ(logical, " A & B\n");
}

TEST(TextRuns, TwoParagraphsGiveTheExtractedOffsets) {
  std::string part = body("<w:p><w:r><w:t>Hello</w:t></w:r></w:p><w:p><w:r><w:t>World</w:t></w:r></w:p>");
  std::string logical;
  auto ranges = findTextRanges(part, &logical);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].textStart, 0);
  // Five letters of "Hello" plus the line feed that ends its paragraph.
  EXPECT_EQ(ranges[1].textStart, 6);
  EXPECT_EQ(logical, "Hello\nWorld\n");
}

TEST(TextRuns, CountsTabsBreaksAndParagraphEndsOnce) {
  // Elements match by local name whatever their prefix, so m:t and a:t count as text, and tab stop
  // definitions in the paragraph properties count as tabs too. Deleted text, field instructions,
  // comments, CDATA and processing instructions add nothing.
  struct Case {
    std::string inner, logical;
  } cases[] = {
      {"<w:p/>", "\n"},
      {"<w:p></w:p>", "\n"},
      {"<w:p><w:r><w:br/></w:r></w:p>", "\n\n"},
      {"<w:p><w:r><w:br></w:br></w:r></w:p>", "\n\n"},
      {"<w:p><w:r><w:t/></w:r></w:p>", "\n"},
      {"<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1\"/><w:tab w:val=\"left\" "
       "w:pos=\"2\"/></w:tabs></w:pPr>"
       "<w:r><w:t>Name</w:t></w:r></w:p>",
       "\t\tName\n"},
      {"<w:p><w:r><w:delText>gone</w:delText><w:instrText>PAGE</w:instrText><w:t>kept</w:t></w:r></w:p>",
       "kept\n"},
      {"<w:p><!-- <w:t>x</w:t> --><w:r><w:t>a</w:t></w:r><![CDATA[<w:t>y</w:t>]]><?pi <w:t>?></w:p>", "a\n"},
      {"<w:p><w:r><w:t>a\r\nb</w:t></w:r></w:p>", "a\nb\n"},
      {"<w:p><w:r><w:t>&#x1F600;</w:t></w:r></w:p>", "\xF0\x9F\x98\x80\n"},
      {"<w:p><w:r><w:t>&nbsp;</w:t></w:r></w:p>", "&nbsp;\n"},
      {"<w:p><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath><a:t>y</a:t></w:p>", "xy\n"},
      {"<w:p><w:r><w:t>end tag with space</w:t ></w:r></w:p>", "end tag with space\n"},
  };
  for (const auto& c : cases) {
    std::string part = body(c.inner);
    std::string logical;
    auto ranges = findTextRanges(part, &logical);
    EXPECT_EQ(logical, c.logical) << c.inner;
    for (const auto& r : ranges) {
      // Ties raw ranges to logical offsets: the decoded content must stand in the logical text
      // exactly at textStart. "&#x1F600;" is nine raw bytes but advances the logical text by four.
      EXPECT_EQ(logical.substr(r.textStart, decodedXMLTextLength(contentOf(part, r))),
                decodeXMLText(contentOf(part, r)));
    }
  }
}

// The opening "<w:p>" fills bytes 0 to 4, so the next markup starts at 5. After "<w:t>" and two
// letters, the nested or closing tag starts at 12.
TEST(TextRuns, UnterminatedMarkupNamesItsByte) {
  struct Case {
    std::string part, message;
  } cases[] = {
      {"<w:p><!-- x", "unterminated comment at byte 5"},
      {"<w:p><![CDATA[ x", "unterminated CDATA at byte 5"},
      {"<w:p><?pi x", "unterminated processing instruction at byte 5"},
      {"<w:p><w:r", "unterminated tag at byte 5"},
      {"<w:p><w:t>abc", "unterminated <w:t> at byte 5"},
      {"<w:p><w:t>ab<c", "unterminated nested tag at byte 12"},
      {"<w:p><w:t>ab</c", "unterminated tag at byte 12"},
  };
  for (const auto& c : cases) {
    try {
      findTextRanges(c.part);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << c.part;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST(TextRuns, ElementRangesTakeTheFirstMatchingEndTag) {
  std::string part =
      "<w:r><w:instrText xml:space=\"preserve\"> HYPERLINK \"x\" </w:instrText>"
      "<w:delText>old</w:delText><w:delText/></w:r>";
  auto ranges = findElementTextRanges(part, {"instrText", "delText"});
  // Three elements but two ranges: the self-closing delText has no content to point at.
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(contentOf(part, ranges[0]), " HYPERLINK \"x\" ");
  EXPECT_EQ(contentOf(part, ranges[1]), "old");
  // Stays 0 even for the second range, so textStart is no logical offset in ranges from this
  // function.
  EXPECT_EQ(ranges[1].textStart, 0);
  try {
    findElementTextRanges("<a><w:delText>x", {"delText"});
    ADD_FAILURE();
  } catch (const Error& e) {
    // Byte 14 is where the content begins, after "<a>" (3 bytes) and the start tag (11). The error
    // of findTextRanges names the start of the tag instead.
    EXPECT_EQ(e.message(), "unterminated <delText> at byte 14");
  }
}

// The second argument says whether the tag is an end tag, whose slash has to be skipped as well.
TEST(TextRuns, TagLocalNameDropsPrefixAndAttributes) {
  EXPECT_EQ(tagLocalName("<w:t xml:space=\"preserve\">", false), "t");
  EXPECT_EQ(tagLocalName("</w:t>", true), "t");
  EXPECT_EQ(tagLocalName("<w:br/>", false), "br");
  EXPECT_EQ(tagLocalName("<p>", false), "p");
  EXPECT_EQ(tagLocalName("<>", false), "");
}

}  // namespace
}  // namespace ordavix::docs
