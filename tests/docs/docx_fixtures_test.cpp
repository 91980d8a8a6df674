// Body and side texts of DOCX files made by LibreOffice and pandoc, compared
// with the plain-text views that LibreOffice and pandoc give of the same files.
#include <gtest/gtest.h>

#include "internal/docs/docx_text.h"
#include "internal/docs/extract.h"
#include "tests/docs/zip_builder.h"

namespace ordavix::docs {
namespace {

using testing::FixturePath;
using testing::ReadFileBytes;

// LibreOffice's text export of the same file, without its byte-order mark.
std::string libreOfficeView(const std::string& name) {
  std::string view = ReadFileBytes(FixturePath(name));
  if (view.starts_with("\xEF\xBB\xBF")) view.erase(0, 3);
  return view;
}

void replaceOnce(std::string& s, const std::string& from, const std::string& to) {
  auto at = s.find(from);
  ASSERT_NE(at, std::string::npos) << "oracle lacks: " << from;
  s.replace(at, from.size(), to);
}

TEST(DocxFixtures, LibreOfficeLetterAgreesWithLibreOfficeTextExportBarTheKnownDifferences) {
  std::string expected = libreOfficeView("lo-letter.lo.txt");
  // Where our rules differ from a word processor's view, by design:
  replaceOnce(expected, "Schreibens1 ", "Schreibens ");  // note references carry no text
  replaceOnce(expected, "lettre.i\n", "lettre.\n");
  replaceOnce(expected, "lautet Ringstraße 1 ", "lautet ");  // tracked deletions are gone
  replaceOnce(expected, "Name:\t", "\t\t\tName:\t");         // tab-stop definitions count as tabs
  replaceOnce(expected, "Kasten: \n",                        // a text box is stored twice,
              "Kasten: Im Kasten: Lindenweg 7\nIm Kasten: Lindenweg 7\n\n");  // with its own paragraph
  EXPECT_EQ(extractDOCX(FixturePath("lo-letter.docx")), expected);
}

TEST(DocxFixtures, PandocDocumentAgreesWithLibreOfficeTextExport) {
  std::string expected = libreOfficeView("pandoc-note.lo.txt");
  replaceOnce(expected, "Bianchi1,", "Bianchi,");
  EXPECT_EQ(extractDOCX(FixturePath("pandoc-note.docx")), expected);
}

TEST(DocxFixtures, PandocPlainViewHoldsEveryBodyLine) {
  // pandoc's plain view draws tables and notes its own way; every body
  // paragraph outside the table still appears in it verbatim.
  std::string view = ReadFileBytes(FixturePath("pandoc-note.pandoc.txt"));
  for (const char* line : {"Gentile avv. Rossi,", "Via Garibaldi 3, 47121 Forlì.",
                           "L’udienza è fissata per lunedì.", "Nata a Perugia, l’8 agosto 1970."}) {
    EXPECT_NE(view.find(line), std::string::npos) << line;
  }
  std::string text = extractDOCX(FixturePath("pandoc-note.docx"));
  EXPECT_NE(text.find("la sua cliente, la sig.ra Bianchi, abita a Forlì.\nVia Garibaldi"), std::string::npos);
}

TEST(DocxFixtures, SidePartsOfTheLetterInPackageOrder) {
  auto parts = ExtractAncillaryTexts(FixturePath("lo-letter.docx"));
  std::vector<std::pair<std::string, std::string>> got;
  for (auto& p : parts) got.emplace_back(p.Part, p.Text);
  std::vector<std::pair<std::string, std::string>> want = {
      {"word/header1.xml", "Kanzlei Weiß & Partner, Königsallee 12, Düsseldorf\n"},
      {"word/footer1.xml", "Seite 1\n"},
      // the separator paragraphs come first; the note's own tab follows its reference
      {"word/footnotes.xml", "\n\n\tEingegangen am 3. März 2024 in Köln.\n"},
      {"word/endnotes.xml", "\n\n\tNote finale : dossier nº 42.\n"},
      {"word/comments.xml", "Vérifier l’adresse à Besançon.\n"},
  };
  EXPECT_EQ(got, want);
}

TEST(DocxFixtures, PicturesOfTheLetter) {
  auto images = ExtractDocxImages(FixturePath("lo-letter.docx"));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].Name, "image1.png");
  EXPECT_EQ(images[1].Name, "image2.png");
  EXPECT_TRUE(images[0].DataURI.starts_with("data:image/png;base64,iVBORw0KGgo")) << images[0].DataURI;
}

TEST(DocxFixtures, ExtractTextReadsDocxByExtensionInAnyCase) {
  testing::TempDir dir;
  std::string upper = dir.file("LETTER.DOCX");
  std::filesystem::copy_file(FixturePath("lo-letter.docx"), upper);
  EXPECT_EQ(ExtractText(upper), extractDOCX(FixturePath("lo-letter.docx")));
}

struct CraftedCase {
  const char* file;
  std::string message;  // "%s" stands for the path
};

TEST(DocxFixtures, CraftedPackagesFailWithTheirMessages) {
  const CraftedCase cases[] = {
      {"crafted-zero-bytes.docx", "docx open: zip: not a valid zip file"},
      {"crafted-empty-package.docx", "docx %s: missing word/document.xml (corrupt or unsupported file)"},
      {"crafted-missing-body.docx", "docx %s: missing word/document.xml (corrupt or unsupported file)"},
      {"crafted-cp1252.docx", "docx xml: unsupported encoding \"windows-1252\" (only UTF-8 is read)"},
      {"crafted-entity-decl.docx", "docx xml: entity declaration \"x\" not allowed"},
      {"no-such-file.docx", "docx open: open %s: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string path = FixturePath(c.file);
    std::string want = c.message;
    if (auto at = want.find("%s"); at != std::string::npos) want.replace(at, 2, path);
    EXPECT_EQ(testing::ErrorOf([&] { ExtractText(path); }), want) << c.file;
  }
}

}  // namespace
}  // namespace ordavix::docs
