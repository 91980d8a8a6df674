/*
 * Writes real PDFs into a temporary folder and reads them back in two independent ways. The
 * command-line tools started through run show what a reader of the file would see, while drawnText
 * walks the page content with qpdf and gives the exact font, size and position of each drawn
 * string. Layout checks compare those positions in millimetres from the top of the page, converted
 * back from the baseline to the line they stand for. The code-page conversion is also checked
 * directly, without a PDF.
 */
#ifndef POINTERHOLDER_TRANSITION
// Has to be defined before the first qpdf header is included, since those headers read it.
#define POINTERHOLDER_TRANSITION 4  // qpdf: std::shared_ptr only
#endif
#include "internal/docs/pdf_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <sstream>

#include "internal/base/error.h"
#include "internal/docs/windows1252.h"
#include "tests/support/probe_runner.h"
#include "tests/support/temp_dir.h"

namespace ordavix::docs {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
// An inch is 72 points or 25.4 mm, so one millimetre is about 2.8346 points.
constexpr double kPt = 72.0 / 25.4;  // points per millimetre

// One string drawn by the writer: page (from 1), font, size in points, the
// text position in millimetres from the page's top left, the code-page bytes.
struct Drawn {
  int page;
  std::string font;
  double size;
  // For an 11 pt line whose top is at 20 mm, the baseline lies at 20 + 3 + 0.3 * 11 / kPt, about
  // 24.16 mm; lineTop() undoes exactly that sum.
  double x, baseline;
  std::string text;
  // The writing position (top of the 6 mm line) the baseline stands for.
  double lineTop() const { return baseline - 3 - 0.3 * size / kPt; }
};

// Content streams put operands before their operator, so operands are collected until an operator
// arrives. Font, size and position stay as state between operators, and a Tj turns the current
// state into one Drawn. The page and the output vector are held by reference and must outlive the
// parse.
class TextOps : public QPDFObjectHandle::ParserCallbacks {
 public:
  TextOps(QPDFPageObjectHelper& page, int number, std::vector<Drawn>& out)
      : page_(page), number_(number), out_(out) {}
  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) {
      operands_.push_back(obj);
      return;
    }
    const std::string op = obj.getOperatorValue();
    if (op == "Tf" && operands_.size() == 2) {
      // Tf names a page resource, not a font, so the name is looked up in the page's font
      // dictionary. The base font name keeps its leading slash, as in "/Helvetica-Bold".
      font_ = page_.getObjectHandle()
                  .getKey("/Resources")
                  .getKey("/Font")
                  .getKey(operands_[0].getName())
                  .getKey("/BaseFont")
                  .getName();
      size_ = operands_[1].getNumericValue();
    } else if (op == "Td" && operands_.size() == 2) {
      // Td moves relative to the start of the current text line. Reading it as an absolute
      // position holds as long as each string has its own text object with a single Td.
      x_ = operands_[0].getNumericValue() / kPt;
      // PDF measures y upwards from the bottom edge; subtracting from the A4 height of 297 mm
      // turns it into a distance from the top. For example, 773.39 pt is 272.84 mm up, so 24.16 mm
      // down.
      y_ = 297 - operands_[1].getNumericValue() / kPt;
    } else if (op == "Tj" && operands_.size() == 1) {
      out_.push_back({number_, font_, size_, x_, y_, operands_[0].getStringValue()});
    }
    // Cleared after unhandled operators too; leftovers would otherwise break the operand counts
    // tested above.
    operands_.clear();
  }
  void handleEOF() override {}

 private:
  QPDFPageObjectHelper& page_;
  int number_;
  std::vector<Drawn>& out_;
  std::vector<QPDFObjectHandle> operands_;
  std::string font_;
  double size_ = 0, x_ = 0, y_ = 0;
};

std::vector<Drawn> drawnText(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<Drawn> out;
  int number = 0;
  // A new TextOps for each page keeps font and position from carrying over to the next one.
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    TextOps ops(page, ++number, out);
    page.parseContents(&ops);
  }
  return out;
}

// A failing exit code is recorded without stopping the test, so the caller still gets whatever was
// printed.
std::string run(const std::string& program, const std::vector<std::string>& args) {
  auto r = testing::RunProgram(program, args, "");
  EXPECT_EQ(r.code, 0) << program << ": " << r.err;
  return r.out;
}

