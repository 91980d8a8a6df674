// PDF text: the page texts of a PDF with a text layer (qpdf underneath).
//
//   std::vector<PDFPage> pages = ExtractPDFPages("/tmp/a.pdf");   // throws Error
//   std::string text = extractPDF("/tmp/a.pdf");   // page texts joined by "\n"
//
// A page without text gives an empty page text, so a scan yields line feeds
// only; a PDF without any page fails with "pdf <path>: no extractable text layer"
// (kind kNoTextLayer, see extract.h). If any page fails, the whole call fails:
// "pdf <path>: could not extract <n> of <total> page(s): page <number>: parser panic: ...".
// Reading stays within the bounds of pdf_limits.h: a page past its own fails
// as above ("page 1: decoded content exceeds 104857600 bytes"); past a bound
// of the document the call stops at once with "pdf <path>: page <number>: <bound>".
// Only a regular file is read ("pdf open: open <path>: not a regular file (a
// FIFO)"). The file is opened read-only and closed on every path. Reentrant:
// every call opens its own document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/docs/pdf_limits.h"

namespace ordavix::docs {

struct PDFPage {
  std::int64_t PageNum = 0;  // JSON "page_num": position from 0
  std::string Text;          // JSON "text"
};

// With `stats`, what the reading did is added to it (tests, benchmarks).
std::vector<PDFPage> extractPDFPages(const std::string& path, PdfReadStats* stats = nullptr);
// The exported form, for the App operation that returns the pages unchanged.
std::vector<PDFPage> ExtractPDFPages(const std::string& path);
// The page texts joined by "\n", from one reading; with `pages`, the pages too.
std::string extractPDF(const std::string& path, std::vector<PDFPage>* pages = nullptr);

}  // namespace ordavix::docs
