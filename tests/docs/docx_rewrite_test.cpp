/*
 * Builds small packages in a temporary folder, runs them through the redacting calls and checks
 * the package that comes out, part by part. Most tests take the same path: write the input,
 * extract its body text, derive entities whose byte offsets refer to that exact text, rewrite,
 * then read the output back as text, as raw parts or as stored bytes. Entities must come from the
 * text extracted from the same input, because a mismatch between offset and text makes the rewrite
 * fail. The failure tests also list the folder, so a leftover temporary file or a changed
 * destination shows up.
 */
#include "internal/docs/docx_rewrite.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <map>

#include "internal/base/error.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/entry_copier.h"
#include "internal/docs/same_path.h"
#include "internal/docs/xml_attrs.h"
#include "internal/pii/anonymize.h"
#include "tests/docs/package_limit_cases.h"
#include "tests/docs/rewrite_support.h"
#include "tests/support/probe_runner.h"

namespace ordavix::docs {
namespace {

using namespace rewrite_test;
using pii::Entity;

// Takes the first occurrence of the text and gives its half-open byte range in the extracted body:
// in "Jane Doe met Ann." the text "Ann" becomes 13 to 16. A text that is not there throws, since
// npos cast to an offset would only fail later and less clearly.
Entity bodyEntity(const std::string& text, const std::string& body, std::string label = "person") {
  auto at = body.find(text);
  if (at == std::string::npos) throw std::runtime_error("not in body: " + text);
  return Entity{label, text, static_cast<int64_t>(at), static_cast<int64_t>(at + text.size()), 0.9, "", ""};
}

// A package with every part the rewriter treats specially.
std::vector<CraftedEntry> fullPackage() {
  // The order of entries matters: tests compare it with the output and rely on the content types
  // being first and the picture last. The picture's bytes hold a NUL, so its string needs an
  // explicit length, and the trailing 0 makes it a stored, uncompressed entry. "Annual" and "Ann"
  // appear side by side to show that a name is not replaced inside a longer word.
  return {
      {"[Content_Types].xml", R"(<?xml version="1.0"?><Types/>)"},
      {"_rels/.rels", R"(<Relationships><Relationship Id="r1" Target="word/document.xml"/></Relationships>)"},
      {"word/document.xml",
       wordDocument(
           R"(<w:p><w:r><w:t>Jane Doe met Ann.</w:t></w:r></w:p>)"
           R"(<w:p><w:ins w:id="1" w:author="Jane Doe" w:date="2024-01-01T00:00:00Z"><w:r><w:t>Annual</w:t></w:r></w:ins>)"
           R"(<w:del w:author="Jane Doe"><w:r><w:delText>old Jane</w:delText></w:r></w:del></w:p>)"
           R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> HYPERLINK "mailto:jane@example.com" \o "Jane Doe" </w:instrText></w:r></w:p>)")},
      {"word/_rels/document.xml.rels",
       R"(<Relationships>)"
       R"(<Relationship Id="r1" Type="h" Target="MAILTO:jane@example.com" TargetMode="external"/>)"
       R"(<Relationship Id="r2" Type="h" Target="&#109;ailto:jane@example.com" TargetMode="External"/>)"
       R"(<Relationship Id="r3" Type="h" Target="file:///C:/Users/jane/x.docx" TargetMode="External"/>)"
       R"(<Relationship Id="r4" Type="h" Target="https://example.com/jane" TargetMode="External"/>)"
       R"(<Relationship Id="r5" Type="i" Target="media/image1.png"/></Relationships>)"},
      {"word/header1.xml",
       "<w:hdr " + kW +
           R"(><w:p><w:r><w:t>Jane</w:t></w:r><w:r><w:t xml:space="preserve"> Doe, Annual report</w:t></w:r></w:p></w:hdr>)"},
      {"word/comments.xml",
       "<w:comments " + kW +
           R"(><w:comment w:id="0" w:author="Jane Doe" w:initials="JD" w:date="2024-01-01T00:00:00Z"><w:p><w:r><w:t>Ask Ann</w:t></w:r></w:p></w:comment></w:comments>)"},
      {"word/people.xml",
       R"(<w15:people><w15:person w15:author="Jane Doe"><w15:presenceInfo w15:providerId="AD" w15:userId="S-1-5-21"/></w15:person></w15:people>)"},
      {"docProps/core.xml",
       R"(<cp:coreProperties><dc:creator>Jane Doe</dc:creator><cp:lastModifiedBy>Ann</cp:lastModifiedBy><dcterms:created>2024-01-01</dcterms:created></cp:coreProperties>)"},
      {"docProps/app.xml",
       R"(<Properties><Company>Doe AG</Company><Manager>Ann</Manager><Pages>1</Pages></Properties>)"},
      {"docProps/custom.xml",
       R"(<Properties><property name="Client"><vt:lpwstr>Jane Doe</vt:lpwstr></property><property name="Year"><vt:i4>2024</vt:i4></property></Properties>)"},
      {"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n binary \0 data", 23), 0},
  };
}

// The side list is empty here, so whatever is replaced in the header, the comments and the field
// instruction comes from the texts of the body entities alone.
TEST(DocxRewrite, RedactsBodySidePartsAndScrubsMetadata) {
  ordavix::testing::TempDir dir;
  writePackage(dir.file("in.docx"), fullPackage());
  std::string body = extractDOCX(dir.file("in.docx"));
  // Stops the test if extraction changes, because the offsets below are computed from this text.
  // Deleted text does not appear in it, and the third paragraph, which holds only a field, gives
  // an empty line.
  ASSERT_EQ(body, "Jane Doe met Ann.\nAnnual\n\n");
  std::vector<Entity> entities{bodyEntity("Jane Doe", body), bodyEntity("Ann", body)};
  // With a null replacement function, each entity becomes "[REDACTED]".
  RedactDOCXWithAncillaryEntities(dir.file("in.docx"), dir.file("out.docx"), entities, nullptr, {});

  EXPECT_EQ(extractDOCX(dir.file("out.docx")), "[REDACTED] met [REDACTED].\nAnnual\n\n");
  EXPECT_EQ(dir.entries(),
            (std::vector<std::string>{"in.docx", "out.docx"}));  // the temporary file was renamed
  std::string doc = partOf(dir.file("out.docx"), "word/document.xml");
  // Only the author of a tracked change is replaced. Its date stays.
  EXPECT_NE(doc.find(R"(w:author="Anonymized" w:date="2024-01-01T00:00:00Z")"), std::string::npos);
  // Deleted text is emptied whether or not it matches an entity, while the element itself remains
  // so that the markup stays well formed.
  EXPECT_NE(doc.find("<w:delText></w:delText>"), std::string::npos);
  // Inside the field instruction the tooltip is matched by text, since this paragraph adds nothing
  // to the extracted body that an offset could point to.
  EXPECT_NE(doc.find(R"( HYPERLINK "mailto:jane@example.com" \o "[REDACTED]" )"), std::string::npos) << doc;
  // The search is case-sensitive, so the lower-case address kept in the field instruction does not
  // match it.
  EXPECT_EQ(doc.find("Jane"), std::string::npos);

  // The name is split over two runs. The replacement goes into the run where the match starts, and
  // the rest of the match is cut from the next run, leaving ", Annual report" with its leading
  // comma.
  EXPECT_EQ(
      partOf(dir.file("out.docx"), "word/header1.xml"),
      "<w:hdr " + kW +
          R"(><w:p><w:r><w:t>[REDACTED]</w:t></w:r><w:r><w:t xml:space="preserve">, Annual report</w:t></w:r></w:p></w:hdr>)");
  // Two mechanisms meet in this part: author and initials are overwritten with fixed values, while
  // the comment's own text goes through entity matching. The id stays, as the body may refer to
  // it.
  EXPECT_EQ(
      partOf(dir.file("out.docx"), "word/comments.xml"),
      "<w:comments " + kW +
          R"(><w:comment w:id="0" w:author="Anonymized" w:initials="A" w:date="2024-01-01T00:00:00Z"><w:p><w:r><w:t>Ask [REDACTED]</w:t></w:r></w:p></w:comment></w:comments>)");
  // The account identifier is replaced along with the name, and the provider becomes "None", so
  // the user id is no longer presented as one from a directory.
  EXPECT_EQ(
      partOf(dir.file("out.docx"), "word/people.xml"),
      R"(<w15:people><w15:person w15:author="Anonymized"><w15:presenceInfo w15:providerId="None" w15:userId="Anonymized"/></w15:person></w15:people>)");
  // Personal properties are emptied rather than removed, and the creation date is kept.
  EXPECT_EQ(
      partOf(dir.file("out.docx"), "docProps/core.xml"),
      R"(<cp:coreProperties><dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy><dcterms:created>2024-01-01</dcterms:created></cp:coreProperties>)");
  EXPECT_EQ(partOf(dir.file("out.docx"), "docProps/app.xml"),
            R"(<Properties><Company></Company><Manager></Manager><Pages>1</Pages></Properties>)");
  // For custom properties the value type decides: the string value is emptied, while the integer
  // value and both property names remain.
  EXPECT_EQ(
      partOf(dir.file("out.docx"), "docProps/custom.xml"),
      R"(<Properties><property name="Client"><vt:lpwstr></vt:lpwstr></property><property name="Year"><vt:i4>2024</vt:i4></property></Properties>)");
  std::string mail(detail::kRedactedMailTarget), file(detail::kRedactedFileTarget);
  // The first two targets are both mail links: the scheme is compared without regard to case, and
  // "&#109;" is decoded to "m" before the comparison. The lower-case "external" counts as external
  // too. The web link and the internal picture target stay as they were.
  EXPECT_EQ(partOf(dir.file("out.docx"), "word/_rels/document.xml.rels"),
            R"(<Relationships>)"
            R"(<Relationship Id="r1" Type="h" Target=")" +
                mail +
                R"(" TargetMode="external"/>)"
                R"(<Relationship Id="r2" Type="h" Target=")" +
                mail +
                R"(" TargetMode="External"/>)"
                R"(<Relationship Id="r3" Type="h" Target=")" +
                file +
                R"(" TargetMode="External"/>)"
                R"(<Relationship Id="r4" Type="h" Target="https://example.com/jane" TargetMode="External"/>)"
                R"(<Relationship Id="r5" Type="i" Target="media/image1.png"/></Relationships>)");
  // Unchanged entries are copied as they were, in the source's order.
  auto in = readPackage(dir.file("in.docx"));
  auto out = readPackage(dir.file("out.docx"));
  // An assertion that stops the test, because the loop below uses the input's size to index the
  // output.
  ASSERT_EQ(out.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i].first, in[i].first);
  EXPECT_EQ(out.back().second, in.back().second);
  EXPECT_EQ(out[0].second, in[0].second);
}

