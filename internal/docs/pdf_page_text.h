// The plain text of one PDF page, from its content stream.
//
//   PdfTextState doc;                          // one per open document
//   std::string text = pagePlainText(page, doc);
//
// The text is the strings of Tj, TJ, ' and " in content order, each decoded
// with the font selected at that point (pdf_fonts.h), with a line feed at the
// start of every text object (BT) and at every move to the next line (Td, TD,
// T*, ', "); nothing is inserted between strings, so words that the page sets
// apart only by positioning run together. Form XObjects are read where they
// are drawn. No font substitution table is used.
//
// What the pages of one document share lives in PdfTextState: font decoders
// and ToUnicode maps built once per font and map object, each form's content
// decoded once, and the document's budgets (pdf_limits.h). Every draw of a
// form counts its size, at least kMinFormDrawBytes, against the page.
//
// Errors (Error): a bound of the page, such as "decoded content exceeds
// 104857600 bytes" or "content operator has more than 100000 operands"; a
// bound of the document, kind kPdfDocumentLimit ("decoded content of the
// document exceeds 536870912 bytes"); any other exception inside the PDF
// reader becomes "parser panic: <what>". The QPDF object must outlive the
// state; neither may be used from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>

#include "internal/docs/pdf_limits.h"

namespace ordavix::docs {

class FontDecoder;
class ToUnicodeMap;

class PdfTextState {
 public:
  PdfReadStats stats;
  std::map<QPDFObjGen, std::shared_ptr<const FontDecoder>> fonts;
  std::map<QPDFObjGen, std::shared_ptr<const ToUnicodeMap>> maps;
  std::map<QPDFObjGen, std::shared_ptr<const std::string>> forms;
};

// `page` is a page dictionary of the document that `doc` belongs to.
std::string pagePlainText(QPDFObjectHandle page, PdfTextState& doc);

}  // namespace ordavix::docs