// pdftotext's text of the file, without the trailing line feeds and form feed.
std::string textOf(const std::string& pdf) {
  std::string t = run("/usr/bin/pdftotext", {pdf, "-"});
  while (!t.empty() && (t.back() == '\n' || t.back() == '\f')) t.pop_back();
  return t;
}

TEST(WriteRedactedPDF, A4CoreFontsNotEmbeddedEmptyInfo) {
  TempDir dir;
  const std::string dst = dir.file("out.pdf");
  auto r = WriteRedactedPDF(dst, "CONTRACT OF SALE\nName: [REDACTED]\nThe buyer pays.");
  EXPECT_TRUE(r.Warnings.empty());
  std::string info = run("/usr/bin/pdfinfo", {dst});
  EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_EQ(info.find("Haru"), std::string::npos) << info;
  for (const char* field : {"Producer:", "Creator:", "Title:"}) {
    auto at = info.find(field);
    if (at == std::string::npos) continue;  // absent is empty too
    std::string line = info.substr(at, info.find('\n', at) - at);
    // The search starts just after the label, so npos means that nothing but spaces follows it.
    EXPECT_EQ(line.find_first_not_of(' ', std::string(field).size()), std::string::npos) << line;
  }
  std::string fonts = run("/usr/bin/pdffonts", {dst});
  std::istringstream lines(fonts);
  std::string line;
  std::vector<std::string> names;
  // The first two lines are the column titles and the dashes below them.
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream cols(line);
    std::string name, type1, type2, encoding, emb;
    // The type "Type 1" contains a space and therefore fills two columns, which are joined again
    // below.
    cols >> name >> type1 >> type2 >> encoding >> emb;
    names.push_back(name);
    EXPECT_EQ(type1 + " " + type2, "Type 1") << line;
    EXPECT_EQ(encoding, "WinAnsi") << line;
    EXPECT_EQ(emb, "no") << line;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Helvetica", "Helvetica-Bold"}));
  EXPECT_EQ(textOf(dst), "CONTRACT OF SALE\nName: [REDACTED]\nThe buyer pays.");
}

TEST(WriteRedactedPDF, LineKindsFontsAndSpacing) {
  TempDir dir;
  const std::string dst = dir.file("out.pdf");
  WriteRedactedPDF(dst, "CONTRACT OF SALE\nName: [REDACTED]\nThe buyer pays.\n\n\nDear Sir\n\nend");
  auto drawn = drawnText(dst);
  // With a top margin of 20 mm the first heading sits at 23. The lines at 29 and 35 follow, the
  // two blank lines add 3.6 mm each, and "Dear Sir" lands at 41 + 7.2 + 3 = 51.2.
  struct Want {
    std::string text, font;
    double size, top;
  };
  // Heading: 3 mm down first; each line 6 mm; two blank lines 7.2 mm; a
  // heading after blank lines again moves 3 mm.
  std::vector<Want> want = {
      {"CONTRACT OF SALE", "/Helvetica-Bold", 15, 23},   {"Name: [REDACTED]", "/Helvetica-Bold", 11, 29},
      {"The buyer pays.", "/Helvetica", 11, 35},         {"Dear Sir", "/Helvetica-Bold", 15, 41 + 7.2 + 3},
      {"end", "/Helvetica", 11, 41 + 7.2 + 3 + 6 + 3.6},
  };
  // Fatal on a mismatch, because the loop indexes both vectors by the same i.
  ASSERT_EQ(drawn.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(drawn[i].text, want[i].text);
    EXPECT_EQ(drawn[i].font, want[i].font) << want[i].text;
    EXPECT_EQ(drawn[i].size, want[i].size) << want[i].text;
    EXPECT_NEAR(drawn[i].x, 21, 0.01) << want[i].text;  // left margin and the cell's 1 mm inset
    EXPECT_NEAR(drawn[i].lineTop(), want[i].top, 0.01) << want[i].text;
  }
}