// Removing authors, deleted text and document properties does not depend on entities. With none
// given, the visible body text stays complete while the metadata is still cleared.
TEST(DocxRewrite, EmptyEntityListsStillScrub) {
  ordavix::testing::TempDir dir;
  writePackage(dir.file("in.docx"), fullPackage());
  RedactDOCXWithReplacement(dir.file("in.docx"), dir.file("out.docx"), {}, nullptr);
  EXPECT_EQ(extractDOCX(dir.file("out.docx")), "Jane Doe met Ann.\nAnnual\n\n");
  std::string doc = partOf(dir.file("out.docx"), "word/document.xml");
  EXPECT_EQ(doc.find("w:author=\"Jane"), std::string::npos);
  EXPECT_NE(doc.find("<w:delText></w:delText>"), std::string::npos);
  EXPECT_EQ(partOf(dir.file("out.docx"), "docProps/core.xml").find("Jane"), std::string::npos);
}

TEST(DocxRewrite, ReplacementsWithCharactersXmlForbidsStillGiveADocument) {
  // A value pasted from a word processor carries its line break as a vertical
  // tab; in the body, a header and a field instruction the copy must still read.
  ordavix::testing::TempDir dir;
  writePackage(dir.file("in.docx"), fullPackage());
  std::string body = extractDOCX(dir.file("in.docx"));
  // Holds two different problems: the vertical tab is a valid byte that XML 1.0 does not allow as
  // a character, and 0xFF can never occur in UTF-8.
  auto pasted = [](const Entity&) {
    return std::string(
        "Line\x0B"
        "Two \xFF");
  };
  RedactDOCXWithAncillaryEntities(dir.file("in.docx"), dir.file("out.docx"), {bodyEntity("Jane Doe", body)},
                                  pasted, {Entity{"person", "Jane Doe", 0, 0, 1, "", ""}});
  // The forbidden character is dropped, which joins "Line" and "Two", while the invalid byte
  // becomes U+FFFD, encoded as EF BF BD.
  EXPECT_EQ(extractDOCX(dir.file("out.docx")), "LineTwo \xEF\xBF\xBD met Ann.\nAnnual\n\n");
  // The header comes before the comments in the package, so it is the first side text.
  EXPECT_EQ(ExtractAncillaryTexts(dir.file("out.docx")).front().Text,
            "LineTwo \xEF\xBF\xBD, Annual report\n");
  EXPECT_NE(partOf(dir.file("out.docx"), "word/document.xml").find("\\o \"LineTwo \xEF\xBF\xBD\""),
            std::string::npos);
}

