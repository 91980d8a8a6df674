// The pages of a PDF in order, read from its page tree without changing the
// document and without following more than kMaxPageReferences references.
//
//   std::vector<QPDFObjectHandle> pages = PageObjects(pdf);   // throws Error
//
// A leaf of the tree is a page: a dictionary without /Kids. A page referenced
// twice is listed twice; a kid that is not a dictionary is listed as it is (a
// missing page, which callers skip). Errors: "page tree has more than 100000
// page references" (kind kPdfDocumentLimit), "page tree nests deeper than 256
// levels", "loop detected in the page tree". Same threading rules as QPDF.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <vector>

namespace ordavix::docs {

std::vector<QPDFObjectHandle> PageObjects(QPDF& pdf);

}  // namespace ordavix::docs
