/*
 * Checks the attribute edits that remove personal data from XML parts without parsing them into a
 * tree. Matching goes by local name, and everything outside the replaced value must come back byte
 * for byte, so expected results are whole strings. Relationship targets are judged by their
 * decoded scheme and their mode.
 */
#include "internal/docs/xml_attrs.h"

#include <gtest/gtest.h>

namespace ordavix::docs {
namespace {

TEST(XmlAttrs, ScrubsByLocalNameOnly) {
  // A prefix is ignored but a longer name such as coauthor does not match, and the original quote
  // character is kept. Values without quotes or without an end, and lookalikes in the text between
  // tags, stay as they are.
  struct Case {
    std::string in, name, value, out;
  } cases[] = {
      {R"(<w:ins w:id="1" w:author="Jane Doe" w:date="2024-01-01T00:00:00Z">)", "author", "Anonymized",
       R"(<w:ins w:id="1" w:author="Anonymized" w:date="2024-01-01T00:00:00Z">)"},
      {R"(<x coauthor="Jane" author='Bob'/>)", "author", "A", R"(<x coauthor="Jane" author='A'/>)"},
      {R"(<w:comment w:initials="JD" w:author="J"><w:p/></w:comment>)", "initials", "A",
       R"(<w:comment w:initials="A" w:author="J"><w:p/></w:comment>)"},
      {R"(<x author="unterminated/>)", "author", "A", R"(<x author="unterminated/>)"},
      {R"(<x author=noquote/>text author="x" <y	author="Z"/>)", "author", "A",
       R"(<x author=noquote/>text author="x" <y	author="A"/>)"},
      {R"(<x a:author="1" b:author="2"/>)", "author", "A", R"(<x a:author="A" b:author="A"/>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(scrubAttrByLocalName(c.in, c.name, c.value), c.out) << c.in;
}

TEST(XmlAttrs, FindsTheFirstCountingValueUndecoded) {
  // The value comes back still escaped, so a caller that compares it has to decode it first.
  EXPECT_EQ(findAttrValue(R"(<R Target="a&amp;b" TargetMode="External"/>)", "Target"), "a&amp;b");
  EXPECT_EQ(findAttrValue(R"(<R xTarget="a"/>)", "Target"), std::nullopt);
}

TEST(XmlAttrs, ScrubsExternalMailAndFileTargets) {
  const std::string mail(detail::kRedactedMailTarget), file(detail::kRedactedFileTarget);
  // "&#109;" and "&#x6D;" both decode to "m", so a scheme written with references is still
  // recognised, as is one in capitals or after a space. Web addresses and targets that are not
  // external remain.
  struct Case {
    std::string target, mode, expected;
  } cases[] = {
      {"mailto:jane@example.com", "External", mail},
      {"MAILTO:jane@example.com", "external", mail},
      {"&#109;ailto:jane@example.com", "External", mail},
      {"&#x6D;&#x61;ilto:jane@example.com", "External", mail},
      {" mailto:jane@example.com", "External", mail},
      {"file:///C:/Users/jane/secret.docx", "External", file},
      {"FILE://server/share", "EXTERNAL", file},
      {"https://example.com/jane", "External", "https://example.com/jane"},
      {"mailto:jane@example.com", "Internal", "mailto:jane@example.com"},
      {"media/image1.png", "", "media/image1.png"},
  };
  for (const auto& c : cases) {
    // An empty mode leaves the attribute out altogether.
    std::string mode = c.mode.empty() ? "" : " TargetMode=\"" + c.mode + "\"";
    std::string part = R"(<?xml version="1.0"?><Relationships><Relationship Id="rId1" Type="t" Target=")" +
                       c.target + "\"" + mode + "/></Relationships>";
    std::string expected =
        R"(<?xml version="1.0"?><Relationships><Relationship Id="rId1" Type="t" Target=")" + c.expected +
        "\"" + mode + "/></Relationships>";
    EXPECT_EQ(scrubRelationshipTargets(part), expected) << c.target;
  }
}

}  // namespace
}  // namespace ordavix::docs
