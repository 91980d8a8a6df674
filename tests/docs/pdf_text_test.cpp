// Page texts of PDFs made by LibreOffice and by hand, against pdftotext's view
// and the exact texts of our line rules; the PDF error paths.
#include "internal/docs/pdf_text.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "internal/docs/extract.h"
#include "internal/docs/pdf_fonts.h"
#include "tests/docs/zip_builder.h"

namespace ordavix::docs {
namespace {

using testing::ErrorOf;
using testing::FixturePath;

// Drops ASCII white space and form feeds, which pdftotext writes at page ends. A no-break space is
// several bytes in UTF-8, none of them listed here, so it is kept and compared.
std::string withoutWhiteSpace(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != '\n' && c != '\t' && c != '\f' && c != '\r') out += c;
  }
  return out;
}

TEST(PdfFixtures, SameCharactersInTheSameOrderAsPdftotext) {
  // pdftotext places spaces and line ends by position, we by operators: the
  // characters and their order must agree.
  for (const char* name :
       {"lo-letter-truetype", "lo-pages-blank", "type1-standard-fonts", "crafted-identity-h"}) {
    // Each fixture is a pair of files: the PDF and, under the same name, the stored output of
    // pdftotext. The tool itself isn't run.
    std::string ours = extractPDF(FixturePath(std::string(name) + ".pdf"));
    std::string theirs = testing::ReadFileBytes(FixturePath(std::string(name) + ".pdftotext.txt"));
    EXPECT_EQ(withoutWhiteSpace(ours), withoutWhiteSpace(theirs)) << name;
  }
}

TEST(PdfFixtures, BlankMiddlePageKeepsItsSeparators) {
  std::string path = FixturePath("lo-pages-blank.pdf");
  auto pages = ExtractPDFPages(path);
  ASSERT_EQ(pages.size(), 3u);
  // PageNum counts from 0, whereas the page numbers in error messages count from 1.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(pages[i].PageNum, static_cast<std::int64_t>(i));
  // LibreOffice opens a text object per line and moves once inside it.
  EXPECT_EQ(pages[0].Text, "\n\nErste Seite: Grüße aus Köln.\n\nZweite Zeile der ersten Seite.");
  EXPECT_EQ(pages[1].Text, "");
  EXPECT_EQ(pages[2].Text, "\n\nDritte Seite: à bientôt, François.");
  // Pages are joined by one line feed. The blank page adds an empty text between two of them, so
  // the pages around it stand two line feeds apart.
  EXPECT_EQ(extractPDF(path), pages[0].Text + "\n\n" + pages[2].Text);
}

TEST(PdfFixtures, SubsetTrueTypeLetterLinesRunTogetherOnlyWherePositioned) {
  std::string text = extractPDF(FixturePath("lo-letter-truetype.pdf"));
  for (const char* piece :
       {"Kanzlei Weiß & Partner, Königsallee 12, Düsseldorf", "Madame Élodie Lefèvre, l’avocate de Besançon",
        "Perché la città di Forlì è così bella? Niccolò lo sapeva.", "Eingegangen am 3. März 2024 in Köln.",
        "\n\nName:\n\nJürgen Groß\n\n"}) {
    // Just these pieces are pinned, so a change elsewhere in the letter goes unnoticed here. The
    // piece around "Name:" also fixes the line feeds before and after it.
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  }
}

TEST(PdfFixtures, StandardType1FontsAndTheTextOperators) {
  // Helvetica/WinAnsi, Times/StandardEncoding (0x27 is quoteright), Courier with
  // /Differences; Td, TL + T*, TJ without inserted spaces, ' and ".
  EXPECT_EQ(extractPDF(FixturePath("type1-standard-fonts.pdf")),
            "\n\nStraße in Köln\ncafé „quoted“\n\nl’avocat\nabc\nd\ne\n\nä’€");
}

TEST(PdfFixtures, CompositeFontThroughToUnicodeAndFormXObjects) {
  // The literal is split after \x80 because the f of "fi" is a hex digit and would otherwise be
  // read as part of the escape.
  EXPECT_EQ(extractPDF(FixturePath("crafted-identity-h.pdf")),
            "\n\nZürs\xF0\x9F\x98\x80"
            "fi\n\nFormular\n\nZ’");
}

TEST(PdfFixtures, ScannedPagesGiveLineFeedsOnly) {
  // A text of nothing but line feeds is a valid result. The error for a missing text layer is
  // expected below for a document that yields no pages.
  EXPECT_EQ(ExtractText(FixturePath("crafted-scan.pdf")), "\n\n");
}

