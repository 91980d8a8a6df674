// The leak fixture: one person's name, IBAN and e-mail address in every place
// an office document keeps them (tests/fixtures/docs/lo-leaks.docx, built by
// scripts/make_leak_fixture.py from a LibreOffice document). Redacted and
// pseudonymised copies must hold none of them in any entry, in any spelling,
// and still open in LibreOffice.
#include <gtest/gtest.h>

#include <filesystem>

#include "internal/docs/document_xml.h"
#include "internal/docs/docx_restore.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/docx_underline.h"
#include "internal/docs/extract.h"
#include "internal/docs/text_runs.h"
#include "internal/docs/xml_content.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/pseudonym.h"
#include "internal/pii/text_key.h"
#include "tests/docs/rewrite_support.h"
#include "tests/support/probe_runner.h"

namespace ordavix::docs {
namespace {

using namespace rewrite_test;
using pii::Entity;

// Three tests rewrite one fixture document into a temporary directory and judge the copies by
// their bytes, by their extracted text or by what LibreOffice makes of them. findings() looks the
// identifiers up in the body text and builds the entity lists that the rewriters take; leaksIn()
// then searches the written package for the spellings in leakNeedles(). Another test runs that
// search on the untouched fixture, so that an empty result on a copy carries meaning. The last
// test leaves the fixture aside and feeds small crafted packages to the rewriters, which must
// refuse them.
const std::string kName = "Anna Meier";
// The grouping blanks matter: findings() looks this value up byte for byte in the body text and
// throws if it is not there.
const std::string kIban = "CH93 0076 2011 6238 5295 7";
const std::string kMail = "anna.meier@example.ch";

std::string fixture() {
  return (fs::path(ordavix::testing::SourceDir()) / "tests/fixtures/docs/lo-leaks.docx").string();
}

// The cast to unsigned char is required, since std::tolower is undefined for negative values and
// the data searched here includes UTF-8 and binary entries.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Little-endian without a byte-order mark: "Ab" becomes 41 00 62 00. This holds for ASCII input
// only, and a caller that needs the mark has to put it in front.
std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

// Every spelling in which the three identifiers could survive, lower-cased:
// the surname alone covers the name's joined, percent-encoded and possessive
// forms; the IBAN with and without blanks; the mail address and its local part.
std::vector<std::string> leakNeedles() {
  // Needles must be written in lower case, because leaksIn() folds the data and the entry names
  // but not the needles.
  std::vector<std::string> needles{"meier",     "ch93 0076",    "ch93%200076", "ch9300762011623852957",
                                   "6238 5295", "93 0076 2011", "anna.meier",  "anna%2emeier"};
  // The loop runs over a copy, since push_back on the vector being walked would invalidate its
  // iterators. The eight spellings become sixteen.
  for (std::string n : std::vector<std::string>(needles)) needles.push_back(utf16(n));
  return needles;
}

// The entries (name, inflated bytes) that hold a needle, as "name: needle".
std::vector<std::string> leaksIn(const std::string& path) {
  std::vector<std::string> found;
  for (auto& [name, data] : readPackage(path)) {
    std::string folded = lower(data);
    for (const std::string& needle : leakNeedles()) {
      // The entry's name is searched as well as its contents, as a file name can carry an
      // identifier too. An entry is listed once for each needle it holds, so one part may appear
      // several times.
      if (folded.find(needle) != std::string::npos || lower(name).find(needle) != std::string::npos) {
        found.push_back(name + ": " + needle);
      }
    }
  }
  return found;
}

// Body entities carry byte offsets into the text that extractDOCX returns for the same file, so
// they are valid for that file only. Side entities have the range 0 to 0 and are told apart by
// their value and label alone.
struct Findings {
  std::vector<Entity> body;   // the reviewed entities: first occurrence of each identifier
  std::vector<Entity> sweep;  // their further occurrences in the body text
  std::vector<Entity> side;
};

// Takes the first occurrence of each identifier and stores it as a half-open byte range: "Anna
// Meier" found at 40 gives 40 and 50. An absent identifier throws, because an entity built from
// npos would make the later checks meaningless.
Findings findings(const std::string& src) {
  std::string text = extractDOCX(src);
  Findings f;
  for (auto [value, label] : {std::pair{kName, "person"}, {kIban, "iban"}, {kMail, "email"}}) {
    auto at = text.find(value);
    if (at == std::string::npos) throw std::runtime_error("not in body: " + value);
    f.body.push_back(
        Entity{label, value, static_cast<int64_t>(at), static_cast<int64_t>(at + value.size()), 1, "", ""});
    f.side.push_back(Entity{label, value, 0, 0, 1, "", ""});
  }
  // The sweep comes after the loop because it needs the complete body list to know which values to
  // look for again.
  f.sweep = pii::SweepMissedOccurrences(text, f.body);
  return f;
}

// The decoded contents of the part's elements with this local name.
std::vector<std::string> elementTexts(const std::string& part, const std::string& localName) {
  std::vector<std::string> out;
  // The ranges are byte offsets into the raw XML, so each piece is cut out first and decoded
  // afterwards. Decoding the part first would shift them: "&amp;" is five bytes raw and one
  // decoded.
  for (const textRange& r : findElementTextRanges(part, {localName})) {
    out.push_back(decodeXMLText(part.substr(static_cast<std::size_t>(r.byteStart),
                                            static_cast<std::size_t>(r.byteEnd - r.byteStart))));
  }
  return out;
}

// Reads the attribute from the first place where tagStart occurs. The added 2 steps over the
// equals sign and the opening quote, so for w:name the value begins 8 bytes after the match. If
// the tag is missing, the returned text says so and the caller's comparison fails with a readable
// message.
std::string attrValue(const std::string& part, const std::string& tagStart, const std::string& attr) {
  auto at = part.find(tagStart);
  if (at == std::string::npos) return "(no " + tagStart + ")";
  auto value = part.find(attr + "=\"", at);
  auto end = part.find('"', value + attr.size() + 2);
  return part.substr(value + attr.size() + 2, end - value - attr.size() - 2);
}

// Compared as a whole vector, so wording and order both count, and both rewriters must report the
// same list. The pictures image1.png and image3.jpeg are kept and lose only their text metadata,
// while image2.png goes together with the embedded object it belonged to.
const std::vector<std::string> kExpectedWarnings{
    "text metadata was removed from the picture word/media/image1.png",
    "the picture word/media/image2.png of a removed embedded object was removed",
    "text metadata was removed from the picture word/media/image3.jpeg",
    "embedded object word/embeddings/oleObject1.bin was removed: it cannot be redacted",
    "embedded object word/embeddings/Microsoft_Excel_Sheet1.xlsx was removed: it cannot be redacted",
    "custom XML data customXml/item1.xml was removed: it cannot be redacted",
    "custom XML data customXml/itemProps1.xml was removed: it cannot be redacted",
    "the thumbnail picture docProps/thumbnail.jpeg was removed: it shows the document unredacted",
};

TEST(DocxLeaks, TheFixtureHoldsTheIdentifiersEverywhere) {
  // Guards the fixture itself: every place the rewriter must clean is there.
  auto leaks = leaksIn(fixture());
  for (const char* part :
       {"word/document.xml", "word/header1.xml", "word/footer1.xml", "word/footnotes.xml",
        "word/comments.xml", "word/settings.xml", "word/_rels/document.xml.rels",
        "word/_rels/settings.xml.rels", "docProps/core.xml", "docProps/app.xml", "docProps/custom.xml",
        "word/media/image1.png", "word/media/image3.jpeg", "word/embeddings/oleObject1.bin",
        "word/charts/chart1.xml", "word/diagrams/data1.xml", "word/diagrams/drawing1.xml",
        "word/glossary/document.xml", "customXml/item1.xml"}) {
    // leaksIn() writes "name: needle", so a prefix test on the part name is enough, and one hit
    // per part satisfies it.
    EXPECT_TRUE(std::any_of(leaks.begin(), leaks.end(), [&](const std::string& l) {
      return l.starts_with(part);
    })) << part;
  }
}

TEST(DocxLeaks, RedactedAndPseudonymisedCopiesHoldNoIdentifier) {
  ordavix::testing::TempDir dir;
  const std::string src = fixture();
  // Kept to show after both runs that neither rewriter touched its source file.
  const std::string before = readFileBytes(src);
  Findings f = findings(src);
  // The redacting rewriter takes one body list, so the first occurrences and the swept ones are
  // joined here. The pseudonymising one receives them as separate arguments.
  std::vector<Entity> all = f.body;
  all.insert(all.end(), f.sweep.begin(), f.sweep.end());

  RewriteResult redacted =
      RedactDOCXWithAncillaryEntities(src, dir.file("redacted.docx"), all, nullptr, f.side);
  RewriteResult pseudo =
      RedactDOCXPseudonymsWithAncillaryAndSweep(src, dir.file("pseudo.docx"), f.body, {}, f.side, f.sweep);
  EXPECT_EQ(redacted.Warnings, kExpectedWarnings);
  EXPECT_EQ(pseudo.Warnings, kExpectedWarnings);
  EXPECT_EQ(readFileBytes(src), before);

  for (const std::string& out : {dir.file("redacted.docx"), dir.file("pseudo.docx")}) {
    // Comparing with an empty vector, rather than asking whether it is empty, makes a failure
    // print the entries and needles that leaked.
    EXPECT_EQ(leaksIn(out), std::vector<std::string>{}) << out;
    for (auto& [name, data] : readPackage(out)) {
      if (name.ends_with(".xml") || name.ends_with(".rels")) {
        // Cutting text and elements out of markup can leave it malformed, so each XML and
        // relationship part is parsed again. ErrorOf gives an empty string when nothing is thrown.
        EXPECT_EQ(ErrorOf([&] { parseDocumentXML(data); }), "") << name;
      }
    }
    std::string doc = partOf(out, "word/document.xml");
    // Field keywords stay; the bookmark and every reference to it carry one new name.
    EXPECT_EQ(elementTexts(doc, "instrText"),
              (std::vector<std::string>{" REF Bookmark1 \\h ", " DOCVARIABLE Mandantin "}));
    // The REF field above, this bookmark and the hyperlink anchor below must agree, or the
    // reference and the link would lead nowhere.
    EXPECT_EQ(attrValue(doc, "<w:bookmarkStart", "w:name"), "Bookmark1");
    EXPECT_EQ(attrValue(doc, "<w:hyperlink w:anchor", "w:anchor"), "Bookmark1");
    // The instrText list above has no MERGEFIELD, so this keyword stands elsewhere in the part and
    // needs a check of its own.
    EXPECT_NE(doc.find("MERGEFIELD "), std::string::npos);
    // The removed object and chart workbook leave no reference behind.
    EXPECT_EQ(doc.find("<w:object"), std::string::npos);
    // externalData is the chart's link to its workbook; with the workbook removed it would point
    // at nothing.
    EXPECT_EQ(partOf(out, "word/charts/chart1.xml").find("externalData"), std::string::npos);
    std::string rels = partOf(out, "word/_rels/document.xml.rels");
    for (const char* gone : {"oleObject1.bin", "image2.png", "customXml"})
      EXPECT_EQ(rels.find(gone), std::string::npos) << gone;
    // A removed part also has to vanish from the content type list, not just from the
    // relationships.
    EXPECT_EQ(partOf(out, "[Content_Types].xml").find("customXml"), std::string::npos);
    // The thumbnail belongs to the package and not to the document, so its relationship is looked
    // for in the top-level file.
    EXPECT_EQ(partOf(out, "_rels/.rels").find("thumbnail"), std::string::npos);
    // Pictures keep their pixels.
    std::string png = partOf(out, "word/media/image1.png"), jpeg = partOf(out, "word/media/image3.jpeg");
    std::string srcPng = partOf(src, "word/media/image1.png"),
                srcJpeg = partOf(src, "word/media/image3.jpeg");
    // A PNG chunk starts with a four-byte length before its type, so stepping back 4 from "IDAT"
    // includes that length. From there to the end of the file the source bytes must reappear
    // unchanged; chunks before the image data may differ.
    EXPECT_NE(png.find(srcPng.substr(srcPng.find("IDAT") - 4)), std::string::npos);
    // FF DB is the JPEG marker for quantization tables. The copy must end with the source bytes
    // from the first such marker on, which leaves the segments before it free to change.
    EXPECT_TRUE(jpeg.ends_with(srcJpeg.substr(srcJpeg.find("\xFF\xDB"))));
  }
  // A replacement in a link target is percent-encoded; the placeholders stand
  // where the identifiers stood.
  std::string rels = partOf(dir.file("redacted.docx"), "word/_rels/document.xml.rels");
  // %5B and %5D are the square brackets of the placeholder. The three placeholders cover two path
  // segments and a query value.
  EXPECT_NE(rels.find("https://example.ch/%5BREDACTED%5D/%5BREDACTED%5D?m=%5BREDACTED%5D"), std::string::npos)
      << rels;
  // Just the placeholder is encoded in this network path; its backslashes and the blanks inside
  // TargetMode are expected exactly as written here.
  EXPECT_NE(rels.find(R"(Target="\\server\%5BREDACTED%5D\akte.docx" TargetMode=" External ")"),
            std::string::npos)
      << rels;
  EXPECT_NE(
      partOf(dir.file("redacted.docx"), "docProps/core.xml").find("<dc:title>Akte [REDACTED]</dc:title>"),
      std::string::npos);
  // Possessive endings stay outside the marker, here the English ’s and below the bare German s,
  // so that putting the name back also restores the inflected form.
  EXPECT_NE(partOf(dir.file("pseudo.docx"), "word/header1.xml").find("[[PII_PERSON_001]]’s file"),
            std::string::npos);
  EXPECT_NE(extractDOCX(dir.file("pseudo.docx")).find("[[PII_PERSON_001]]s Akte"), std::string::npos);
}

TEST(DocxLeaks, RestoringGivesBackEveryPlaceItCovers) {
  ordavix::testing::TempDir dir;
  const std::string src = fixture();
  Findings f = findings(src);
  RedactDOCXPseudonymsWithAncillaryAndSweep(src, dir.file("pseudo.docx"), f.body, {}, f.side, f.sweep);
  // The map has to be built from the same findings that went into the rewriter, so that its
  // markers are those in the copy. Swept occurrences are not added: they repeat values that the
  // body list already holds.
  std::vector<Entity> mapped = pii::PickNonOverlapping(f.body);
  mapped.insert(mapped.end(), f.side.begin(), f.side.end());
  pii::PseudonymMap m = pii::BuildPseudonymMap(mapped);
  PseudonymToOriginal key;
  // Markers leads from an entity key to its marker and Surfaces from the same key to the original
  // text. Joining them on the key turns the map round into marker to original, the direction
  // restoring needs.
  for (const auto& [k, marker] : m.Markers) key[marker] = m.Surfaces.at(k);
  DepseudonymizeDOCX(dir.file("pseudo.docx"), dir.file("back.docx"), key);

  EXPECT_EQ(ExtractText(dir.file("back.docx")), ExtractText(src));
  auto texts = [](const std::string& p) {
    std::vector<std::string> out;
    for (const auto& t : ExtractAncillaryTexts(p)) out.push_back(t.Part + "=" + t.Text);
    return out;
  };
  EXPECT_EQ(texts(dir.file("back.docx")), texts(src));
  // Restoring does not reach field instructions: they still read as in the pseudonymised copy,
  // with the new bookmark name.
  EXPECT_EQ(elementTexts(partOf(dir.file("back.docx"), "word/document.xml"), "instrText"),
            (std::vector<std::string>{" REF Bookmark1 \\h ", " DOCVARIABLE Mandantin "}));
}

TEST(DocxLeaks, LibreOfficeOpensEveryOutput) {
  if (!fs::exists("/usr/bin/soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ordavix::testing::TempDir dir;
  const std::string src = fixture();
  Findings f = findings(src);
  std::vector<Entity> all = f.body;
  all.insert(all.end(), f.sweep.begin(), f.sweep.end());
  RedactDOCXWithAncillaryEntities(src, dir.file("redacted.docx"), all, nullptr, f.side);
  RedactDOCXPseudonymsWithAncillaryAndSweep(src, dir.file("pseudo.docx"), f.body, {}, f.side, f.sweep);
  // A profile directory of its own keeps this run apart from the user's settings and from a
  // LibreOffice that is already open. One call converts both files, each to its own name with the
  // ending .txt in the output directory.
  auto run = ordavix::testing::RunProgram(
      "/usr/bin/soffice",
      {"-env:UserInstallation=file://" + dir.file("lo-profile"), "--headless", "--norestore", "--convert-to",
       "txt:Text (encoded):UTF8,LF,,,", "--outdir", dir.file("txt"), dir.file("redacted.docx"),
       dir.file("pseudo.docx")},
      "");
  // A fatal check, as the text files read next exist only if the conversion worked.
  ASSERT_EQ(run.code, 0) << run.err;
  std::string redacted = readFileBytes(dir.file("txt/redacted.txt"));
  std::string pseudo = readFileBytes(dir.file("txt/pseudo.txt"));
  EXPECT_NE(redacted.find("Mandantin: [REDACTED], IBAN [REDACTED], E-Mail [REDACTED]."), std::string::npos)
      << redacted;
  EXPECT_NE(pseudo.find("Mandantin: [[PII_PERSON_001]], IBAN [[PII_IBAN_001]]"), std::string::npos) << pseudo;
  for (const std::string& text : {redacted, pseudo})
    EXPECT_EQ(lower(text).find("meier"), std::string::npos) << text;
}

// Packages a word processor reads differently from text extraction are
// refused by every rewriter, with no output and no temporary file left.
TEST(DocxLeaks, AmbiguousPackagesAreRefusedWithoutOutput) {
  const std::string body = wordDocument("<w:p><w:r><w:t>Anna Meier</w:t></w:r></w:p>");
  const std::string officeDocument =
      R"(<Relationships><Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/main.xml"/></Relationships>)";
  // FF FE is the little-endian byte-order mark that utf16() leaves out. The name is therefore
  // present in the header, but not in an encoding the rewriters read.
  std::string utf16Header =
      "\xFF\xFE" +
      utf16(
          R"(<?xml version="1.0" encoding="UTF-16"?><w:hdr><w:p><w:r><w:t>Anna Meier</w:t></w:r></w:p></w:hdr>)");
  // The error is the beginning of the message: two cases stop at "docx xml: " and leave the
  // parser's own wording open. In the duplicate case, word\header1.xml counts as the same name as
  // word/header1.xml.
  struct Case {
    const char* name;
    std::vector<CraftedEntry> entries;
    std::string error;  // after "redact: "
  } cases[] = {
      {"duplicate entry",
       {{"word/document.xml", body}, {"word/header1.xml", body}, {"word\\header1.xml", body}},
       "docx: duplicate entry word/header1.xml"},
      {"wrong main part",
       {{"_rels/.rels", officeDocument}, {"word/document.xml", body}, {"word/main.xml", body}},
       "docx: main document is word/main.xml, not word/document.xml"},
      {"unreadable part",
       {{"word/document.xml", body}, {"word/header1.xml", utf16Header}},
       "word/header1.xml: docx xml: "},
      {"entity declaration",
       {{"word/document.xml",
         R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY n "Anna Meier">]><w:document><w:body><w:p><w:r><w:t>&n;</w:t></w:r></w:p></w:body></w:document>)"}},
       "word/document.xml: docx xml: "},
  };
  for (const auto& c : cases) {
    ordavix::testing::TempDir dir;
    writePackage(dir.file("in.docx"), c.entries);
    Entity side{"person", "Anna Meier", 0, 0, 1, "", ""};
    // The lambdas hold dir and side by reference and must run within this loop pass. Both
    // rewriters report under the step "redact", hence the repeated label.
    std::vector<std::pair<std::string, std::function<void()>>> rewriters{
        {"redact",
         [&] {
           RedactDOCXWithAncillaryEntities(dir.file("in.docx"), dir.file("out.docx"), {}, nullptr, {side});
         }},
        {"redact",
         [&] {
           RedactDOCXPseudonymsWithAncillary(dir.file("in.docx"), dir.file("out.docx"), {}, {}, {side});
         }},
    };
    // Restoring and underlining are tried with the duplicate entry alone. Underlining gets no
    // output path, which is why the input's bytes are compared below.
    if (c.error.starts_with("docx: duplicate")) {
      rewriters.emplace_back("depseudonymize", [&] {
        DepseudonymizeDOCX(dir.file("in.docx"), dir.file("out.docx"), {{"[[PII_PERSON_001]]", "Anna Meier"}});
      });
      rewriters.emplace_back("underline", [&] { UnderlineTermsInDOCX(dir.file("in.docx"), {"Anna"}); });
    }
    const std::string before = readFileBytes(dir.file("in.docx"));
    for (auto& [step, rewrite] : rewriters) {
      std::string err = ErrorOf(rewrite);
      std::string expected = step + ": " + c.error;
      EXPECT_EQ(err.substr(0, expected.size()), expected) << c.name << ": " << err;
      // The directory may hold nothing but the input after each attempt, which rules out both an
      // output and a leftover temporary file.
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.docx"}) << c.name;
      EXPECT_EQ(readFileBytes(dir.file("in.docx")), before) << c.name;
    }
  }
}

}  // namespace
}  // namespace ordavix::docs