TEST(DocxRewrite, CallsTheReplacementInTheDocumentedOrder) {
  ordavix::testing::TempDir dir;
  std::vector<CraftedEntry> package = fullPackage();
  for (CraftedEntry& e : package) {
    if (e.name == "word/document.xml") {
      // The new paragraph goes in after the existing ones, so the offsets of the earlier text do
      // not move. It holds only a picture and therefore adds one more empty line to the extracted
      // body.
      e.data.insert(
          e.data.find("</w:body>"),
          R"(<w:p><w:r><w:drawing><wp:docPr id="1" name="Bild" descr="Ann with Jane Doe"/></w:drawing></w:r></w:p>)");
    }
    if (e.name == "docProps/core.xml") e.data.insert(e.data.find("</cp:core"), "<dc:title>Doe AG</dc:title>");
  }
  package.push_back({"word/charts/chart1.xml", "<c:chartSpace><c:v>Jane Doe</c:v></c:chartSpace>"});
  writePackage(dir.file("in.docx"), package);
  std::string body = extractDOCX(dir.file("in.docx"));
  std::vector<Entity> entities{bodyEntity("Jane Doe", body), bodyEntity("Ann", body)};
  // The spaces around this name are deliberate: it is trimmed and then equals the body entity's
  // text, so it gets no call of its own. Without the trimming, each round of pairs would have four
  // calls instead of three.
  std::vector<Entity> side{Entity{"person", " Ann ", 0, 0, 1, "", ""},
                           Entity{"organization", "Doe AG", 0, 0, 1, "", ""}};
  std::vector<std::string> calls;
  // Returns the running number of the call, so a number found in the output tells which call
  // produced it.
  ReplacementFunc numbered = [&](const Entity& e) {
    calls.push_back(e.Text);
    return "[" + std::to_string(calls.size()) + "]";
  };
  RedactDOCXWithAncillaryEntities(dir.file("in.docx"), dir.file("out.docx"), entities, numbered, side);
  // Part by part in directory order. document.xml: pieces backwards within
  // the element, then the pairs (body entities as given, then side entities,
  // one call per distinct text), then its further places (the picture
  // description), once per text found there, in that list's order; the
  // header and the comments each build their pairs again; then the further
  // places of the other parts: the document title, the chart.
  std::vector<std::string> pairs{"Jane Doe", "Ann", "Doe AG"};
  // Calls 1 and 2 are the body pieces from last to first, so that replacing one does not shift the
  // offsets of those still to come. The pairs of the same part follow as calls 3 to 5.
  std::vector<std::string> expected{"Ann", "Jane Doe"};
  expected.insert(expected.end(), pairs.begin(), pairs.end());
  // Calls 6 and 7 serve the picture description. "Doe AG" does not occur in it and so causes no
  // call.
  expected.insert(expected.end(), {"Jane Doe", "Ann"});
  // Calls 8 to 10 belong to the header and 11 to 13 to the comments. Pairs are built in full for
  // each part, even for texts that the part does not contain.
  for (int part = 0; part < 2; ++part) expected.insert(expected.end(), pairs.begin(), pairs.end());
  // Call 14 is the document title and call 15 the chart. These places ask only for texts found in
  // them.
  expected.insert(expected.end(), {"Doe AG", "Jane Doe"});
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(extractDOCX(dir.file("out.docx")), "[2] met [1].\nAnnual\n\n\n");
  std::string doc = partOf(dir.file("out.docx"), "word/document.xml");
  EXPECT_NE(doc.find(R"(\o "[3]")"), std::string::npos);
  // The numbers run against the reading order because calls follow the list of pairs: "Jane Doe"
  // was asked for first and got 6, "Ann" got 7.
  EXPECT_NE(doc.find(R"(descr="[7] with [6]")"), std::string::npos) << doc;
  EXPECT_NE(partOf(dir.file("out.docx"), "word/header1.xml").find("<w:t>[8]</w:t>"), std::string::npos);
  EXPECT_NE(partOf(dir.file("out.docx"), "word/comments.xml").find("Ask [12]"), std::string::npos);
  EXPECT_NE(partOf(dir.file("out.docx"), "docProps/core.xml").find("<dc:title>[14]</dc:title>"),
            std::string::npos);
  EXPECT_EQ(partOf(dir.file("out.docx"), "word/charts/chart1.xml"),
            "<c:chartSpace><c:v>[15]</c:v></c:chartSpace>");
}