TEST(PdfErrors, EveryPathHasItsMessage) {
  std::string zero = FixturePath("crafted-zero-pages.pdf");
  try {
    ExtractText(zero);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "pdf " + zero + ": no extractable text layer");
    EXPECT_TRUE(e.Is(kNoTextLayer));
  }
  // The same file gives an empty list and no error here; it is ExtractText that turns "no pages"
  // into kNoTextLayer.
  EXPECT_TRUE(ExtractPDFPages(zero).empty());

  std::string damaged = FixturePath("crafted-damaged-page.pdf");
  // One bad page fails the whole call: the other nine are not returned, and the message gives both
  // counts.
  EXPECT_EQ(ErrorOf([&] { ExtractPDFPages(damaged); }),
            "pdf " + damaged +
                ": could not extract 1 of 10 page(s): page 4: parser panic: content stream "
                "(content stream object 11 0): errors while decoding content stream");

  std::string loop = FixturePath("crafted-page-loop.pdf");
  // Only the start and end of this message are fixed; the text between them may vary.
  std::string msg = ErrorOf([&] { extractPDF(loop); });
  EXPECT_TRUE(msg.starts_with("pdf " + loop + ": malformed file (parser panic: ")) << msg;
  EXPECT_TRUE(msg.ends_with("loop detected in the page tree)")) << msg;

  std::string notPdf = FixturePath("crafted-not-a-pdf.pdf");
  EXPECT_EQ(ErrorOf([&] { extractPDF(notPdf); }),
            "pdf open: " + notPdf + ": unable to find trailer dictionary while recovering damaged file");
  EXPECT_EQ(ErrorOf([&] { extractPDF("/nonexistent/a.pdf"); }),
            "pdf open: open /nonexistent/a.pdf: No such file or directory");
}

TEST(ExtractText, ChoosesByExtensionAlone) {
  struct Case {
    const char* path;
    const char* message;
  };
  // The last extension decides, in lower case: ".JPG" is reported as ".jpg", and "report.docx.bak"
  // is a ".bak". A dot in a directory name doesn't count, so "/tmp/a.pdf/notes" has no extension.
  const Case cases[] = {
      {"/tmp/report.docx.bak", "unsupported document format: \".bak\""},
      {"/tmp/scan.JPG",
       "unsupported document format: \".jpg\" requires OCR, which is not available in this build"},
      {"C:\\Scans\\seite.TIFF",
       "unsupported document format: \".tiff\" requires OCR, which is not available in this build"},
      {"/tmp/x.png",
       "unsupported document format: \".png\" requires OCR, which is not available in this build"},
      {"/tmp/README", "unsupported document format: \"\""},
      {"/tmp/a.pdf/notes", "unsupported document format: \"\""},
      {"/tmp/ends.", "unsupported document format: \".\""},
  };
  // The messages speak of the format and not of a missing file, so the extension must be judged
  // before the path is opened.
  for (const auto& c : cases) {
    try {
      ExtractText(c.path);
      ADD_FAILURE() << c.path;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_TRUE(e.Is(kUnsupportedFormat)) << c.path;
    }
  }
  // Content is never sniffed: a PDF named .docx is read as a package.
  testing::TempDir dir;
  // The copy is a readable PDF, so the zip error can come only from choosing the reader by name.
  std::string disguised = dir.file("really-a.docx");
  std::filesystem::copy_file(FixturePath("lo-pages-blank.pdf"), disguised);
  EXPECT_EQ(ErrorOf([&] { ExtractText(disguised); }), "docx open: zip: not a valid zip file");
}

TEST(ExtractText, ExtensionOfAPath) {
  // Case is kept here, unlike in the messages above. Both slash and backslash end a directory, a
  // trailing dot is an extension of its own, and a name that starts with its only dot is all
  // extension.
  const std::pair<const char*, const char*> cases[] = {{"a/b/report.PDF", ".PDF"},
                                                       {"a.tar.gz", ".gz"},
                                                       {"dir.d/file", ""},
                                                       {"C:\\x.y\\z.Docx", ".Docx"},
                                                       {"name.", "."},
                                                       {".bashrc", ".bashrc"},
                                                       {"", ""},
                                                       {"a\\b", ""}};
  for (auto [path, ext] : cases) EXPECT_EQ(extOf(path), ext) << path;
  EXPECT_EQ(ImageExtensionsNeedingOCR(),
            (std::set<std::string, std::less<>>{".bmp", ".jpeg", ".jpg", ".png", ".tif", ".tiff"}));
}

