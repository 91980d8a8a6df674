/*
 * Checks that runs containing a given term get an underline in their properties, first on XML
 * strings and then on whole packages edited in place. The string tests cover where the underline
 * goes, which runs match and how the start of the enclosing run is found. The package tests check
 * that only the body part changes and that a failure leaves the file byte for byte as it was.
 * Repeating the edit must change nothing, and several tests run it twice to prove that.
 */
#include "internal/docs/docx_underline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "internal/base/error.h"
#include "tests/docs/package_limit_cases.h"
#include "tests/docs/rewrite_support.h"

namespace ordavix::docs {
namespace {

using namespace rewrite_test;

const std::string U = R"(<w:u w:val="single"/>)";
// The complete properties element expected for a run that had none or only an empty one. Where
// properties already exist, only the bare underline is inserted among them.
const std::string RPR = "<w:rPr>" + U + "</w:rPr>";

TEST(AddUnderlineToTerms, EditsTheRunsThatHoldATerm) {
  // Run properties have a fixed order in WordprocessingML, so the underline cannot simply be
  // appended: it goes after size and highlight but before shading, vertical alignment, language,
  // tracked previous properties and extension elements. An underline already present, even with
  // the value "none", leaves the run alone, but one inside the tracked previous properties does
  // not count. Terms match decoded text, so "ß & S" is found in "Weiß &amp; Söhne". Each run is
  // matched by itself, and a part that cannot be parsed comes back unchanged.
  struct Case {
    const char* name;
    std::string in;
    std::vector<std::string> terms;
    std::string want;
  } cases[] = {
      {"a run without properties",
       "<w:r><w:t>Rechtsanwalt</w:t></w:r>",
       {"Rechtsanwalt"},
       "<w:r>" + RPR + "<w:t>Rechtsanwalt</w:t></w:r>"},
      {"a run start tag with attributes",
       R"(<w:r w:rsidR="00A1"><w:t>Basel</w:t></w:r>)",
       {"Basel"},
       R"(<w:r w:rsidR="00A1">)" + RPR + "<w:t>Basel</w:t></w:r>"},
      {"properties before the underline",
       "<w:r><w:rPr><w:b/></w:rPr><w:t>X</w:t></w:r>",
       {"X"},
       "<w:r><w:rPr><w:b/>" + U + "</w:rPr><w:t>X</w:t></w:r>"},
      {"empty properties element",
       "<w:r><w:rPr/><w:t>X</w:t></w:r>",
       {"X"},
       "<w:r>" + RPR + "<w:t>X</w:t></w:r>"},
      {"empty properties with an end tag",
       "<w:r><w:rPr></w:rPr><w:t>X</w:t></w:r>",
       {"X"},
       "<w:r>" + RPR + "<w:t>X</w:t></w:r>"},
      {"an underline of its own, none included",
       R"(<w:r><w:rPr><w:u w:val="none"/></w:rPr><w:t>X</w:t></w:r>)",
       {"X"},
       R"(<w:r><w:rPr><w:u w:val="none"/></w:rPr><w:t>X</w:t></w:r>)"},
      // The underline takes its place in the order of the run properties.
      {"before the properties that follow it",
       R"(<w:r><w:rPr><w:rFonts w:ascii="Arial"/><w:b/><w:sz w:val="24"/><w:szCs w:val="24"/><w:highlight w:val="yellow"/><w:shd w:fill="FF0000"/><w:vertAlign w:val="superscript"/><w:lang w:val="de-CH"/></w:rPr><w:t>X</w:t></w:r>)",
       {"X"},
       R"(<w:r><w:rPr><w:rFonts w:ascii="Arial"/><w:b/><w:sz w:val="24"/><w:szCs w:val="24"/><w:highlight w:val="yellow"/>)" +
           U +
           R"(<w:shd w:fill="FF0000"/><w:vertAlign w:val="superscript"/><w:lang w:val="de-CH"/></w:rPr><w:t>X</w:t></w:r>)"},
      {"before the tracked previous properties, not inside them",
       R"(<w:r><w:rPr><w:i/><w:rPrChange w:id="1" w:author="A"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr><w:t>X</w:t></w:r>)",
       {"X"},
       R"(<w:r><w:rPr><w:i/>)" + U +
           R"(<w:rPrChange w:id="1" w:author="A"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr><w:t>X</w:t></w:r>)"},
      {"an underline only in the tracked previous properties",
       R"(<w:r><w:rPr><w:rPrChange w:id="1"><w:rPr><w:u w:val="double"/></w:rPr></w:rPrChange></w:rPr><w:t>X</w:t></w:r>)",
       {"X"},
       R"(<w:r><w:rPr>)" + U +
           R"(<w:rPrChange w:id="1"><w:rPr><w:u w:val="double"/></w:rPr></w:rPrChange></w:rPr><w:t>X</w:t></w:r>)"},
      {"before extension properties, comments skipped",
       R"(<w:r><w:rPr><!-- <w:lang/> --><w:color w:val="FF0000"/><w14:ligatures w14:val="all"/></w:rPr><w:t>X</w:t></w:r>)",
       {"X"},
       R"(<w:r><w:rPr><!-- <w:lang/> --><w:color w:val="FF0000"/>)" + U +
           R"(<w14:ligatures w14:val="all"/></w:rPr><w:t>X</w:t></w:r>)"},
      {"an attribute value holding >",
       R"(<w:r><w:rPr><w:b w:x="a>b"/></w:rPr><w:t>X</w:t></w:r>)",
       {"X"},
       R"(<w:r><w:rPr><w:b w:x="a>b"/>)" + U + "</w:rPr><w:t>X</w:t></w:r>"},
      // Matching.
      {"case-sensitive, inside longer words",
       "<w:r><w:t>BERN</w:t></w:r><w:r><w:t>Bernese Alps</w:t></w:r>",
       {"Bern"},
       "<w:r><w:t>BERN</w:t></w:r><w:r>" + RPR + "<w:t>Bernese Alps</w:t></w:r>"},
      {"a term split over two runs is not found",
       "<w:r><w:t>Rechts</w:t></w:r><w:r><w:t>anwalt</w:t></w:r>",
       {"Rechtsanwalt"},
       "<w:r><w:t>Rechts</w:t></w:r><w:r><w:t>anwalt</w:t></w:r>"},
      {"decoded text",
       "<w:r><w:t>Weiß &amp; Söhne</w:t></w:r>",
       {"ß & S"},
       "<w:r>" + RPR + "<w:t>Weiß &amp; Söhne</w:t></w:r>"},
      {"empty terms are ignored", "<w:r><w:t>X</w:t></w:r>", {""}, "<w:r><w:t>X</w:t></w:r>"},
      {"a run with two matching text elements is edited once",
       "<w:r><w:t>X</w:t><w:tab/><w:t>X</w:t></w:r>",
       {"X"},
       "<w:r>" + RPR + "<w:t>X</w:t><w:tab/><w:t>X</w:t></w:r>"},
      {"text outside a run",
       "<w:r><w:t>a</w:t></w:r><w:t>X</w:t>",
       {"X"},
       "<w:r><w:t>a</w:t></w:r><w:t>X</w:t>"},
      {"an unreadable part stays",
       "<w:r><w:t>X</w:t></w:r><!-- open",
       {"X"},
       "<w:r><w:t>X</w:t></w:r><!-- open"},
      {"several runs, edits applied from the end",
       "<w:r><w:rPr/><w:t>A</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>B</w:t></w:r><w:r><w:t>A</w:t></w:r>",
       {"A", "B"},
       "<w:r>" + RPR + "<w:t>A</w:t></w:r><w:r><w:rPr><w:b/>" + U + "</w:rPr><w:t>B</w:t></w:r><w:r>" + RPR +
           "<w:t>A</w:t></w:r>"},
  };
  for (const auto& c : cases) {
    // Input and expected text are wrapped in the same paragraph and document, so the comparison
    // also shows that nothing outside the runs was touched.
    std::string once = detail::addUnderlineToTerms(wordDocument("<w:p>" + c.in + "</w:p>"), c.terms);
    EXPECT_EQ(once, wordDocument("<w:p>" + c.want + "</w:p>")) << c.name;
    // In the second pass, each run edited before already has its underline and must be skipped.
    // Otherwise every further call would add another one.
    EXPECT_EQ(detail::addUnderlineToTerms(once, c.terms), once) << c.name << ": not idempotent";
  }
}

TEST(FindEnclosingRunStart, LastRunStartNotClosedBeforeTheIndex) {
  const std::string part =
      R"(<w:p><w:r><w:t>a</w:t></w:r><w:t>b</w:t><w:r w:x="1"><w:rPr/><w:t>c</w:t></w:r></w:p>)";
  auto at = [&](const std::string& s) { return static_cast<int64_t>(part.find(s)); };
  // The index points at the text inside the run, and the result is the offset of the "<" that
  // opens the run.
  EXPECT_EQ(detail::findEnclosingRunStart(part, at("a<")), at("<w:r>"));
  EXPECT_EQ(detail::findEnclosingRunStart(part, at("b<")), -1);  // the run closed before it
  // The search must pass over the first run, which is closed, and recognise a start tag with
  // attributes. The "<w:rPr/>" in between begins with the same letters but is not taken for a run.
  EXPECT_EQ(detail::findEnclosingRunStart(part, at("c<")), at("<w:r "));
  EXPECT_EQ(detail::findEnclosingRunStart(part, 0), -1);
  // The start tag covers bytes 5 to 9 here. Index 9 still lies inside it and finds nothing, while
  // index 10, just after the ">", finds the run.
  EXPECT_EQ(detail::findEnclosingRunStart(part, at("<w:r>") + 4), -1);  // "<w:r>" not wholly before
  EXPECT_EQ(detail::findEnclosingRunStart(part, at("<w:r>") + 5), at("<w:r>"));
  // Index 12 is the "x" after the 7 bytes of "<w:rPr>" and the 5 of "<w:t>".
  EXPECT_EQ(detail::findEnclosingRunStart("<w:rPr><w:t>x</w:t>", 12), -1);  // "<w:rPr" is no run
}

// A package with a body, a header holding the same term, and other parts.
std::vector<CraftedEntry> package() {
  // The header repeats the term so that an edit reaching beyond the body would be noticed. The
  // picture's bytes contain a NUL, hence the explicit length of 9.
  return {
      {"[Content_Types].xml", "<Types/>"},
      {"word/document.xml", wordDocument("<w:p><w:r><w:t>Der Rechtsanwalt</w:t></w:r></w:p>")},
      {"word/header1.xml", "<w:hdr " + kW + "><w:p><w:r><w:t>Rechtsanwalt</w:t></w:r></w:p></w:hdr>"},
      {"word/media/image1.png", std::string("\x89PNG\0data", 9), 0},
  };
}

TEST(UnderlineTermsInDOCX, RewritesOnlyTheBodyInPlace) {
  ordavix::testing::TempDir dir;
  auto in = package();
  // Nothing is left of this name once it is cleaned, so the entry is omitted: five entries go in
  // and four come out.
  in.push_back({"../", "dropped"});
  writePackage(dir.file("doc.docx"), in);
  UnderlineTermsInDOCX(dir.file("doc.docx"), {"Rechtsanwalt"});
  auto out = readPackage(dir.file("doc.docx"));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].second, wordDocument("<w:p><w:r>" + RPR + "<w:t>Der Rechtsanwalt</w:t></w:r></w:p>"));
  // Index 1 is the body, checked above. The other entries must keep their name, content and
  // position.
  for (std::size_t i : {0u, 2u, 3u}) {
    EXPECT_EQ(out[i].first, in[i].name);
    EXPECT_EQ(out[i].second, in[i].data) << in[i].name;
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"doc.docx"});

  std::string once = readFileBytes(dir.file("doc.docx"));
  UnderlineTermsInDOCX(dir.file("doc.docx"), {"Rechtsanwalt"});
  // Compares the whole archive, not just the parts: a second run with nothing to add has to
  // reproduce the file exactly.
  EXPECT_EQ(readFileBytes(dir.file("doc.docx")), once);
}

