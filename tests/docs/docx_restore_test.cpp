/*
 * Checks that restoring a pseudonymised DOCX puts the originals back in place of their markers and
 * leaves all else as it was. The tests craft small packages in a temporary folder, run the restore
 * with a map from marker to original, and compare the raw XML of the output, so changes to the
 * markup show up too. Failing runs are checked for their exact message or its start, and for what
 * they leave behind: an earlier output must stay intact and no temporary file may remain.
 */
#include "internal/docs/docx_restore.h"

#include <gtest/gtest.h>

#include "internal/base/error.h"
#include "internal/docs/same_path.h"
#include "tests/docs/package_limit_cases.h"
#include "tests/docs/rewrite_support.h"

namespace ordavix::docs {
namespace {

using namespace rewrite_test;

std::string paragraph(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
// The text goes in as raw XML, so callers escape it themselves. xml:space="preserve" keeps blanks
// at the ends significant, which matters once a marker is cut out of a run.
std::string run(const std::string& text) {
  return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// Originals are stored unescaped; the restore has to escape "&", "<" and ">" when it writes them.
// The empty original is a valid entry: its marker is removed and nothing is put in its place.
const PseudonymToOriginal kMap = {
    {"[[PII_PERSON_001]]", "Anna Meier"},
    {"[[PII_PERSON_001_B]]", "Meier"},
    {"[[PII_ORGANIZATION_001]]", "Weiß & Söhne <AG>"},
    {"[[PII_LOCATION_001]]", ""},
};

// The restored body part of a one-part package.
std::string restoreBody(const std::string& body, const PseudonymToOriginal& map = kMap) {
  ordavix::testing::TempDir dir;
  writePackage(dir.file("in.docx"), {{"word/document.xml", wordDocument(body)}});
  DepseudonymizeDOCX(dir.file("in.docx"), dir.file("out.docx"), map);
  return partOf(dir.file("out.docx"), "word/document.xml");
}

// Markers match in any letter case and without word boundaries, since editing or translation may
// change what surrounds them. When a marker spans several runs, the original goes into the run
// where it starts and the others lose their share but are kept: "[[PII_", "PERSON_", "001]]!"
// becomes "Anna Meier", "", "!". Deleted text and field instructions are matched within a single
// element.
TEST(DepseudonymizeDOCX, RestoresMarkersAsTheyComeBack) {
  struct Case {
    const char* name;
    std::string body;
    std::string want;
  } cases[] = {
      {"marker in one run", paragraph(run("Dear [[PII_PERSON_001]],")), paragraph(run("Dear Anna Meier,"))},
      {"lower-cased by a translation", paragraph(run("Sehr geehrte [[pii_person_001]]")),
       paragraph(run("Sehr geehrte Anna Meier"))},
      {"split over two runs", paragraph(run("To [[PII_PER") + run("SON_001]] and")),
       paragraph(run("To Anna Meier") + run(" and"))},
      {"split over three runs, the middle one emptied",
       paragraph(run("[[PII_") + run("PERSON_") + run("001]]!")),
       paragraph(run("Anna Meier") + run("") + run("!"))},
      {"the longer variant first", paragraph(run("[[PII_PERSON_001_B]] / [[PII_PERSON_001]]")),
       paragraph(run("Meier / Anna Meier"))},
      {"glued to the words around it", paragraph(run("x[[PII_PERSON_001_B]]y")), paragraph(run("xMeiery"))},
      {"originals escaped", paragraph(run("[[PII_ORGANIZATION_001]]")),
       paragraph(run("Weiß &amp; Söhne &lt;AG&gt;"))},
      {"an empty original removes its marker", paragraph(run("in [[PII_LOCATION_001]].")),
       paragraph(run("in ."))},
      {"deleted text and field instructions, each element alone",
       paragraph("<w:del><w:r><w:delText>[[PII_PERSON_001]]</w:delText></w:r></w:del>"
                 "<w:r><w:instrText> HYPERLINK \\o \"[[PII_PERSON_001_B]]\" </w:instrText></w:r>"),
       paragraph("<w:del><w:r><w:delText>Anna Meier</w:delText></w:r></w:del>"
                 "<w:r><w:instrText> HYPERLINK \\o \"Meier\" </w:instrText></w:r>")},
      {"unknown markers stay", paragraph(run("[[PII_PERSON_002]]")), paragraph(run("[[PII_PERSON_002]]"))},
  };
  for (const auto& c : cases) EXPECT_EQ(restoreBody(c.body), wordDocument(c.want)) << c.name;
}

TEST(DepseudonymizeDOCX, RestoresTheTextPartsAndCopiesEverythingElse) {
  ordavix::testing::TempDir dir;
  const std::string marker = run("[[PII_PERSON_001]]");
  const std::string restored = run("Anna Meier");
  auto part = [](const std::string& root, const std::string& content) {
    return "<w:" + root + " " + kW + ">" + content + "</w:" + root + ">";
  };
  // Several entries hold the marker but must come out unchanged: the glossary, the core properties
  // and the image. The author names and the mail address must survive as well, because restoring
  // does not scrub metadata as redaction does.
  std::vector<CraftedEntry> in = {
      {"[Content_Types].xml", "<Types/>"},
      {"word/document.xml", wordDocument(paragraph(marker))},
      {"word/header2.xml", part("hdr", paragraph(marker))},
      {"word/footer1.xml", part("ftr", paragraph(marker))},
      {"word/footnotes.xml", part("footnotes", paragraph(marker))},
      {"word/endnotes.xml", part("endnotes", paragraph(marker))},
      {"word/comments.xml", part("comments", "<w:comment w:author=\"Jane Doe\" w:initials=\"JD\">" +
                                                 paragraph(marker) + "</w:comment>")},
      {"word/glossary/document.xml", part("document", paragraph(marker))},
      {"docProps/core.xml",
       "<cp:coreProperties><dc:creator>Jane Doe [[PII_PERSON_001]]</dc:creator></cp:coreProperties>"},
      {"word/_rels/document.xml.rels",
       R"(<Relationships><Relationship Id="r1" Target="mailto:jane@example.com" TargetMode="External"/></Relationships>)"},
      {"../word/styles.xml", "<w:styles/>"},
      {"word/media/image1.png", std::string("\x89PNG\0[[PII_PERSON_001]]", 23), 0},
  };
  writePackage(dir.file("in.docx"), in);
  std::string before = readFileBytes(dir.file("in.docx"));
  DepseudonymizeDOCX(dir.file("in.docx"), dir.file("out.docx"), kMap);

  auto out = readPackage(dir.file("out.docx"));
  ASSERT_EQ(out.size(), in.size());
  // Comparing by index also proves that the entries keep their order. The name is taken from the
  // output, because one entry is renamed on the way.
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::string& name = out[i].first;
    // The glossary's document.xml lies in a subfolder and so does not count as text here.
    bool text = name == "word/document.xml" || name.starts_with("word/header") ||
                name.starts_with("word/footer") || name == "word/footnotes.xml" ||
                name == "word/endnotes.xml" || name == "word/comments.xml";
    std::string want = in[i].data;
    // Replaces a single occurrence, which is enough because each text part was built with one
    // marker. A text part without the marker would make replace throw, as find would return npos.
    if (text) want.replace(want.find(marker), marker.size(), restored);
    EXPECT_EQ(out[i].second, want) << name;
  }
  // Entry 10 went in as "../word/styles.xml"; the output must not carry a name that leads out of
  // the folder it is unpacked to.
  EXPECT_EQ(out[10].first, "word/styles.xml");
  EXPECT_EQ(readFileBytes(dir.file("in.docx")), before);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.docx", "out.docx"}));
}

// The map has an entry, so it is not refused as empty, but its key is the empty string. Such a key
// would match at every position if it were searched for, so it has to be skipped and the parts
// copied unchanged.
TEST(DepseudonymizeDOCX, OnlyEmptyPseudonymsRestoreNothing) {
  ordavix::testing::TempDir dir;
  std::vector<CraftedEntry> in = {{"word/document.xml", wordDocument(paragraph(run("[[PII_PERSON_001]]")))},
                                  {"word/header1.xml", "<w:hdr/>"}};
  writePackage(dir.file("in.docx"), in);
  DepseudonymizeDOCX(dir.file("in.docx"), dir.file("out.docx"), {{"", "Anna"}});
  auto out = readPackage(dir.file("out.docx"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].second, in[0].data);
  EXPECT_EQ(out[1].second, in[1].data);
}

// The map is empty, which is an error of its own. Getting the overwrite error instead proves that
// the paths are compared first.
TEST(DepseudonymizeDOCX, RefusesItsSourceBeforeLookingAtTheMap) {
  ordavix::testing::TempDir dir;
  writePackage(dir.file("in.docx"), {{"word/document.xml", wordDocument("<w:p/>")}});
  fs::create_symlink(dir.file("in.docx"), dir.file("link.docx"));
  std::string before = readFileBytes(dir.file("in.docx"));
  // The source is named directly, through a symbolic link, and in another letter case, which means
  // the same file on a case-insensitive file system.
  for (std::string dst : {dir.file("in.docx"), dir.file("link.docx"), dir.file("IN.docx")}) {
    try {
      DepseudonymizeDOCX(dir.file("in.docx"), dst, {});
      ADD_FAILURE() << dst;
    } catch (const Error& e) {
      // The error kind is checked apart from the message, so that callers can recognise this case
      // without comparing text.
      EXPECT_TRUE(e.Is(kOverwritesSource)) << dst;
      EXPECT_EQ(
          e.message(),
          "depseudonymize: output would overwrite the original file: choose a different name or folder");
    }
  }
  EXPECT_EQ(readFileBytes(dir.file("in.docx")), before);
}

TEST(DepseudonymizeDOCX, PackageLimits) {
  // The restore copies every entry: one that declares more than it holds is
  // refused as truncated once the limits have let it through.
  for (const auto& c : packageLimitCases()) {
    ordavix::testing::TempDir dir;
    writePackage(dir.file("in.docx"), c.entries);
    // An earlier output shows whether a refused restore touches its destination.
    std::ofstream(dir.file("out.docx")) << "previous output";
    std::string shortEntry = firstShortEntry(c.entries);
    // A broken limit is reported first; truncation is expected only where no limit is broken. An
    // empty string means that the restore must succeed.
    std::string want = !c.cause.empty() ? "depseudonymize: " + c.cause
                       : c.declaresMoreThanItHolds
                           ? "depseudonymize: " + shortEntry + ": zip: truncated entry \"" + shortEntry + "\""
                           : "";
    EXPECT_EQ(ErrorOf([&] { DepseudonymizeDOCX(dir.file("in.docx"), dir.file("out.docx"), kMap); }), want)
        << c.name;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.docx", "out.docx"})) << c.name;
    // After a success the old content has been replaced, so it is compared for refused packages
    // alone.
    if (!want.empty()) {
      EXPECT_EQ(readFileBytes(dir.file("out.docx")), "previous output") << c.name;
    }
  }
}

// The position in the scanner error is where the comment opens: <w:ftr> takes 7 bytes, <w:t> 5,
// "a" 1 and </w:t> 6, which puts "<!--" at byte 19.
TEST(DepseudonymizeDOCX, ErrorsLeaveNoOutput) {
  struct Case {
    const char* name;
    std::vector<CraftedEntry> entries;  // empty: the source is not a zip file
    PseudonymToOriginal map;
    std::string error;
  } cases[] = {
      {"empty map", {{"word/document.xml", "<w:document/>"}}, {}, "depseudonymize: empty pseudonym map"},
      {"not a zip file", {}, kMap, "depseudonymize: open src: zip: not a valid zip file"},
      {"scanner error",
       {{"word/footer1.xml", "<w:ftr><w:t>a</w:t><!-- open"}},
       kMap,
       "depseudonymize: word/footer1.xml: unterminated comment at byte 19"},
  };
  for (const auto& c : cases) {
    ordavix::testing::TempDir dir;
    if (c.entries.empty()) {
      std::ofstream(dir.file("in.docx")) << "not a zip";
    } else {
      writePackage(dir.file("in.docx"), c.entries);
    }
    std::ofstream(dir.file("out.docx")) << "previous output";
    std::string before = readFileBytes(dir.file("in.docx"));
    EXPECT_EQ(ErrorOf([&] { DepseudonymizeDOCX(dir.file("in.docx"), dir.file("out.docx"), c.map); }), c.error)
        << c.name;
    // The folder must hold the same two names as before, so a temporary file left over from the
    // failed run would show up here.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.docx", "out.docx"})) << c.name;
    EXPECT_EQ(readFileBytes(dir.file("out.docx")), "previous output") << c.name;
    EXPECT_EQ(readFileBytes(dir.file("in.docx")), before) << c.name;
  }
  ordavix::testing::TempDir dir;
  // These two messages end in text that depends on the system, so just their beginning is
  // compared; rfind with position 0 tests for a prefix.
  EXPECT_EQ(ErrorOf([&] {
              DepseudonymizeDOCX(dir.file("missing.docx"), dir.file("out.docx"), kMap);
            }).rfind("depseudonymize: open src: open ", 0),
            0u);
  // The target folder does not exist, and the failure comes from creating the temporary file,
  // which shows that it is made next to the destination.
  writePackage(dir.file("in.docx"), {{"a", "b"}});
  EXPECT_EQ(ErrorOf([&] {
              DepseudonymizeDOCX(dir.file("in.docx"), dir.file("nofolder/out.docx"), kMap);
            }).rfind("depseudonymize: create temp: ", 0),
            0u);
}

}  // namespace
}  // namespace ordavix::docs
