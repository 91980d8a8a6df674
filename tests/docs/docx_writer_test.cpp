/*
 * Checks the DOCX writer at three levels: the XML built from plain text, the escaping of that
 * text, and the finished zip package on disk. The helpers heading, label and body spell out the
 * expected markup as literals, so any change in the writer's output shows up as a string
 * difference. Packages are read back through minizip rather than through the project's own code,
 * and the last test has LibreOffice convert one to plain text.
 */
#include "internal/docs/docx_writer.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <filesystem>
#include <fstream>

#include "internal/base/error.h"
#include "tests/support/probe_runner.h"
#include "tests/support/temp_dir.h"

namespace ordavix::docs {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct ZipEntry {
  std::string name;
  unsigned long method;
  unsigned long dosDate;
  std::string content;
};

// Entries come back in the order of the zip directory. A file that can't be opened records a
// failure and yields an empty list, so a caller must check the size before it indexes.
std::vector<ZipEntry> readZip(const std::string& path) {
  std::vector<ZipEntry> out;
  unzFile z = unzOpen64(path.c_str());
  if (!z) {
    ADD_FAILURE() << "not a zip: " << path;
    return out;
  }
  for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
    unz_file_info64 info;
    // minizip adds the terminating NUL only when the name is shorter than this buffer, as the
    // short part names of these packages are.
    char name[256];
    unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    // Sized from the directory, so a single read takes the whole entry and a short read shows as a
    // count mismatch. The CRC is compared on close only once everything was read.
    std::string content(info.uncompressed_size, '\0');
    unzOpenCurrentFile(z);
    int got = unzReadCurrentFile(z, content.data(), static_cast<unsigned>(content.size()));
    EXPECT_EQ(got, static_cast<int>(content.size()));
    EXPECT_EQ(unzCloseCurrentFile(z), UNZ_OK) << name;  // checks the CRC
    out.push_back({name, info.compression_method, info.dosDate, content});
  }
  unzClose(z);
  return out;
}

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const std::string kTail = "</w:body></w:document>";
const std::string kBlank = "<w:p><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:p>";
// The text goes in as it is, so callers pass it already escaped. Font sizes count half points: 26
// is 13 pt, against 10 pt for labels and body text.
std::string heading(const std::string& t) {
  return "<w:p><w:pPr><w:spacing w:before=\"240\" w:after=\"120\"/></w:pPr><w:r><w:rPr><w:b/><w:sz "
         "w:val=\"26\"/></w:rPr><w:t xml:space=\"preserve\">" +
         t + "</w:t></w:r></w:p>";
}
std::string label(const std::string& t) {
  return "<w:p><w:pPr><w:spacing w:after=\"60\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr><w:t "
         "xml:space=\"preserve\">" +
         t + "</w:t></w:r></w:p>";
}
std::string body(const std::string& t) {
  return "<w:p><w:pPr><w:spacing w:after=\"60\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t "
         "xml:space=\"preserve\">" +
         t + "</w:t></w:r></w:p>";
}

TEST(BuildDocumentXML, Paragraphs) {
  struct Case {
    std::string text, body;
  };
  // Each line becomes one paragraph, and an empty line or a final newline becomes a blank one.
  // Ends are trimmed while inner spaces stay. The line "x" is body text in one case and a heading
  // in another, so the style depends on the neighbouring lines too.
  std::vector<Case> cases = {
      {"", kBlank},
      {"Invoice\n\nTotal: 5", heading("Invoice") + kBlank + label("Total: 5")},
      {"TERMS AND CONDITIONS\nx", heading("TERMS AND CONDITIONS") + body("x")},
      // In capitals, so a heading.
      {"A < B & C\n\"quoted\" and 'single'", heading("A &lt; B &amp; C") + body("\"quoted\" and 'single'")},
      {" \t Keep  inner   spaces \t\nx\n", body("Keep  inner   spaces") + heading("x") + kBlank},
  };
  for (const auto& c : cases) EXPECT_EQ(buildDocumentXML(c.text), kHead + c.body + kTail) << c.text;
}

