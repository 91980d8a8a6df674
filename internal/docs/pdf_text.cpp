#include "internal/docs/pdf_text.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "internal/base/error.h"
#include "internal/docs/extract.h"
#include "internal/docs/pdf_page_text.h"

namespace ordavix::docs {

namespace {

Error malformed(const std::string& path, const char* what) {
  return Error("pdf " + path + ": malformed file (parser panic: " + what + ")");
}

}  // namespace

std::vector<PDFPage> extractPDFPages(const std::string& path) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processFile(path.c_str());
  } catch (const std::exception& e) {
    throw Error::Wrap("pdf open", e.what());
  }
  std::vector<QPDFPageObjectHelper> all;
  try {
    all = QPDFPageDocumentHelper(pdf).getAllPages();
  } catch (const std::exception& e) {
    throw malformed(path, e.what());
  }
  std::vector<PDFPage> pages;
  std::vector<std::string> failures;
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool present = false;
    try {
      present = all[i].getObjectHandle().isDictionary();
    } catch (const std::exception& e) {
      throw malformed(path, e.what());
    }
    if (!present) continue;
    try {
      pages.push_back({static_cast<std::int64_t>(i), pagePlainText(all[i])});
    } catch (const Error& e) {
      failures.push_back("page " + std::to_string(i + 1) + ": " + e.message());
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

std::string extractPDF(const std::string& path) {
  auto pages = extractPDFPages(path);
  if (pages.empty()) throw Error::Wrap("pdf " + path, ErrNoTextLayer);
  std::string text;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) text += '\n';
    text += pages[i].Text;
  }
  return text;
}

}  // namespace ordavix::docs