TEST(DocxRewrite, PseudonymisesWithMarkersOverridesAndSweep) {
  ordavix::testing::TempDir dir;
  writePackage(dir.file("in.docx"), fullPackage());
  std::string body = extractDOCX(dir.file("in.docx"));
  std::vector<Entity> entities{bodyEntity("Jane Doe", body)};
  // The offsets are written by hand: "Jane Doe met " is 13 bytes long, so the name covers 13 to
  // 16.
  Entity swept{"person", "Ann", 13, 16, 0, "", "sweep"};
  RedactDOCXPseudonymsWithAncillaryAndSweep(dir.file("in.docx"), dir.file("out.docx"), entities, {}, {},
                                            {swept});
  // The entity passed in the sweep list gets the plain redaction text, while the regular entity
  // gets a numbered marker.
  EXPECT_EQ(extractDOCX(dir.file("out.docx")), "[[PII_PERSON_001]] met [REDACTED].\nAnnual\n\n");
  EXPECT_NE(partOf(dir.file("out.docx"), "word/header1.xml").find("<w:t>[[PII_PERSON_001]]</w:t>"),
            std::string::npos);

  pii::PseudonymOverrides overrides{{"jane doe", "Mrs X"}, {"ann", ""}};
  // Override keys are in lower case and still match "Jane Doe". An empty override counts as none,
  // so the second person falls back to a marker. That marker is number 002, which shows that the
  // overridden person uses up a number as well.
  RedactDOCXPseudonymsWithAncillary(dir.file("in.docx"), dir.file("out2.docx"),
                                    {bodyEntity("Jane Doe", body), bodyEntity("Ann", body)}, overrides, {});
  EXPECT_EQ(extractDOCX(dir.file("out2.docx")), "Mrs X met [[PII_PERSON_002]].\nAnnual\n\n");
}

