/*
 * Picks a text extractor from the lower-cased file extension and passes its text or error on. PDF
 * and DOCX go to their own extractors; images, and PDFs without a text layer, would go to the
 * recogniser hook, which is empty here, so they end in an error.
 */
#include "internal/docs/extract.h"

#include "internal/base/unicode.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/pdf_text.h"
#include "internal/docs/quote.h"

namespace ordavix::docs {

namespace {

// Built during static initialisation, read-only afterwards.
const std::set<std::string, std::less<>> kImageExtensions = {".png", ".jpg",  ".jpeg",
                                                             ".tif", ".tiff", ".bmp"};

// No OCR in this build: the hook stays empty, so images and scans are refused.
const OCRHook kOCRHook;

Error unsupported(std::string suffix) {
  return Error(ErrUnsupportedFormat.message() + ": " + suffix, kUnsupportedFormat);
}

}  // namespace

const std::set<std::string, std::less<>>& ImageExtensionsNeedingOCR() { return kImageExtensions; }

// The dot is looked for in the last name only: "/a.b/file" gives "", "x.tar.gz" gives ".gz" and
// ".docx" gives ".docx".
std::string extOf(std::string_view path) {
  auto sep = path.find_last_of("/\\");
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string ExtractText(const std::string& path, std::vector<PDFPage>* pages) {
  std::string ext = unicode::LowerSimple(extOf(path));
  if (ext == ".pdf") {
    try {
      return extractPDF(path, pages);
    } catch (const Error& e) {
      if (e.Is(kNoTextLayer) && kOCRHook) return kOCRHook(path);
      // Rethrows the extractor's own error, so callers can still test for kNoTextLayer.
      throw;
    }
  }
  if (ext == ".docx") return extractDOCX(path);
  if (kImageExtensions.contains(ext)) {
    if (kOCRHook) return kOCRHook(path);
    throw unsupported(Quote(ext) + " requires OCR, which is not available in this build");
  }
  throw unsupported(Quote(ext));
}

}  // namespace ordavix::docs