TEST(UnderlineTermsInDOCX, NoTermsLeaveTheFileUntouched) {
  ordavix::testing::TempDir dir;
  writePackage(dir.file("doc.docx"), package());
  // The inode is recorded because equal bytes alone would not show whether the file had been
  // rewritten and renamed into place.
  struct stat before {};
  ASSERT_EQ(stat((dir.file("doc.docx")).c_str(), &before), 0);
  std::string bytes = readFileBytes(dir.file("doc.docx"));
  UnderlineTermsInDOCX(dir.file("doc.docx"), {});
  struct stat after {};
  ASSERT_EQ(stat((dir.file("doc.docx")).c_str(), &after), 0);
  EXPECT_EQ(readFileBytes(dir.file("doc.docx")), bytes);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced by a rename
}

// A stored body whose bytes do not match the directory's checksum.
void writeDamagedPackage(const std::string& path) {
  zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  zip_fileinfo info{};
  // Stored without compression and opened in raw mode, so that closing the entry accepts a size
  // and checksum from the caller.
  zipOpenNewFileInZip2_64(z, "word/document.xml", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, 0);
  zipWriteInFileInZip(z, "<w:t>x</w:t>", 12);
  // The size of 12 matches the bytes written, which leaves the checksum as the only thing wrong.
  zipCloseFileInZipRaw64(z, 12, 12345);
  zipClose(z, nullptr);
}