// The stored (compressed) bytes of each entry, with its method, by name.
std::map<std::string, std::pair<int, std::string>> storedEntries(const std::string& path) {
  std::map<std::string, std::pair<int, std::string>> out;
  unzFile z = unzOpen64(path.c_str());
  // Moving past the last entry returns a code other than UNZ_OK, which ends the loop.
  for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
    char name[256];
    unz_file_info64 info{};
    // The entry's information has to be read first, since its compressed size sets the length of
    // the buffer below.
    unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    int method = 0, level = 0;
    // The final 1 opens the entry raw: reads then return the compressed bytes without inflating
    // them, and method and level are filled in from the entry.
    unzOpenCurrentFile2(z, &method, &level, 1);
    std::string bytes(info.compressed_size, '\0');
    unzReadCurrentFile(z, bytes.data(), static_cast<unsigned>(bytes.size()));
    unzCloseCurrentFile(z);
    out[name] = {method, bytes};
  }
  unzClose(z);
  return out;
}

TEST(DocxRewrite, PartsLeftAsTheyWereKeepTheirStoredBytes) {
  ordavix::testing::TempDir dir;
  std::vector<CraftedEntry> entries = fullPackage();
  // Compressed faster than the writer compresses: written again, its bytes would differ.
  std::string styles = "<w:styles " + kW + ">";
  // Forty similar styles give the compressor enough repetition for different levels to produce
  // different bytes. A very short part could come out the same at two levels and hide a
  // recompression.
  for (int i = 0; i < 40; ++i) {
    styles += "<w:style w:styleId=\"Style" + std::to_string(i) + "\"><w:name w:val=\"Style " +
              std::to_string(i) + "\"/></w:style>";
  }
  entries.push_back({"word/styles.xml", styles + "</w:styles>", Z_DEFLATED, std::nullopt, 1});
  writePackage(dir.file("in.docx"), entries);
  std::string body = extractDOCX(dir.file("in.docx"));
  RedactDOCXWithAncillaryEntities(dir.file("in.docx"), dir.file("out.docx"), {bodyEntity("Jane Doe", body)},
                                  nullptr, {});
  auto in = storedEntries(dir.file("in.docx"));
  auto out = storedEntries(dir.file("out.docx"));
  // A picture without metadata (stored) and a part without entity texts.
  EXPECT_EQ(out.at("word/media/image1.png"), in.at("word/media/image1.png"));
  EXPECT_EQ(out.at("word/media/image1.png").first, 0);
  EXPECT_EQ(out.at("word/styles.xml"), in.at("word/styles.xml"));
  // The counterpart to the checks above: the body was edited, so its stored bytes must differ.
  EXPECT_NE(out.at("word/document.xml"), in.at("word/document.xml"));
}

// Body entities that overlap, or repeat, are applied as PickNonOverlapping
// keeps them (the longest); ones that do not are applied all.
TEST(DocxRewrite, OverlappingBodyEntitiesAsThePickKeepsThem) {
  ordavix::testing::TempDir dir;
  writePackage(dir.file("in.docx"), fullPackage());
  std::string body = extractDOCX(dir.file("in.docx"));
  const Entity jane = bodyEntity("Jane Doe", body), doe = bodyEntity("Doe", body),
               ann = bodyEntity("Ann", body);
  // One range is empty and one starts before the text. Neither can be applied, and both must be
  // skipped without an error.
  const Entity empty{"person", "", 3, 3, 1, "", ""}, negative{"person", "x", -2, 1, 1, "", ""};
  // In this body "Jane Doe" covers 0 to 8, "Doe" 5 to 8 and "Ann" 13 to 16. The first case is out
  // of order but does not overlap. In the second, "Doe" lies inside the longer range and is
  // dropped. In the third, the repeated "Ann" is replaced once. In the fourth, only "Doe" is left
  // to apply.
  struct Case {
    std::vector<Entity> entities;
    std::string text;
  } cases[] = {
      {{ann, jane}, "[REDACTED] met [REDACTED].\nAnnual\n\n"},
      {{doe, jane, ann}, "[REDACTED] met [REDACTED].\nAnnual\n\n"},
      {{ann, ann, doe}, "Jane [REDACTED] met [REDACTED].\nAnnual\n\n"},
      {{empty, negative, doe}, "Jane [REDACTED] met Ann.\nAnnual\n\n"},
  };
  for (const Case& c : cases) {
    // All cases write to the same path, so from the second one on an existing output file is
    // replaced.
    RedactDOCXWithReplacement(dir.file("in.docx"), dir.file("out.docx"), c.entities, nullptr);
    EXPECT_EQ(extractDOCX(dir.file("out.docx")), c.text);
  }
}

