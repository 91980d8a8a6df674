// The plain text of one PDF page, from its content stream.
//
//   std::string text = pagePlainText(page);   // page: QPDFPageObjectHelper of an open QPDF
//
// The text is the strings of Tj, TJ, ' and " in content order, each decoded
// with the font selected at that point (pdf_fonts.h), with a line feed at the
// start of every text object (BT) and at every move to the next line (Td, TD,
// T*, ', "); nothing is inserted between strings, so words that the page sets
// apart only by positioning run together. Form XObjects are read where they
// are drawn. No font substitution table is used.
//
// An exception inside the PDF reader becomes Error "parser panic: <what>";
// a page whose text, or whose decoded content (forms drawn included), would
// pass 104857600 bytes fails the same way. The QPDF
// object must outlive the call; one QPDF must not be used from two threads.
#pragma once

#include <string>

#include <qpdf/QPDFPageObjectHelper.hh>

namespace ordavix::docs {

std::string pagePlainText(QPDFPageObjectHelper& page);

}  // namespace ordavix::docs