TEST(WriteRedactedPDF, PageBreaksBeforeTheBottomMargin) {
  TempDir dir;
  const std::string dst = dir.file("out.pdf");
  std::string text;
  for (int i = 1; i <= 43; ++i) text += "line " + std::to_string(i) + ".\n";
  text += "last.";
  WriteRedactedPDF(dst, text);
  auto drawn = drawnText(dst);
  ASSERT_EQ(drawn.size(), 44u);
  // 42 lines of 6 mm fit between 20 mm and 277 mm; the 43rd opens page 2 at the top margin.
  EXPECT_EQ(drawn[41].page, 1);
  EXPECT_NEAR(drawn[41].lineTop(), 20 + 41 * 6, 0.01);
  EXPECT_EQ(drawn[42].page, 2);
  EXPECT_EQ(drawn[42].text, "line 43.");
  EXPECT_NEAR(drawn[42].lineTop(), 20, 0.01);
  EXPECT_NE(run("/usr/bin/pdfinfo", {dst}).find("Pages:           2\n"), std::string::npos);
}

TEST(WriteRedactedPDF, WrapsLongLinesWithinTheMargins) {
  TempDir dir;
  const std::string dst = dir.file("out.pdf");
  std::string sentence;
  // Each word brings its own trailing space, which the comparison with the rejoined lines relies
  // on.
  for (int i = 0; i < 40; ++i) sentence += "Vertragsbestandteil ";
  std::string longWord(150, 'w');
  WriteRedactedPDF(dst, sentence + "\n" + longWord + ".");
  auto drawn = drawnText(dst);
  ASSERT_GT(drawn.size(), 4u);
  std::string rejoined, word;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_NEAR(drawn[i].lineTop(), 20 + 6.0 * static_cast<double>(i), 0.01);
    // Breaking at spaces makes each line of the sentence start with "V", so the first letter tells
    // the sentence from the pieces of the long word. The space dropped at a break is put back
    // here.
    if (drawn[i].text[0] == 'V')
      rejoined += drawn[i].text + " ";
    else
      word += drawn[i].text;
  }
  EXPECT_EQ(rejoined, sentence);    // broken at spaces only
  EXPECT_EQ(word, longWord + ".");  // a word wider than a line is broken inside
  // Every word's box ends before the right margin (pdftotext's word boxes in points).
  std::string boxes = run("/usr/bin/pdftotext", {"-bbox", dst, "-"});
  std::size_t words = 0;
  for (std::size_t at = boxes.find("xMax=\""); at != std::string::npos; at = boxes.find("xMax=\"", at + 1)) {
    // Skips the six characters of xMax=" and lets stod stop at the closing quote.
    double xMax = std::stod(boxes.substr(at + 6));
    // The 210 mm page width less a 20 mm margin, about 538.6 pt.
    EXPECT_LE(xMax, 190 * kPt);
    ++words;
  }
  // Forty sentence words plus at least one piece of the long word; without this check an empty
  // list of boxes would pass.
  EXPECT_GT(words, 40u);
}

TEST(WriteRedactedPDF, Windows1252AndAWarningForWhatItLacks) {
  TempDir dir;
  const std::string dst = dir.file("out.pdf");
  auto r = WriteRedactedPDF(dst, "Preis 5 € für Café, Ελλάδα, Москва 😀.");
  ASSERT_EQ(r.Warnings.size(), 1u);
  // Six Greek letters, six Cyrillic letters and one emoji: the count goes by character, not by
  // UTF-8 byte, so the four-byte emoji gives a single dot.
  EXPECT_EQ(r.Warnings[0], "13 characters outside Windows-1252 were written as \".\"");
  EXPECT_EQ(textOf(dst), "Preis 5 € für Café, ......, ...... ..");
}

TEST(ToWindows1252, Table) {
  std::size_t replaced = 0;
  EXPECT_EQ(toWindows1252("a€‚ƒ„…†‡ˆ‰Š‹ŒŽ''\"\"•–—˜™š›œžŸ\u00a0éÿ", &replaced),
            "a\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e''"
            "\"\"\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9e\x9f\xa0\xe9\xff");
  EXPECT_EQ(replaced, 0u);
  // A stray byte that is not UTF-8, a control character without a place in the code page and a
  // letter beyond it each become one dot, while the curly quotes map to 0x91 and 0x92.
  EXPECT_EQ(toWindows1252("\xff|\u0081|\u0100|\u2018\u2019", &replaced), ".|.|.|\x91\x92");
  EXPECT_EQ(replaced, 3u);
}

}  // namespace
}  // namespace ordavix::docs
