// Document text: the one entry point that turns a DOCX or PDF file into the
// plain text that detection runs on.
//
//   std::string text = ExtractText("/home/a/Vertrag.DOCX");   // throws Error
//   try { ExtractText("scan.jpg"); }
//   catch (const Error& e) { e.Is(kUnsupportedFormat); }   // "... requires OCR, ..."
//
// The format is chosen by the extension alone (compared lower-cased); the
// content is never sniffed. Images are refused (there is no OCR). Reentrant;
// the set of image extensions is built once at start and only read after.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/document_errors.h"
#include "internal/docs/pdf_text.h"

namespace ordavix::docs {

// A text recogniser for image files and scanned PDFs. This build installs none.
using OCRHook = std::function<std::string(const std::string& path)>;

// ".png", ".jpg", ".jpeg", ".tif", ".tiff", ".bmp".
const std::set<std::string, std::less<>>& ImageExtensionsNeedingOCR();

// From the last "." of the path's last name (after "/" or "\") to its end,
// the dot included; "" without a dot. Case is kept.
std::string extOf(std::string_view path);

// ".pdf": extractPDF; ".docx": extractDOCX; an image extension fails with
// "unsupported document format: \".jpg\" requires OCR, which is not available
// in this build"; anything else with "unsupported document format: \".bak\"".
// With `pages`, a PDF's page texts from the same reading are stored there
// (left empty for any other format).
std::string ExtractText(const std::string& path, std::vector<PDFPage>* pages = nullptr);

}  // namespace ordavix::docs
