// The bounds of PDF text extraction, each at its edge, and what a document's
// pages share (maps parsed once, forms decoded once, no objects added).
#include "internal/docs/pdf_limits.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "internal/docs/extract.h"
#include "internal/docs/pdf_text.h"
#include "tests/docs/pdf_builder.h"
#include "tests/docs/zip_builder.h"

namespace ordavix::docs {
namespace {

using testing::ErrorOf;
using testing::PdfBuilder;
using testing::TempDir;

// A standard font with no embedded font program. WinAnsiEncoding maps ASCII codes to the same
// letters, so (ok) in a content stream reads back as "ok".
const std::string kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// A one-page PDF with this content; its resources name the font /F1 and,
// when given, the form /X.
std::string onePage(TempDir& dir, const std::string& content, const std::optional<std::string>& form = {}) {
  // The builder keeps objects 1 to 3 for itself, so the font is object 4. The form, if there is
  // one, takes the next number, and the content comes last.
  PdfBuilder pdf;
  int font = pdf.add(kFont);
  std::string xobjects;
  if (form) {
    int f = pdf.add(PdfBuilder::Stream(*form, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] "));
    xobjects = " /XObject << /X " + PdfBuilder::Ref(f) + " >>";
  }
  int c = pdf.add(PdfBuilder::Stream(content));
  pdf.onePage("<< /Font << /F1 " + PdfBuilder::Ref(font) + " >>" + xobjects + " >>", c);
  std::string path = dir.file("a.pdf");
  pdf.write(path);
  return path;
}

// The message for limits that fail a single page. Limits of the whole document, and the page
// tree's, are reported without this "could not extract" summary, so those tests spell out their
// text.
std::string pageFailure(const std::string& path, const std::string& why) {
  return "pdf " + path + ": could not extract 1 of 1 page(s): page 1: " + why;
}

TEST(PdfLimits, PageContentUpToItsLimit) {
  TempDir dir;
  std::string text = "BT /F1 1 Tf (ok) Tj ET ";
  // The operators take 23 bytes and spaces fill the rest, so the decoded stream is exactly as long
  // as the limit. Spaces add no text, which leaves the line feed of the text object and "ok".
  std::string path = onePage(dir, text + std::string(kMaxPageContentBytes - text.size(), ' '));
  EXPECT_EQ(extractPDF(path), "\nok");
  path = onePage(dir, text + std::string(kMaxPageContentBytes - text.size() + 1, ' '));
  EXPECT_EQ(ErrorOf([&] { extractPDF(path); }), pageFailure(path, "decoded content exceeds 104857600 bytes"));
}

TEST(PdfLimits, DocumentContentUpToItsLimitThenStops) {
  // Five pages of 100 MiB and one of 12 MiB are the document's 512 MiB; one
  // byte more stops the extraction at the sixth page.
  const std::uint64_t rest = kMaxDocumentContentBytes - 5 * kMaxPageContentBytes;
  // The remainder is 536870912 - 5 * 104857600 = 12582912 bytes; the second round adds one byte to
  // it.
  for (std::uint64_t last : {rest, rest + 1}) {
    TempDir dir;
    PdfBuilder pdf;
    // One stream serves five pages. Its bytes are stored once but must count for each page that
    // shows it, otherwise the document limit would not be reached.
    int full = pdf.add(PdfBuilder::Stream(std::string(kMaxPageContentBytes, ' ')));
    int tail = pdf.add(PdfBuilder::Stream(std::string(last, ' ')));
    std::vector<int> pages;
    for (int i = 0; i < 6; ++i) {
      pages.push_back(
          pdf.add("<< /Type /Page /Parent 2 0 R /Contents " + PdfBuilder::Ref(i < 5 ? full : tail) + " >>"));
    }
    pdf.pages(pages);
    std::string path = dir.file("a.pdf");
    pdf.write(path);
    if (last == rest) {
      // Six empty page texts joined by five line feeds.
      EXPECT_EQ(extractPDF(path), "\n\n\n\n\n");
    } else {
      // The error names page 6 directly instead of summing up failed pages, because the budget
      // belongs to the document and not to that page.
      EXPECT_EQ(ErrorOf([&] { extractPDF(path); }),
                "pdf " + path + ": page 6: decoded content of the document exceeds 536870912 bytes");
    }
  }
}

TEST(PdfLimits, FormsAreDecodedOnceAndEveryDrawCounts) {
  struct Case {
    const char* name;
    std::string form;
    int draws;
  };
  const Case cases[] = {
      {"an empty form counts its minimum", "", 1000},
      {"a small form counts its minimum", "BT ET", 10},
      {"a larger form counts its size", "BT /F1 1 Tf (form) Tj ET" + std::string(100, ' '), 10},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string content;
    // Each draw is six bytes of page content, which count in addition to the form's own bytes.
    for (int i = 0; i < c.draws; ++i) content += "/X Do\n";
    std::string path = onePage(dir, content, c.form);
    PdfReadStats stats;
    extractPDFPages(path, &stats);
    EXPECT_EQ(stats.FormsDecoded, 1u) << c.name;
    EXPECT_EQ(stats.FormDraws, static_cast<std::size_t>(c.draws)) << c.name;
    // A draw costs the form's size, but at least the minimum, so that drawing an empty form many
    // times isn't free. The larger form has 124 bytes: if that is above the minimum, ten draws
    // give 60 + 10 * 124 = 1300.
    std::uint64_t perDraw = std::max<std::uint64_t>(c.form.size(), kMinFormDrawBytes);
    EXPECT_EQ(stats.ContentBytes, content.size() + c.draws * perDraw) << c.name;
    EXPECT_EQ(stats.ObjectsAdded, 0u) << c.name;
  }
  // A form of 64 KiB drawn 1600 times passes the page's budget.
  TempDir dir;
  // 1600 draws of 65536 bytes are exactly 104857600, the limit itself. The 9600 bytes of the
  // page's own Do operators push the sum past it.
  std::string content;
  for (int i = 0; i < 1600; ++i) content += "/X Do ";
  std::string path = onePage(dir, content, std::string(65536, ' '));
  EXPECT_EQ(ErrorOf([&] { extractPDF(path); }), pageFailure(path, "decoded content exceeds 104857600 bytes"));
}

// A ToUnicode CMap of `entries` two-byte codes, as ranges with lists of 100
// destinations (each destination one entry).
std::string cmapOf(std::size_t entries) {
  std::string out = "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
  char buf[16];
  // For 50 entries this writes one range of 49 codes, <0000> to <0030>, and the codespace range
  // makes the fiftieth. For 1 entry the loop writes nothing.
  for (std::size_t code = 0; code + 1 < entries;) {  // the codespace range is an entry too
    std::size_t n = std::min<std::size_t>(100, entries - 1 - code);
    // Keeps codes within four hex digits. Since 65000 is a multiple of 100, no block runs past
    // FDE7. Maps with more entries than that repeat codes, so the limits are tested on entries
    // listed, not on distinct codes.
    std::size_t lo = code % 65000;
    std::snprintf(buf, sizeof buf, "<%04zX> ", lo);
    out += "1 beginbfrange " + std::string(buf);
    std::snprintf(buf, sizeof buf, "<%04zX> [", lo + n - 1);
    out += buf;
    // Each code maps to the letter A, so showing <0000> gives "A" whatever the size of the map.
    for (std::size_t i = 0; i < n; ++i) out += "<0041>";
    out += "] endbfrange\n";
    code += n;
  }
  return out + "endcmap";
}

// One page using one font per map, each map given by its entry count; the
// first map is shared by `sharing` fonts.
std::string mapsPdf(TempDir& dir, const std::vector<std::size_t>& maps, int sharing = 1) {
  PdfBuilder pdf;
  std::string fonts, content = "BT ";
  int n = 0;
  for (std::size_t m = 0; m < maps.size(); ++m) {
    int map = pdf.add(PdfBuilder::Stream(cmapOf(maps[m])));
    // Only the first map is given to several fonts: {50} with a sharing of 300 makes one stream
    // and the fonts /F0 to /F299.
    for (int s = 0; s < (m == 0 ? sharing : 1); ++s, ++n) {
      int font = pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /ToUnicode " +
                         PdfBuilder::Ref(map) + " >>");
      fonts += "/F" + std::to_string(n) + " " + PdfBuilder::Ref(font) + " ";
      // Each font is selected and shows one code, so the page needs each map. All of this happens
      // in one text object, hence a single line feed in the result.
      content += "/F" + std::to_string(n) + " 1 Tf <0000> Tj ";
    }
  }
  int c = pdf.add(PdfBuilder::Stream(content + "ET"));
  pdf.onePage("<< /Font << " + fonts + ">> >>", c);
  std::string path = dir.file("maps.pdf");
  pdf.write(path);
  return path;
}

TEST(PdfLimits, OneToUnicodeMapPerStreamForTheWholeDocument) {
  TempDir dir;
  std::string path = mapsPdf(dir, {50}, 300);
  PdfReadStats stats;
  auto pages = extractPDFPages(path, &stats);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Text, "\n" + std::string(300, 'A'));
  // The 300 fonts point to the same stream, so parsing and counting happen once; counting per font
  // would give 15000 entries.
  EXPECT_EQ(stats.ToUnicodeMapsParsed, 1u);
  EXPECT_EQ(stats.ToUnicodeEntries, 50u);
}

TEST(PdfLimits, ToUnicodeEntriesPerMapAndPerDocument) {
  TempDir dir;
  std::string path = mapsPdf(dir, {kMaxToUnicodeEntries});
  EXPECT_EQ(extractPDF(path), "\nA");
  path = mapsPdf(dir, {kMaxToUnicodeEntries + 1});
  EXPECT_EQ(ErrorOf([&] { extractPDF(path); }),
            pageFailure(path, "ToUnicode map has more than 1000000 entries"));

  // A quarter is 1000000, the limit of a single map, so four full maps reach the document's limit
  // without breaking their own. The fifth map below holds just its codespace range, and that one
  // entry is enough to fail.
  const std::size_t quarter = kMaxDocumentToUnicodeEntries / 4;
  path = mapsPdf(dir, {quarter, quarter, quarter, quarter});
  PdfReadStats stats;
  EXPECT_EQ(extractPDFPages(path, &stats).size(), 1u);
  EXPECT_EQ(stats.ToUnicodeEntries, kMaxDocumentToUnicodeEntries);
  path = mapsPdf(dir, {quarter, quarter, quarter, quarter, 1});
  EXPECT_EQ(ErrorOf([&] { extractPDF(path); }),
            "pdf " + path + ": page 1: ToUnicode maps of the document have more than 4000000 entries");
}

TEST(PdfLimits, OperandsAndNesting) {
  std::string ones;
  for (std::size_t i = 0; i < kMaxOperands; ++i) ones += "1 ";
  std::string dicts;
  // Runs one step further than the limit, so 257 dictionaries are opened, while the arrays below
  // stop at exactly 256.
  for (std::size_t i = 0; i <= kMaxNesting; ++i) dicts += "<< ";
  const std::string nested = std::string(kMaxNesting, '[') + "(x)" + std::string(kMaxNesting, ']');
  struct Case {
    const char* name;
    std::string content;
    std::string error;  // empty: read, with the text "\nx"
  };
  // The bracketed list holds 100000 numbers, which alone would fit; it fails because the array
  // itself counts too. In the passing cases the later Tj also shows that an operator clears its
  // operands.
  const Case cases[] = {
      {"operands at the limit", ones + "Tj BT /F1 1 Tf (x) Tj ET", ""},
      {"one operand more", ones + "1 Tj", "content operator has more than 100000 operands"},
      {"array items count", "[" + ones + "] TJ", "content operator has more than 100000 operands"},
      {"nesting at the limit", nested + " TJ BT /F1 1 Tf (x) Tj ET", ""},
      {"one level more", "[" + nested + "] TJ",
       "content nests arrays and dictionaries deeper than 256 levels"},
      {"dictionaries nest too", dicts + "BDC",
       "content nests arrays and dictionaries deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string path = onePage(dir, c.content);
    if (c.error.empty()) {
      // The (x) nested in arrays stands before any font is selected and adds no text, so one "x"
      // is expected, not two.
      EXPECT_EQ(extractPDF(path), "\nx") << c.name;
    } else {
      EXPECT_EQ(ErrorOf([&] { extractPDF(path); }), pageFailure(path, c.error)) << c.name;
    }
  }
}

TEST(PdfLimits, PageReferencesAreCountedNotDistinctPages) {
  for (std::size_t refs : {kMaxPageReferences, kMaxPageReferences + 1}) {
    TempDir dir;
    PdfBuilder pdf;
    int font = pdf.add(kFont);
    int c = pdf.add(PdfBuilder::Stream("BT /F1 1 Tf (p) Tj ET"));
    int page = pdf.add("<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 " + PdfBuilder::Ref(font) +
                       " >> >> /Contents " + PdfBuilder::Ref(c) + " >>");
    // The same page object is listed again and again, and each listing yields a page of its own in
    // the result.
    pdf.pages(std::vector<int>(refs, page));
    std::string path = dir.file("a.pdf");
    pdf.write(path);
    if (refs == kMaxPageReferences) {
      EXPECT_EQ(ExtractPDFPages(path).size(), refs);
    } else {
      EXPECT_EQ(ErrorOf([&] { extractPDF(path); }),
                "pdf " + path + ": page tree has more than 100000 page references");
    }
  }
  // A tree whose nodes are shared: ten references per level, eight levels.
  TempDir dir;
  // Nine added objects describe 10^8 page references, since each level multiplies by ten. A count
  // of distinct objects would see nothing unusual, while an unbounded walk would visit them all.
  PdfBuilder pdf;
  int leaf = pdf.add("<< /Type /Page >>");
  int node = leaf;
  for (int level = 0; level < 8; ++level) {
    std::string kids;
    for (int i = 0; i < 10; ++i) kids += PdfBuilder::Ref(node) + " ";
    node = pdf.add("<< /Type /Pages /Kids [" + kids + "] >>");
  }
  pdf.pages({node});
  std::string path = dir.file("dag.pdf");
  pdf.write(path);
  EXPECT_EQ(ErrorOf([&] { extractPDF(path); }),
            "pdf " + path + ": page tree has more than 100000 page references");
}

TEST(PdfLimits, OnlyRegularFilesAreRead) {
  TempDir dir;
  // Opening a FIFO for reading normally blocks until a writer appears, so the type has to be known
  // before a blocking open; otherwise this test hangs instead of failing.
  std::string fifo = dir.file("fifo.pdf");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string device = dir.file("device.pdf");
  // /dev/zero never ends. The check has to follow the link, as the expected message names a device
  // and not a link.
  std::filesystem::create_symlink("/dev/zero", device);
  std::string folder = dir.file("folder.pdf");
  std::filesystem::create_directory(folder);
  const std::pair<std::string, const char*> cases[] = {
      {fifo, "a FIFO"}, {device, "a device"}, {folder, "a directory"}};
  for (const auto& [path, kind] : cases) {
    EXPECT_EQ(ErrorOf([&] { extractPDF(path); }),
              "pdf open: open " + path + ": not a regular file (" + kind + ")");
    std::string docx = path + ".docx";
    // Moves the same object to a .docx name, so ExtractText picks the DOCX reader. For the symlink
    // this renames the link, not its target.
    std::filesystem::rename(path, docx);
    EXPECT_EQ(ErrorOf([&] { ExtractText(docx); }),
              "docx open: open " + docx + ": not a regular file (" + kind + ")");
  }
}

}  // namespace
}  // namespace ordavix::docs
