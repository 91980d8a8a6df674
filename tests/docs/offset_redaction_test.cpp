/*
 * Tests the replacement of entities in raw document XML. Offsets count bytes of the logical text
 * that findTextRanges derives from the markup, in which a reference counts as its decoded
 * character and a tab, break or paragraph end as one byte. The rewriter maps such a span back to
 * the raw bytes, so the cases give logical offsets but compare whole XML strings. The last test
 * covers blankElementText, which goes by element names and needs no offsets.
 */
#include "internal/docs/offset_redaction.h"

#include <gtest/gtest.h>

#include "internal/base/error.h"
#include "internal/docs/text_runs.h"

namespace ordavix::docs {
namespace {

using pii::Entity;

// The span is half open, and the text is cut from the logical string at the same offsets, so these
// entities pass the rewriter's comparison by construction.
Entity at(std::string_view logical, int64_t start, int64_t end, std::string label = "person") {
  return Entity{label, std::string(logical.substr(start, end - start)), start, end, 1.0, "", ""};
}

std::string logicalOf(std::string_view part) {
  std::string t;
  findTextRanges(part, &t);
  return t;
}

struct Case {
  const char* name;
  std::string part;
  int64_t start, end;
  std::string replacement;
  std::string expected;
};

TEST(OffsetRedaction, ReplacesEntitySpansInTheRawContent) {
  const std::string two =
      "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Jane "
      "</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>Doe</w:t></w:r></w:p>";
  // A span's replacement goes into the first text piece it covers, and later pieces are emptied
  // while their tags and properties stay. For "Jane Doe", 0 to 8, the bold run gets [P] and the
  // italic run becomes empty. Tabs and breaks inside a span stay in the markup: in the tab case, 0
  // to 5 is the tab plus "Jane", and only "Jane" is replaced.
  Case cases[] = {
      {"one run", "<w:p><w:r><w:t>Call Jane now</w:t></w:r></w:p>", 5, 9, "[X]",
       "<w:p><w:r><w:t>Call [X] now</w:t></w:r></w:p>"},
      {"across runs keeps both runs' properties", two, 0, 8, "[P]",
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>[P]</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t></w:t></w:r></"
       "w:p>"},
      {"only the ampersand", "<w:p><w:r><w:t>A &amp; B</w:t></w:r></w:p>", 2, 3, "and",
       "<w:p><w:r><w:t>A and B</w:t></w:r></w:p>"},
      {"replacement escaped", "<w:p><w:r><w:t>Jane</w:t></w:r></w:p>", 0, 4, "<a & b>",
       "<w:p><w:r><w:t>&lt;a &amp; b&gt;</w:t></w:r></w:p>"},
      {"references outside the span stay", "<w:p><w:r><w:t>&#74;ane &amp; Bob</w:t></w:r></w:p>", 7, 10, "X",
       "<w:p><w:r><w:t>&#74;ane &amp; X</w:t></w:r></w:p>"},
      {"starts at a tab: written at its first piece", "<w:p><w:r><w:tab/><w:t>Jane</w:t></w:r></w:p>", 0, 5,
       "[P]", "<w:p><w:r><w:tab/><w:t>[P]</w:t></w:r></w:p>"},
      {"starts at a paragraph end", "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:p><w:r><w:t>Bob</w:t></w:r></w:p>",
       1, 5, "[P]", "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:p><w:r><w:t>[P]</w:t></w:r></w:p>"},
      {"starts at a break after an empty run",
       "<w:p><w:r><w:t>A</w:t><w:br/><w:t></w:t><w:t>Bob</w:t></w:r></w:p>", 1, 5, "[P]",
       "<w:p><w:r><w:t>A</w:t><w:br/><w:t></w:t><w:t>[P]</w:t></w:r></w:p>"},
      {"starts at a break, first piece later", "<w:p><w:r><w:br/><w:t>Bob</w:t></w:r></w:p>", 0, 4, "[P]",
       "<w:p><w:r><w:br/><w:t>[P]</w:t></w:r></w:p>"},
  };
  for (const auto& c : cases) {
    std::vector<Entity> offsets{at(logicalOf(c.part), c.start, c.end)};
    ReplacementFunc fn = [&](const Entity&) { return c.replacement; };
    EXPECT_EQ(rewriteDocumentXMLBytes(c.part, offsets, fn), c.expected) << c.name;
  }
}

TEST(OffsetRedaction, CallsTheReplacementOncePerPieceBackwardsWithinAnElement) {
  std::string part = "<w:p><w:r><w:t>Ann and Bob</w:t></w:r><w:r><w:t>by</w:t></w:r></w:p>";
  std::string logical = logicalOf(part);  // "Ann and Bobby\n"
  // "Bobby" covers 8 to 11 in the first element and 11 to 13 in the second. The first element is
  // handled from its end, so "Bobby" gets #1 and "Ann" #2. The second element asks for "Bobby"
  // again, but that #3 is not written. A replacement function must therefore cope with repeated
  // calls for one entity.
  std::vector<Entity> offsets{at(logical, 0, 3), at(logical, 8, 13)};
  std::vector<std::string> calls;
  ReplacementFunc fn = [&](const Entity& e) {
    calls.push_back(e.Text);
    return "#" + std::to_string(calls.size());
  };
  EXPECT_EQ(rewriteDocumentXMLBytes(part, offsets, fn),
            "<w:p><w:r><w:t>#2 and #1</w:t></w:r><w:r><w:t></w:t></w:r></w:p>");
  EXPECT_EQ(calls, (std::vector<std::string>{"Bobby", "Ann", "Bobby"}));
}

TEST(OffsetRedaction, NoReplacementFunctionWritesThePlaceholder) {
  std::string part = "<w:p><w:r><w:t>Jane</w:t></w:r></w:p>";
  EXPECT_EQ(rewriteDocumentXMLBytes(part, std::vector<Entity>{at("Jane", 0, 4)}, nullptr),
            "<w:p><w:r><w:t>[REDACTED]</w:t></w:r></w:p>");
}

TEST(OffsetRedaction, RefusesEntitiesWhoseTextIsNotAtTheirOffsets) {
  std::string part = "<w:p><w:r><w:t>Call Jane now</w:t></w:r></w:p>";
  // The logical text is "Call Jane now" and a newline, 14 bytes. Bytes 4 to 8 hold " Jan", and 20
  // lies past the end. The third span is right, but an entity with empty text is refused as well.
  std::vector<Entity> cases[] = {
      {Entity{"person", "Jane", 4, 8, 1, "", ""}},    // shifted by one
      {Entity{"person", "Jane", 20, 24, 1, "", ""}},  // beyond the text
      {Entity{"person", "", 5, 9, 1, "", ""}},        // no text to compare
  };
  for (const auto& offsets : cases) {
    int calls = 0;
    ReplacementFunc fn = [&](const Entity&) { return std::to_string(++calls); };
    try {
      rewriteDocumentXMLBytes(part, offsets, fn);
      ADD_FAILURE() << offsets[0].Start;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "scan document.xml: entity \"person\" at bytes " +
                                 std::to_string(offsets[0].Start) + "-" + std::to_string(offsets[0].End) +
                                 " does not match the document text");
    }
    // The check comes before any replacement, so a function that hands out numbered placeholders
    // uses none up on a refused document.
    EXPECT_EQ(calls, 0);
  }
}

TEST(OffsetRedaction, ScannerFailuresArePrefixed) {
  try {
    rewriteDocumentXMLBytes("<w:p><!-- x", {}, nullptr);
    ADD_FAILURE();
  } catch (const Error& e) {
    // The opening tag takes bytes 0 to 4, so the comment starts at byte 5.
    EXPECT_EQ(e.message(), "scan document.xml: unterminated comment at byte 5");
  }
}

TEST(OffsetRedaction, BlankingEmptiesElementsAndKeepsTheirTags) {
  std::string part =
      "<w:del><w:r><w:delText>Old &amp; name</w:delText></w:r></w:del><dc:creator>Jane</dc:creator>";
  // Names are given without their prefix: "delText" matches w:delText and "creator" matches
  // dc:creator. References inside the text go with it.
  EXPECT_EQ(blankElementText(part, {"delText", "creator"}),
            "<w:del><w:r><w:delText></w:delText></w:r></w:del><dc:creator></dc:creator>");
  // Without a matching element the input comes back unchanged.
  EXPECT_EQ(blankElementText("<a>x</a>", {"delText"}), "<a>x</a>");
}

}  // namespace
}  // namespace ordavix::docs
