// WriteRedactedPDF over libharu. libharu draws text and measures the core
// fonts; the line layout (wrapping, cell position, page breaks) is ours, since
// libharu has no flowing multi-line cell.
#include "internal/docs/pdf_writer.h"

#include <hpdf.h>

#include <array>
#include <cstdio>
#include <memory>

#include "internal/base/error.h"
#include "internal/base/temp_output.h"
#include "internal/docs/windows1252.h"

namespace ordavix::docs {

namespace {

// Page geometry in millimetres.
constexpr double kPageWidth = 210, kPageHeight = 297;
constexpr double kMargin = 20;                          // left, top, right
constexpr double kPageBreakMargin = 20;                 // bottom
constexpr double kCellPadding = 1;                      // text inset inside a cell
constexpr double kLineHeight = 6;                       // every kind of line
constexpr double kHeadingSpace = 3, kBlankSpace = 3.6;  // moves before a heading / for a blank line
constexpr double kHeadingSize = 15, kTextSize = 11;     // points
constexpr double kPointsPerMm = 72.0 / 25.4;

// The first error libharu reports; later ones follow from it.
struct ErrorState {
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
};

void onHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* state = static_cast<ErrorState*>(user);
  if (state->error == HPDF_OK) {
    state->error = error;
    state->detail = detail;
  }
}

std::string haruErrorText(const ErrorState& s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "libharu error 0x%04X (detail %u)", static_cast<unsigned>(s.error),
                static_cast<unsigned>(s.detail));
  return buf;
}

struct DocDeleter {
  void operator()(HPDF_Doc d) const { HPDF_Free(d); }
};
using DocPtr = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

// One core font with its glyph widths per code-page byte (1/1000 of the size).
struct MeasuredFont {
  HPDF_Font font = nullptr;
  std::array<double, 256> widths{};

  void load(HPDF_Doc doc, const char* name) {
    font = HPDF_GetFont(doc, name, "WinAnsiEncoding");
    if (!font) return;
    for (unsigned b = 1; b < 256; ++b) {
      HPDF_BYTE byte = static_cast<HPDF_BYTE>(b);
      widths[b] = HPDF_Font_TextWidth(font, &byte, 1).width;
    }
  }
};

// Breaks a code-page line into pieces no wider than `maxWidth` (in 1/1000 of
// the font size): at the last space that fits, or inside a word that alone is
// wider than the line. The space at a break is dropped.
std::vector<std::string> wrapLine(const std::string& s, const MeasuredFont& f, double maxWidth) {
  std::vector<std::string> pieces;
  std::size_t i = 0, start = 0;
  std::size_t space = std::string::npos;
  double width = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ') space = i;
    width += f.widths[c];
    if (width > maxWidth) {
      if (space == std::string::npos) {
        if (i == start) ++i;  // one glyph wider than the line still goes out
        pieces.push_back(s.substr(start, i - start));
      } else {
        pieces.push_back(s.substr(start, space - start));
        i = space + 1;
      }
      space = std::string::npos;
      start = i;
      width = 0;
      continue;
    }
    ++i;
  }
  pieces.push_back(s.substr(start));
  return pieces;
}

// The writing position on the current page, in millimetres from the top left.
class Layout {
 public:
  Layout(HPDF_Doc doc) : doc_(doc) { newPage(); }

  void moveDown(double mm) { y_ += mm; }

  // One multi-line cell of the full width between the margins.
  void cell(const std::string& text, const MeasuredFont& font, double sizePt) {
    const double sizeMm = sizePt / kPointsPerMm;
    const double maxWidth = (kPageWidth - 2 * kMargin - 2 * kCellPadding) * 1000 / sizeMm;
    for (const std::string& piece : wrapLine(text, font, maxWidth)) {
      if (y_ + kLineHeight > kPageHeight - kPageBreakMargin) newPage();
      const double baseline = y_ + 0.5 * kLineHeight + 0.3 * sizeMm;
      HPDF_Page_BeginText(page_);
      HPDF_Page_SetFontAndSize(page_, font.font, static_cast<HPDF_REAL>(sizePt));
      HPDF_Page_TextOut(page_, static_cast<HPDF_REAL>((kMargin + kCellPadding) * kPointsPerMm),
                        static_cast<HPDF_REAL>((kPageHeight - baseline) * kPointsPerMm), piece.c_str());
      HPDF_Page_EndText(page_);
      y_ += kLineHeight;
    }
  }

 private:
  void newPage() {
    page_ = HPDF_AddPage(doc_);
    if (page_) HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    y_ = kMargin;
  }

  HPDF_Doc doc_;
  HPDF_Page page_ = nullptr;
  double y_ = kMargin;
};

// The finished document's bytes.
std::string renderPDF(std::string_view text, std::size_t& replaced) {
  ErrorState errors;
  DocPtr doc(HPDF_New(onHaruError, &errors));
  if (!doc) throw Error::Wrap("render pdf", "cannot create the document");
  HPDF_Doc d = doc.get();
  HPDF_SetCompressionMode(d, HPDF_COMP_ALL);
  for (auto field : {HPDF_INFO_PRODUCER, HPDF_INFO_CREATOR, HPDF_INFO_TITLE}) HPDF_SetInfoAttr(d, field, "");
  MeasuredFont regular, bold;
  regular.load(d, "Helvetica");
  bold.load(d, "Helvetica-Bold");
  if (errors.error != HPDF_OK) throw Error::Wrap("render pdf", haruErrorText(errors));

  Layout layout(d);
  for (const TextLine& line : ClassifyLines(text)) {
    switch (line.Kind) {
      case LineKind::kBlank:
        layout.moveDown(kBlankSpace);
        continue;
      case LineKind::kHeading:
        layout.moveDown(kHeadingSpace);
        layout.cell(toWindows1252(line.Trimmed, &replaced), bold, kHeadingSize);
        break;
      case LineKind::kLabel:
        layout.cell(toWindows1252(line.Trimmed, &replaced), bold, kTextSize);
        break;
      case LineKind::kBody:
        layout.cell(toWindows1252(line.Trimmed, &replaced), regular, kTextSize);
        break;
    }
    if (errors.error != HPDF_OK) break;
  }
  if (errors.error != HPDF_OK) throw Error::Wrap("render pdf", haruErrorText(errors));

  if (HPDF_SaveToStream(d) != HPDF_OK) throw Error::Wrap("render pdf", haruErrorText(errors));
  std::string bytes(HPDF_GetStreamSize(d), '\0');
  HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
  HPDF_STATUS st = HPDF_ReadFromStream(d, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
  if ((st != HPDF_OK && st != HPDF_STREAM_EOF) || size != bytes.size()) {
    throw Error::Wrap("render pdf", haruErrorText(errors));
  }
  return bytes;
}

}  // namespace

TextWriteResult WriteRedactedPDF(const std::string& path, std::string_view text) {
  std::size_t replaced = 0;
  // Text NULs would end the drawn string early; they count as replaced.
  std::string clean(text);
  for (char& c : clean) {
    if (c == '\0') {
      c = '.';
      ++replaced;
    }
  }
  std::string bytes = renderPDF(clean, replaced);
  TempOutput out(path, ".ordavix-pdf-");
  out.write(bytes, "write pdf");
  out.close("write pdf");
  out.commit();
  TextWriteResult result;
  if (replaced > 0) {
    result.Warnings.push_back(countedWarning(replaced, "character outside Windows-1252 was written as \".\"",
                                             "characters outside Windows-1252 were written as \".\""));
  }
  return result;
}

}  // namespace ordavix::docs