TEST(UnderlineTermsInDOCX, PackageLimits) {
  // Underlining copies every entry: one that declares more than it holds is
  // refused as truncated once the limits have let it through, with the
  // reader's error as it is.
  for (const auto& c : packageLimitCases()) {
    ordavix::testing::TempDir dir;
    writePackage(dir.file("doc.docx"), c.entries);
    std::string before = readFileBytes(dir.file("doc.docx"));
    std::string shortEntry = firstShortEntry(c.entries);
    // A limit is reported with the "underline: " prefix, but a truncated entry is reported without
    // it. An empty text means that the call has to succeed.
    std::string want = !c.cause.empty()            ? "underline: " + c.cause
                       : c.declaresMoreThanItHolds ? "zip: truncated entry \"" + shortEntry + "\""
                                                   : "";
    EXPECT_EQ(ErrorOf([&] { UnderlineTermsInDOCX(dir.file("doc.docx"), {"Hallo"}); }), want) << c.name;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"doc.docx"}) << c.name;
    // The bytes are compared only for refused packages, since a successful call may write the
    // archive anew.
    if (!want.empty()) {
      EXPECT_EQ(readFileBytes(dir.file("doc.docx")), before) << c.name;
    }
  }
}

TEST(UnderlineTermsInDOCX, FailuresKeepTheFileAsItWas) {
  // Both cases leave the entries empty, so the expected error is what tells the damaged package
  // from the file that is no zip.
  struct Case {
    const char* name;
    std::vector<CraftedEntry> entries;  // empty: not a zip file
    std::string error;
  } cases[] = {
      {"not a zip file", {}, "underline: open: zip: not a valid zip file"},
      {"a damaged entry, its error as it is", {}, "zip: checksum error"},
  };
  for (const auto& c : cases) {
    ordavix::testing::TempDir dir;
    // This has to be asked before the check for empty entries, which is also true for the damaged
    // package and would write plain text instead.
    if (c.error == "zip: checksum error") {
      writeDamagedPackage(dir.file("doc.docx"));
    } else if (c.entries.empty()) {
      std::ofstream(dir.file("doc.docx")) << "not a zip";
    } else {
      writePackage(dir.file("doc.docx"), c.entries);
    }
    std::string before = readFileBytes(dir.file("doc.docx"));
    std::string err = ErrorOf([&] { UnderlineTermsInDOCX(dir.file("doc.docx"), {"x"}); });
    EXPECT_EQ(err.substr(0, c.error.size()), c.error) << c.name << ": " << err;
    EXPECT_EQ(readFileBytes(dir.file("doc.docx")), before) << c.name;
    // The edit happens in place, so the folder must hold the one document and no temporary file
    // after the failure.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"doc.docx"}) << c.name;
  }
  ordavix::testing::TempDir dir;
  // Only the prefix is compared, because what follows depends on the path and the system's
  // message.
  EXPECT_EQ(ErrorOf([&] {
              UnderlineTermsInDOCX(dir.file("missing.docx"), {"x"});
            }).rfind("underline: open: open ", 0),
            0u);
}

}  // namespace
}  // namespace ordavix::docs