TEST(DocxRewrite, CleansEntryNames) {
  ordavix::testing::TempDir dir;
  // The entity is applied to a part whose stored name uses a backslash, so the cleaned name has to
  // decide which part is the body.
  writePackage(dir.file("in.docx"),
               {{"word\\document.xml", wordDocument("<w:p><w:r><w:t>Jane</w:t></w:r></w:p>")},
                {"../evil.xml", "<x/>"},
                {"/", ""},
                {"..", ""},
                {"word//./media/../x.bin", "x"},
                {"word/", ""}});
  RedactDOCXWithReplacement(dir.file("in.docx"), dir.file("out.docx"),
                            {Entity{"person", "Jane", 0, 4, 1, "", ""}}, nullptr);
  auto out = readPackage(dir.file("out.docx"));
  std::vector<std::string> names;
  for (auto& [n, d] : out) names.push_back(n);
  // Backslashes become slashes, and empty and ".." segments are dropped. A ".." does not remove
  // the segment before it, so "media" stays, and a single "." is kept. The names "/" and ".." have
  // nothing left after this, and their entries are omitted.
  EXPECT_EQ(names, (std::vector<std::string>{"word/document.xml", "evil.xml", "word/./media/x.bin", "word"}));
  EXPECT_EQ(extractDOCX(dir.file("out.docx")), "[REDACTED]\n");
  EXPECT_EQ(sanitizeZipEntryName("../../word/document.xml"), "word/document.xml");
  EXPECT_EQ(sanitizeZipEntryName("word\\media\\image1.png"), "word/media/image1.png");
}

TEST(DocxRewrite, PackageLimits) {
  // A full copy reads every entry: one that declares more than it holds is
  // refused as truncated once the limits have let it through.
  for (const auto& c : packageLimitCases()) {
    ordavix::testing::TempDir dir;
    writePackage(dir.file("in.docx"), c.entries);
    std::string err =
        ErrorOf([&] { RedactDOCXWithReplacement(dir.file("in.docx"), dir.file("out.docx"), {}, nullptr); });
    std::string shortEntry = firstShortEntry(c.entries);
    // Three outcomes: a limit was exceeded and its cause is reported, the entry ends early, or the
    // copy succeeds and the error is empty. In the second, the entry name appears twice, once for
    // the step that failed and once in the zip reader's own message.
    std::string want = !c.cause.empty() ? "redact: " + c.cause
                       : c.declaresMoreThanItHolds
                           ? "redact: " + shortEntry + ": zip: truncated entry \"" + shortEntry + "\""
                           : "";
    EXPECT_EQ(err, want) << c.name;
    // A refused package leaves neither an output nor a temporary file behind.
    if (!want.empty()) {
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.docx"}) << c.name;
    }
  }
}

// Raw deflate of n zero bytes, made in chunks.
std::string deflatedZeros(uint64_t n) {
  z_stream z{};
  // Negative window bits select raw deflate without the zlib header and trailer, which is the form
  // a zip entry holds.
  deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string zeros(1 << 20, '\0'), out, buf(1 << 16, '\0');
  for (uint64_t left = n; left > 0 || z.avail_in > 0;) {
    // Feeds at most 1 MiB at a time, so the full content never has to be in memory. For 104857601
    // bytes this makes 100 full chunks and a last one of a single byte.
    std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(left, zeros.size()));
    left -= take;
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(take);
    // Only the last chunk finishes the stream. Finishing earlier would end it before all bytes are
    // in, and never finishing would leave it without its end.
    int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled output buffer means that deflate may hold more, so it is called again
    // until some room is left.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf.data());
      z.avail_out = static_cast<uInt>(buf.size());
      deflate(&z, flush);
      out.append(buf.data(), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&z);
  return out;
}

