/*
 * Checks how redaction handles names outside the running text of a DOCX (field instructions,
 * attribute values, alternative spellings) and how removed objects take their relationships and
 * content types with them. Most tests hand a string straight to one function and compare the whole
 * result, so the bytes that must stay are checked along with those that change. The field test
 * instead writes a whole package to a temporary folder, redacts it and reads the parts back. No
 * test depends on another's result.
 */
#include "internal/docs/docx_places.h"

#include <gtest/gtest.h>

#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/image_metadata.h"
#include "internal/docs/package_structure.h"
#include "internal/docs/pair_substitution.h"
#include "internal/docs/xml_attrs.h"
#include "tests/docs/rewrite_support.h"

namespace ordavix::docs {
namespace {

using namespace rewrite_test;
using pii::Entity;

// The offsets are zero because a side entity is found by its text, not by a position in the body.
Entity sideEntity(const std::string& text, const std::string& label = "person") {
  return Entity{label, text, 0, 0, 1, "", ""};
}

// The lists are compared in order: the blanks become "-", "_", "+" and "%20", then the words are
// joined, then comes the percent-encoded form if it is not listed yet. "Anna Meier" has no last
// entry, as encoding it gives "Anna%20Meier" again, while "Zoë" adds one because its UTF-8 bytes
// become %C3%AB. A leading plus yields two joined forms, +4179123 and 4179123.
TEST(SpellingVariants, JoinedWordsBareIdentifiersAndPercentEncoding) {
  struct Case {
    std::string orig;
    std::vector<std::string> want;
  } cases[] = {
      {"Anna Meier", {"Anna-Meier", "Anna_Meier", "Anna+Meier", "Anna%20Meier", "AnnaMeier"}},
      {"Zoë Ång", {"Zoë-Ång", "Zoë_Ång", "Zoë+Ång", "Zoë%20Ång", "ZoëÅng", "Zo%C3%AB%20%C3%85ng"}},
      {"CH93 0076 2011",
       {"CH93-0076-2011", "CH93_0076_2011", "CH93+0076+2011", "CH93%200076%202011", "CH9300762011"}},
      {"+41 79 123",
       {"+41-79-123", "+41_79_123", "+41+79+123", "+41%2079%20123", "+4179123", "4179123",
        "%2B41%2079%20123"}},
      {"anna.meier@example.ch", {"anna.meier%40example.ch"}},
      {"2024-17", {"202417"}},
      {"12-34", {}},  // too short to stand bare
      {"Meier", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(spellingVariants(c.orig), c.want) << c.orig;
}

// One "s" may follow the name, bare or after a straight or curly apostrophe, and it is copied in
// its own case: "ANNA MEIERS" gives "[X]S". Anything longer makes it another word, so "Meierson"
// and "Meierss" stay whole.
TEST(PairSubstitution, PossessiveEndingsStayAfterTheReplacement) {
  std::vector<ancillaryPair> pairs{{"anna meier", "Anna Meier", "[X]"}};
  struct Case {
    std::string text, want;
  } cases[] = {
      {"Anna Meiers Akte", "[X]s Akte"}, {"Anna Meier's file, Anna Meier’s file", "[X]'s file, [X]’s file"},
      {"ANNA MEIERS", "[X]S"},           {"Anna Meierson", "Anna Meierson"},
      {"Anna Meierss", "Anna Meierss"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(replaceInDecoded(c.text, pairs, PairMatching::WholeWords), c.want) << c.text;
}

TEST(DocxPlaces, FieldKeywordsAreNeverReplaced) {
  // A person named "Page" must not destroy page numbers; the arguments of a
  // field are still replaced.
  ordavix::testing::TempDir dir;
  // The HYPERLINK instruction is split in the middle of its quoted address, so the second element
  // starts with "Page". Judged alone, that word would look like a field keyword; the state of the
  // field has to carry over from the element before. In the last paragraph keyword and argument
  // share one attribute, and the argument alone may change.
  const std::string body = wordDocument(
      R"(<w:p><w:r><w:t>Page</w:t></w:r></w:p>)"
      R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>)"
      R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
      R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> HYPERLINK "https://x.example/</w:instrText></w:r>)"
      R"(<w:r><w:instrText>Page" \o "Page"</w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
      R"(<w:p><w:fldSimple w:instr=" PAGE \* Page "><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>)");
  writePackage(dir.file("in.docx"),
               {{"word/document.xml", body},
                {"word/footer1.xml",
                 "<w:ftr " + kW + R"(><w:p><w:r><w:instrText>PAGE</w:instrText></w:r></w:p></w:ftr>)"}});
  // The body entity covers bytes 0 to 4, the word in the first paragraph. The side entity carries
  // the same name without offsets. With a null replacement function the text becomes [REDACTED].
  RedactDOCXWithAncillaryEntities(dir.file("in.docx"), dir.file("out.docx"),
                                  {Entity{"person", "Page", 0, 4, 1, "", ""}}, nullptr, {sideEntity("Page")});
  std::string doc = partOf(dir.file("out.docx"), "word/document.xml");
  EXPECT_NE(doc.find("<w:instrText> PAGE </w:instrText>"), std::string::npos) << doc;
  EXPECT_NE(doc.find(R"(<w:instrText> HYPERLINK "https://x.example/</w:instrText>)"), std::string::npos)
      << doc;
  // The quotes and the \o switch must survive the replacement, or the field would no longer parse.
  EXPECT_NE(doc.find(R"(<w:instrText>[REDACTED]" \o "[REDACTED]"</w:instrText>)"), std::string::npos) << doc;
  EXPECT_NE(doc.find(R"(w:instr=" PAGE \* [REDACTED] ")"), std::string::npos) << doc;
  EXPECT_NE(partOf(dir.file("out.docx"), "word/footer1.xml").find("<w:instrText>PAGE</w:instrText>"),
            std::string::npos);
}

// The cases cover a file name with an underscore, whose ".png" is kept, a possessive, a blank
// written as &#32; that must be decoded before matching, and the joined spelling "AnnaMeier". Font
// names and style references keep the name, since changing one would break the link to what it
// refers to.
TEST(DocxPlaces, AttributePlacesGetTheReplacementOfTheirText) {
  PlaceCandidates candidates({sideEntity("Anna Meier")});
  // The replacement holds an ampersand and double quotes, so it would break the tag if it were
  // inserted unescaped. The quotes are escaped even where the attribute is delimited by single
  // quotes.
  ReplacementFunc repl = [](const Entity&) { return std::string("[P & \"Q\"]"); };
  struct Case {
    std::string tag, want;
  } cases[] = {
      {R"(<wp:docPr id="1" name="Anna_Meier.png" descr="Foto Anna Meier" title="Anna Meiers Bild"/>)",
       R"(<wp:docPr id="1" name="[P &amp; &quot;Q&quot;].png" descr="Foto [P &amp; &quot;Q&quot;]" title="[P &amp; &quot;Q&quot;]s Bild"/>)"},
      {R"(<w:hyperlink r:id="rId1" w:tooltip='Anna&#32;Meier'>)",
       R"(<w:hyperlink r:id="rId1" w:tooltip='[P &amp; &quot;Q&quot;]'>)"},
      {R"(<w:alias w:val="Anna Meier"/>)", R"(<w:alias w:val="[P &amp; &quot;Q&quot;]"/>)"},
      {R"(<w:docVar w:name="AnnaMeier" w:val="x"/>)",
       R"(<w:docVar w:name="[P &amp; &quot;Q&quot;]" w:val="x"/>)"},
      // Not a place: other attributes, and names of other elements.
      {R"(<w:font w:name="Anna Meier"/>)", R"(<w:font w:name="Anna Meier"/>)"},
      {R"(<w:pStyle w:val="Anna Meier"/>)", R"(<w:pStyle w:val="Anna Meier"/>)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewritePlaces(
                  c.tag, candidates, repl,
                  [](std::string_view p, PlacePass& pass) { return visitAttributePlaces(p, pass, false); }),
              c.want);
  }
}

// An id inside w:object removes that whole element, preview shape included, while the run around
// it stays behind empty. The chart's externalData refers to the same id and goes too, with its
// child.
TEST(DocxPlaces, EmbeddedObjectsAreRemovedWithTheirPreview) {
  const std::string part =
      R"(<w:p><w:r><w:object><v:shape><v:imagedata r:id="rIdPic"/></v:shape>)"
      R"(<o:OLEObject Type="Embed" r:id="rIdOle"/></w:object></w:r><w:r><w:t>x</w:t></w:r>)"
      R"(<c:externalData r:id="rIdOle"><c:autoUpdate val="0"/></c:externalData><a:blip r:embed="rIdOther"/></w:p>)";
  // Collects ids used inside the removed elements. The preview picture rIdPic is referred to from
  // there, so a caller can tell that its part may have lost its last user; rIdOther lies outside
  // and must not be reported.
  std::set<std::string> inner;
  EXPECT_EQ(removeReferringElements(part, {"rIdOle"}, &inner),
            R"(<w:p><w:r></w:r><w:r><w:t>x</w:t></w:r><a:blip r:embed="rIdOther"/></w:p>)");
  EXPECT_TRUE(inner.contains("rIdPic"));
  EXPECT_FALSE(inner.contains("rIdOther"));
}

// Relationship "b" has a separate closing tag, which must go with it, or the XML would be left
// unbalanced. The predicate for overrides receives the part name without its leading slash, in the
// form of a zip entry name.
TEST(DocxPlaces, RelationshipsAndOverridesOfRemovedPartsAreDropped) {
  EXPECT_EQ(
      dropRelationships(R"(<Relationships><Relationship Id="a" Target="x"/><Relationship Id="b" Target="y">)"
                        R"(</Relationship><Relationship Id="c" Target="z"/></Relationships>)",
                        {"a", "b"}),
      R"(<Relationships><Relationship Id="c" Target="z"/></Relationships>)");
  EXPECT_EQ(dropContentTypeOverrides(R"(<Types><Override PartName="/word/embeddings/o.bin" ContentType="t"/>)"
                                     R"(<Override PartName="/word/document.xml" ContentType="t"/></Types>)",
                                     [](std::string_view p) { return p.starts_with("word/embeddings/"); }),
            R"(<Types><Override PartName="/word/document.xml" ContentType="t"/></Types>)");
}

// A relative target starts from the folder that holds _rels, not from _rels itself; a leading
// slash starts from the package root. Percent escapes are decoded, so header%31.xml is
// header1.xml, and ".." above the root stays at the root.
TEST(DocxPlaces, RelationshipTargetsResolveAsAWordProcessorReadsThem) {
  struct Case {
    std::string rels, target, want;
  } cases[] = {
      {"word/_rels/document.xml.rels", "header1.xml", "word/header1.xml"},
      {"word/_rels/document.xml.rels", "/word/header%31.xml", "word/header1.xml"},
      {"word/_rels/document.xml.rels", "../customXml/item1.xml", "customXml/item1.xml"},
      {"word/charts/_rels/chart1.xml.rels", "../embeddings/a.xlsx", "word/embeddings/a.xlsx"},
      {"_rels/.rels", "word/./document.xml", "word/document.xml"},
      {"_rels/.rels", "../../word/document.xml", "word/document.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveRelationshipTarget(c.rels, c.target), c.want) << c.target;
}

// Blanks around the mode are ignored when it is compared, yet the attribute is written back as it
// was. "Externals" is a different word, so its tag stays unchanged.
TEST(DocxPlaces, ExternalTargetsWithStrayBlanksInTheirModeAreScrubbed) {
  EXPECT_EQ(detail::scrubRelationshipTag(
                R"(<Relationship Id="r1" Target="file:///C:/x" TargetMode=" External "/>)"),
            std::string(R"(<Relationship Id="r1" Target=")") + std::string(detail::kRedactedFileTarget) +
                R"(" TargetMode=" External "/>)");
  EXPECT_EQ(
      detail::scrubRelationshipTag(R"(<Relationship Id="r1" Target="file:///C:/x" TargetMode="Externals"/>)"),
      R"(<Relationship Id="r1" Target="file:///C:/x" TargetMode="Externals"/>)");
}

TEST(ImageMetadata, DamagedAndOtherPicturesAreKeptAsTheyAre) {
  // Starts as true so that the first call has to set it to false itself.
  bool removed = true;
  // Explicit lengths are needed because the bytes contain NULs, where a plain literal would end.
  // The PNG chunk and the JPEG comment each declare 0x40 bytes but break off earlier, so following
  // the declared length would run past the end.
  for (std::string bytes : {std::string("GIF89a..."), std::string("\x89PNG\r\n\x1a\n\0\0\0\x40IHDR", 16),
                            std::string("\xFF\xD8\xFF\xFE\x00\x40 truncated comment", 25)}) {
    EXPECT_EQ(stripImageMetadata(bytes, &removed), bytes);
    EXPECT_FALSE(removed);
  }
}

}  // namespace
}  // namespace ordavix::docs