TEST(PdfFonts, ToUnicodeMapsAndGlyphNames) {
  // Codes 00 to 7F are one byte long and 8000 to FFFF two. A range with a single destination
  // counts up from it: 8003 is the third code from 8001, so it gives 00E4 + 2 = 00E6. A range with
  // a list takes one item per code. D83DDE00 is a surrogate pair for U+1F600, and code 62 gives
  // the character after it.
  auto map = ToUnicodeMap::Parse(
      "begincmap 2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
      "1 beginbfchar <41> <0042> endbfchar\n"
      "2 beginbfrange <8001> <8003> <00E4> <8010> <8011> [<0066006C> <D83DDE00>] endbfrange\n"
      "1 beginbfrange <61> <62> <D83DDE00> endbfrange endcmap");
  struct Case {
    std::uint32_t code;
    // The length is part of the key: 0x41 is mapped as a one-byte code, but the same value read
    // from two bytes is not.
    int len;
    const char* text;  // nullptr: unmapped
  };
  const Case cases[] = {{0x41, 1, "B"},
                        {0x8001, 2, "ä"},
                        {0x8003, 2, "\xC3\xA6"},
                        {0x8010, 2, "fl"},
                        {0x8011, 2, "\xF0\x9F\x98\x80"},
                        {0x62, 1, "\xF0\x9F\x98\x81"},
                        {0x8004, 2, nullptr},
                        {0x41, 2, nullptr}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(map.Lookup(c.code, c.len, out), c.text != nullptr) << c.code;
    if (c.text) {
      EXPECT_EQ(out, c.text) << c.code;
    }
  }
  // The first byte settles it: 41 lies in the one-byte codespace range, while 80 can only begin a
  // two-byte code.
  EXPECT_EQ(map.CodeLength("\x41\x80"), 1);
  EXPECT_EQ(map.CodeLength("\x80\x01"), 2);

  // Covers names from the glyph list, "uni" with groups of four hex digits (0066 0069 gives "fi"),
  // "u" with one longer code, parts joined by an underscore, and suffixes after a dot, which are
  // dropped. A name that can't be resolved gives an empty text.
  const std::pair<const char*, const char*> glyphs[] = {{"adieresis", "ä"},
                                                        {"germandbls", "ß"},
                                                        {"quoteright", "’"},
                                                        {"Euro", "€"},
                                                        {"uni00E4", "ä"},
                                                        {"uni00660069", "fi"},
                                                        {"u1F600", "\xF0\x9F\x98\x80"},
                                                        {"f_i", "fi"},
                                                        {"a.sc", "a"},
                                                        {"eacute.alt", "é"},
                                                        {"nonsense", ""},
                                                        {"uniZZZZ", ""}};
  for (auto [name, text] : glyphs) EXPECT_EQ(detail::GlyphNameToUtf8(name), text) << name;
}

}  // namespace
}  // namespace ordavix::docs

namespace ordavix::docs {
namespace {

std::string deflated(const std::string& data, const std::string& dict = "") {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 9);
  // compressBound gave only an upper bound, and compress2 stored the real size. The cut must come
  // before /Length is written, as that has to match the bytes in the stream.
  packed.resize(size);
  return "<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode " + dict + ">>\nstream\n" +
         packed + "\nendstream";
}

// A one-page PDF whose content stream is `content`, deflated; the page's
// resources name `form` (deflated too) /X1.
std::string onePagePdf(const std::string& content, const std::string& form = "") {
  // Position decides the object number: the first string is object 1, the content 4 and the form
  // 5. The references inside the strings rely on this order.
  std::vector<std::string> objs = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /X1 5 0 R >> >> "
      "/Contents 4 0 R >>",
      deflated(content), deflated(form, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] ")};
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objs.size(); ++i) {
    // The offset is taken before the object is appended, since the cross-reference table must
    // point at the start of "N 0 obj".
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
  }
  std::size_t xref = pdf.size();
  // Six entries: the five objects and the free entry 0 that heads the table.
  pdf += "xref\n0 6\n0000000000 65535 f \n";
  for (auto o : offsets) {
    std::string n = std::to_string(o);
    // Entries have a fixed width of 20 bytes, so the offset is padded to ten digits: 9 becomes
    // 0000000009. The space before the line feed belongs to that width.
    pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

TEST(PdfErrors, ContentThatInflatesPastTheLimitFailsThePage) {
  testing::TempDir dir;
  std::string repeatedForm;
  for (int i = 0; i < 1100; ++i) repeatedForm += "/X1 Do ";
  // The first stream is one byte over the limit. In the second, 1100 draws of 100000 bytes make
  // 110000000, though neither stream is large by itself.
  const std::pair<std::string, std::string> bombs[] = {
      {std::string(104857601, ' '), ""},          // one huge content stream
      {repeatedForm, std::string(100000, ' ')}};  // a 100 kB form drawn 1100 times
  for (const auto& [content, form] : bombs) {
    std::string path = dir.file("bomb.pdf");
    std::string pdf = onePagePdf(content, form);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(pdf.data(), 1, pdf.size(), f);
    std::fclose(f);
    // Under 1 MiB on disk, so a limit on the file's size would not catch either case; the decoded
    // bytes have to be counted.
    EXPECT_LT(pdf.size(), 1u << 20);  // a small file
    EXPECT_EQ(ErrorOf([&] { extractPDF(path); }),
              "pdf " + path +
                  ": could not extract 1 of 1 page(s): page 1: decoded content exceeds 104857600 bytes");
  }
  std::string path = dir.file("form.pdf");
  // The form is drawn twice, and each draw opens a text object that gives one line feed.
  std::string pdf = onePagePdf("/X1 Do /X1 Do", "BT (x) Tj ET");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(pdf.data(), 1, pdf.size(), f);
  std::fclose(f);
  EXPECT_EQ(extractPDF(path), "\n\n");  // no font selected: text objects only
}

}  // namespace
}  // namespace ordavix::docs