TEST(DocxRewrite, ContentLongerThanDeclaredFails) {
  // Declares 10 bytes but inflates to one byte more than the limit: written
  // raw with a forged directory. The copy stops at the 11th byte.
  const uint64_t size = 104857601;
  // Built once before the loop, because compressing this much for each name would be slow.
  std::string stream = deflatedZeros(size);
  // The cause names the cleaned entry, the step the entry as stored.
  for (auto [name, cleaned] :
       std::vector<std::pair<std::string, std::string>>{{"word/media/big.bin", "word/media/big.bin"},
                                                        {"word/document.xml", "word/document.xml"},
                                                        {"../word\\media/big.bin", "word/media/big.bin"}}) {
    ordavix::testing::TempDir dir;
    zipFile z = zipOpen64((dir.file("in.docx")).c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    // The 1 before the last argument selects raw mode: the stream is written as it is, and the
    // size and checksum are supplied when the entry is closed.
    zipOpenNewFileInZip2_64(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1, 0);
    zipWriteInFileInZip(z, stream.data(), static_cast<unsigned>(stream.size()));
    // Declares 10 bytes with checksum 0. The checksum does not match either, but the size error is
    // reported, because the copy stops before the end of the content.
    zipCloseFileInZipRaw64(z, 10, 0);
    zipClose(z, nullptr);
    // For the third name, the step shows "../word\\media/big.bin" as stored and the cause shows
    // "word/media/big.bin".
    EXPECT_EQ(
        ErrorOf([&] { RedactDOCXWithReplacement(dir.file("in.docx"), dir.file("out.docx"), {}, nullptr); }),
        "redact: " + name + ": docx: entry " + cleaned + " inflates past its declared size");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.docx"});
  }
}

TEST(DocxRewrite, DamagedEntriesFailWithoutOutput) {
  ordavix::testing::TempDir dir;
  // A stored entry whose bytes do not match the directory's checksum.
  zipFile z = zipOpen64((dir.file("in.docx")).c_str(), APPEND_STATUS_CREATE);
  zip_fileinfo info{};
  zipOpenNewFileInZip2_64(z, "word/media/x.bin", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, 0);
  zipWriteInFileInZip(z, "abc", 3);
  // Raw mode takes the size and checksum from the caller: the length 3 is right, so only the
  // checksum can cause the failure.
  zipCloseFileInZipRaw64(z, 3, 12345);
  zipClose(z, nullptr);
  // The stream is a temporary object, so the file is flushed and closed at the end of this
  // statement, before the rewrite starts.
  std::ofstream(dir.file("out.docx")) << "previous output";
  EXPECT_EQ(
      ErrorOf([&] { RedactDOCXWithReplacement(dir.file("in.docx"), dir.file("out.docx"), {}, nullptr); }),
      "redact: word/media/x.bin: zip: checksum error");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.docx", "out.docx"}));
  // The earlier output survives because the destination is replaced only after a complete copy has
  // been written under a temporary name.
  EXPECT_EQ(readFileBytes(dir.file("out.docx")), "previous output");
}

TEST(DocxRewrite, FailuresLeaveNoTemporaryFileAndKeepTheDestination) {
  // In the second case "Jane" really lies at 5 to 9 of "Call Jane now", so the bytes from 4 to 8
  // are " Jan". Such an entity belongs to another text, and the rewrite refuses it rather than
  // replace the wrong bytes.
  struct Case {
    const char* name;
    std::string document;
    std::vector<Entity> entities;
    std::string error;
  } cases[] = {
      {"unreadable part", wordDocument("<w:p><!-- open"), {}, "redact: word/document.xml: docx xml: "},
      {"offsets of another text",
       wordDocument("<w:p><w:r><w:t>Call Jane now</w:t></w:r></w:p>"),
       {Entity{"person", "Jane", 4, 8, 1, "", ""}},
       "redact: word/document.xml: scan document.xml: entity \"person\" at bytes 4-8 does not match the "
       "document text"},
  };
  for (const auto& c : cases) {
    ordavix::testing::TempDir dir;
    writePackage(dir.file("in.docx"), {{"word/document.xml", c.document}});
    std::ofstream(dir.file("out.docx")) << "previous output";
    std::string err = ErrorOf(
        [&] { RedactDOCXWithReplacement(dir.file("in.docx"), dir.file("out.docx"), c.entities, nullptr); });
    // Compares only the beginning, since the parser's own wording follows in the first case.
    EXPECT_EQ(err.substr(0, c.error.size()), c.error) << c.name;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.docx", "out.docx"})) << c.name;
    EXPECT_EQ(readFileBytes(dir.file("out.docx")), "previous output");
  }
}

TEST(DocxRewrite, OpenAndCreateErrors) {
  ordavix::testing::TempDir dir;
  // Searching backwards from position 0 can match only at the start, so this checks a prefix and
  // leaves the system's wording open.
  EXPECT_EQ(ErrorOf([&] {
              RedactDOCXWithReplacement(dir.file("missing.docx"), dir.file("out.docx"), {}, nullptr);
            }).rfind("redact: open src: ", 0),
            0u);
  std::ofstream(dir.file("not.docx")) << "not a zip";
  EXPECT_EQ(
      ErrorOf([&] { RedactDOCXWithReplacement(dir.file("not.docx"), dir.file("out.docx"), {}, nullptr); }),
      "redact: open src: zip: not a valid zip file");
  // The source has to be a readable zip here. Otherwise opening it would fail first and the
  // missing destination folder would never be reached.
  writePackage(dir.file("in.docx"), {{"a", "b"}});
  std::string err = ErrorOf(
      [&] { RedactDOCXWithReplacement(dir.file("in.docx"), dir.file("nofolder/out.docx"), {}, nullptr); });
  EXPECT_EQ(err.rfind("redact: create temp: ", 0), 0u) << err;
  EXPECT_NE(err.find("no such file or directory"), std::string::npos) << err;
}

TEST(DocxRewrite, RefusesToWriteOverTheSource) {
  ordavix::testing::TempDir dir;
  writePackage(dir.file("in.docx"), {{"word/document.xml", wordDocument("<w:p/>")}});
  fs::create_hard_link(dir.file("in.docx"), dir.file("hard.docx"));
  fs::create_symlink(dir.file("in.docx"), dir.file("link.docx"));
  fs::create_directory_symlink(dir.path(), dir.file("linkdir"));
  std::string before = readFileBytes(dir.file("in.docx"));
  // Each path leads to the source in a different way: directly, by hard link, by symbolic link,
  // through a linked folder, in other letter case, and through a folder "sub" that is never
  // created. The last two must be refused even where the file system itself would not resolve them
  // to the source.
  for (std::string dst :
       {dir.file("in.docx"), dir.file("hard.docx"), dir.file("link.docx"), dir.file("linkdir/in.docx"),
        dir.file("IN.DOCX"), (dir.file("sub")) + "/../in.docx"}) {
    // Caught by hand because callers can test for the kind of error, not just its message. The
    // failure is recorded without stopping, so the remaining paths are still tried.
    try {
      RedactDOCXWithReplacement(dir.file("in.docx"), dst, {}, nullptr);
      ADD_FAILURE() << dst;
    } catch (const Error& e) {
      EXPECT_TRUE(e.Is(kOverwritesSource)) << dst;
      EXPECT_EQ(e.message(),
                "redact: output would overwrite the original file: choose a different name or folder");
    }
  }
  EXPECT_EQ(readFileBytes(dir.file("in.docx")), before);
  // No temporary file and no second copy under another spelling has appeared.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"hard.docx", "in.docx", "link.docx", "linkdir"}));
}

}  // namespace
}  // namespace ordavix::docs