TEST(EscapeXMLString, EscapesAndRepairs) {
  struct Case {
    std::string in, want;
    std::size_t invalid, dropped;
  };
  // Invalid UTF-8 is counted per byte, each replaced by U+FFFD, so \xff\xfe gives two. Valid
  // characters that XML forbids, such as control codes, U+FFFE and U+FFFF, are dropped and counted
  // apart. The case with an embedded NUL passes its length, 5, because a plain literal would end
  // at the NUL.
  std::vector<Case> cases = {
      {"plain \"text\" 'here'", "plain \"text\" 'here'", 0, 0},
      {"a<b>&c", "a&lt;b&gt;&amp;c", 0, 0},
      {"tab\there\rcr", "tab\there\rcr", 0, 0},
      {"bell\x07 esc\x1b nul", "bell esc nul", 0, 2},
      {std::string("nul\0x", 5), "nulx", 0, 1},
      {"bad \xff\xfe byte & more", "bad \xEF\xBF\xBD\xEF\xBF\xBD byte &amp; more", 2, 0},
      {"cut \xC3", "cut \xEF\xBF\xBD", 1, 0},
      {"noncharacter \xEF\xBF\xBE\xEF\xBF\xBF end", "noncharacter  end", 0, 2},
      {"Zoë 😀 €", "Zoë 😀 €", 0, 0},
  };
  for (const auto& c : cases) {
    XMLTextRepairs r;
    EXPECT_EQ(escapeXMLText(c.in, &r), c.want) << c.in;
    EXPECT_EQ(r.InvalidBytes, c.invalid) << c.in;
    EXPECT_EQ(r.DroppedCharacters, c.dropped) << c.in;
  }
}

TEST(WriteTranslatedDOCX, ThreeDeflatedEntriesWithOneStamp) {
  TempDir dir;
  const std::string dst = dir.file("out.docx");
  auto r = WriteTranslatedDOCX(dst, "Invoice\n\nTotal: 5");
  EXPECT_TRUE(r.Warnings.empty());
  auto entries = readZip(dst);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "[Content_Types].xml");
  EXPECT_EQ(entries[1].name, "_rels/.rels");
  EXPECT_EQ(entries[2].name, "word/document.xml");
  EXPECT_EQ(entries[0].content, contentTypesXML());
  // The comparison above calls the same function as the writer, so it can't notice a changed part;
  // the fixed length can.
  EXPECT_EQ(entries[0].content.size(), 440u);
  EXPECT_EQ(entries[1].content, packageRelsXML());
  EXPECT_EQ(entries[1].content.size(), 302u);
  EXPECT_EQ(entries[2].content, buildDocumentXML("Invoice\n\nTotal: 5"));
  for (const auto& e : entries) {
    EXPECT_EQ(e.method, static_cast<unsigned long>(Z_DEFLATED)) << e.name;
    EXPECT_EQ(e.dosDate, entries[0].dosDate) << e.name;
  }
  // Nothing but the result may remain in the folder, so a leftover temporary file fails here.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.docx"}));
}

TEST(WriteTranslatedDOCX, WarnsAboutRepairedText) {
  TempDir dir;
  auto r = WriteTranslatedDOCX(dir.file("out.docx"), "Bad \xff byte\nControl \x01\x02 chars");
  // One count is 1 and the other 2, which covers both the singular and the plural wording.
  EXPECT_EQ(r.Warnings, (std::vector<std::string>{"1 invalid UTF-8 byte was written as U+FFFD",
                                                  "2 characters that XML does not allow were dropped"}));
}

TEST(WriteTranslatedDOCX, OpensInLibreOffice) {
  TempDir dir;
  const std::string dst = dir.file("letter.docx");
  WriteTranslatedDOCX(dst, "CONTRACT OF SALE\nName: Anna & <Bob>\n\tZoë pays 5 €.\n\nCtl\x07 ends");
  auto r = testing::RunProgram("/usr/bin/soffice",
                               {"--headless", "-env:UserInstallation=file://" + dir.file("profile"),
                                "--convert-to", "txt:Text", "--outdir", dir.path(), dst},
                               "");
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream in(dir.file("letter.txt"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The text export may start with a UTF-8 byte order mark, which is not part of the letter.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  EXPECT_EQ(text, "CONTRACT OF SALE\nName: Anna & <Bob>\nZoë pays 5 €.\n\nCtl ends\n");
}

}  // namespace
}  // namespace ordavix::docs
