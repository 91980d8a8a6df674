/*
 * Turns a PDF file into one text per page: the file is opened, its page objects are listed, and
 * each page is read with one shared PdfTextState, so fonts and budgets carry over between pages.
 * Failures of single pages are gathered and thrown together after the loop, while a passed
 * document bound ends it at once.
 */
#include "internal/docs/pdf_text.h"

#include <qpdf/QPDF.hh>

#include "internal/base/error.h"
#include "internal/base/regular_file.h"
#include "internal/docs/document_errors.h"
#include "internal/docs/pdf_page_text.h"
#include "internal/docs/pdf_page_tree.h"

namespace ordavix::docs {

namespace {

Error malformed(const std::string& path, const char* what) {
  return Error("pdf " + path + ": malformed file (parser panic: " + what + ")");
}

void open(QPDF& pdf, const std::string& path) {
  std::FILE* f = nullptr;
  try {
    f = OpenRegularFile(path);
  } catch (const Error& e) {
    throw Error::Wrap("pdf open", e);
  }
  try {
    // The path is only qpdf's description for its messages; the bytes come from the handle opened
    // above, so the name is not opened a second time.
    pdf.processFile(path.c_str(), f, true);  // qpdf closes f
  } catch (const std::exception& e) {
    throw Error::Wrap("pdf open", e.what());
  }
}

}  // namespace

std::vector<PDFPage> extractPDFPages(const std::string& path, PdfReadStats* stats) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  open(pdf, path);
  std::vector<QPDFObjectHandle> all;
  try {
    all = PageObjects(pdf);
  } catch (const Error& e) {
    // A passed bound is reported as such; a loop or too deep nesting counts as a malformed file.
    if (e.Is(kPdfDocumentLimit)) throw Error::Wrap("pdf " + path, e);
    throw malformed(path, e.what());
  } catch (const std::exception& e) {
    throw malformed(path, e.what());
  }
  // Declared after pdf and so destroyed before it, as the state requires.
  PdfTextState doc;
  // What the reading did, also when it fails.
  struct Report {
    // The references still hold in the destructor, since report is destroyed before doc and pdf,
    // on return and on a throw alike.
    QPDF& pdf;
    const PdfTextState& doc;
    PdfReadStats* stats;
    // Taken after the page tree was read, so the difference covers only the page texts.
    std::size_t objectsBefore = pdf.getObjectCount();
    ~Report() {
      if (stats == nullptr) return;
      stats->ToUnicodeMapsParsed += doc.stats.ToUnicodeMapsParsed;
      stats->ToUnicodeEntries += doc.stats.ToUnicodeEntries;
      stats->FormsDecoded += doc.stats.FormsDecoded;
      stats->FormDraws += doc.stats.FormDraws;
      stats->ContentBytes += doc.stats.ContentBytes;
      stats->ObjectsAdded += pdf.getObjectCount() - objectsBefore;
    }
  } report{pdf, doc, stats};
  std::vector<PDFPage> pages;
  std::vector<std::string> failures;
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool present = false;
    try {
      present = all[i].isDictionary();
    } catch (const std::exception& e) {
      throw malformed(path, e.what());
    }
    // A skipped entry keeps its number: of three entries with the second missing, the results have
    // PageNum 0 and 2, and messages say page 1 and page 3.
    if (!present) continue;
    std::string page = "page " + std::to_string(i + 1);
    try {
      pages.push_back({static_cast<std::int64_t>(i), pagePlainText(all[i], doc)});
    } catch (const Error& e) {
      if (e.Is(kPdfDocumentLimit)) throw Error::Wrap("pdf " + path + ": " + page, e);
      failures.push_back(page + ": " + e.message());
    }
  }
  if (!failures.empty()) {
    std::string joined;
    for (const auto& f : failures) joined += (joined.empty() ? "" : "; ") + f;
    throw Error("pdf " + path + ": could not extract " + std::to_string(failures.size()) + " of " +
                std::to_string(all.size()) + " page(s): " + joined);
  }
  return pages;
}

std::vector<PDFPage> ExtractPDFPages(const std::string& path) { return extractPDFPages(path); }

std::string extractPDF(const std::string& path, std::vector<PDFPage>* pagesOut) {
  std::vector<PDFPage> pages = extractPDFPages(path);
  // Also reached when the tree has entries but none is a dictionary.
  if (pages.empty()) throw Error::Wrap("pdf " + path, ErrNoTextLayer);
  std::string text;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) text += '\n';
    text += pages[i].Text;
  }
  // Moved last, because the loop reads the texts; after an exception the caller's vector is
  // unchanged.
  if (pagesOut != nullptr) *pagesOut = std::move(pages);
  return text;
}

}  // namespace ordavix::docs