namespace ordavix::docs {
namespace {

using namespace rewrite_test;

TEST(DocxRewriteReal, RedactsALibreOfficeDocumentWithLinksTablesAndComments) {
  std::string src = (fs::path(ordavix::testing::SourceDir()) / "tests/fixtures/docs/lo-links.docx").string();
  ordavix::testing::TempDir dir;
  std::string body = extractDOCX(src);
  auto first = [&](const std::string& text, const std::string& label) {
    auto at = body.find(text);
    return pii::Entity{label, text, static_cast<int64_t>(at), static_cast<int64_t>(at + text.size()), 1,
                       "",    ""};
  };
  std::vector<pii::Entity> entities{first("Peter Brunner", "person"), first("Marie-Claire Dubois", "person"),
                                    first("Ann Meier", "person"),
                                    first("CH93 0076 2011 6238 5295 7", "iban")};
  // The list above holds only the first place of each text. This adds the repeats: four entities
  // lead to six replacements in the expected text.
  std::vector<pii::Entity> all = pii::augmentWithMissedOccurrences(body, entities);
  // The comment is not part of the body text, so its entity is passed by text in the side list.
  std::vector<pii::Entity> side{{"person", "Peter Brunner", 0, 13, 1, "", ""}};
  RedactDOCXWithAncillaryEntities(src, dir.file("out.docx"), all, nullptr, side);

  std::string text = extractDOCX(dir.file("out.docx"));
  // Numbers, dates and addresses for which no entity was given stay, as do the tab, the
  // typographic quotes and the characters that XML has to escape.
  EXPECT_EQ(text,
            "Kontakt: [REDACTED], Akte 2024-17.\n"
            "Mandantin [REDACTED] & Söhne <Genf>\tCHE-123.456.789\nIBAN [REDACTED]\n"
            "Klägerin\n[REDACTED]\nBeklagter\n[REDACTED], Bahnhofstrasse 3, 8001 Zürich\n"
            "Bemerkung zur Zahlung von CHF 12’500.–.\n\nAnnual report — [REDACTED], „Zitat“ und ‘quote’.\n");
  auto side_texts = ExtractAncillaryTexts(dir.file("out.docx"));
  ASSERT_EQ(side_texts.size(), 1u);
  EXPECT_EQ(side_texts[0].Text, "Rückfrage bei [REDACTED]\n");
  std::string rels = partOf(dir.file("out.docx"), "word/_rels/document.xml.rels");
  EXPECT_NE(rels.find(std::string("Target=\"") + std::string(detail::kRedactedMailTarget) + "\""),
            std::string::npos);
  EXPECT_EQ(rels.find("peter.brunner"), std::string::npos);
  EXPECT_NE(rels.find("https://example.ch/akte/2024-17"), std::string::npos);
  std::string comments = partOf(dir.file("out.docx"), "word/comments.xml");
  // The comment's author is not among the entities. The name goes because author attributes are
  // overwritten regardless.
  EXPECT_EQ(comments.find("Paul Martin"), std::string::npos);
  EXPECT_NE(comments.find("w:author=\"Anonymized\""), std::string::npos);
  // The same holds for the document properties: the name looked for here was never passed as an
  // entity.
  for (auto& [name, data] : readPackage(dir.file("out.docx"))) {
    if (name.starts_with("docProps/")) {
      EXPECT_EQ(data.find("Anna Schmid"), std::string::npos) << name;
    }
  }
}

}  // namespace
}  // namespace ordavix::docs
