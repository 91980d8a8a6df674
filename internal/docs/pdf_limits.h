// The bounds of PDF text extraction: whatever a file holds, reading it stays
// within these, or fails with a message that names the bound.
//
//   "pdf <file>: could not extract 1 of 1 page(s): page 1: decoded content exceeds 104857600 bytes"
//   "pdf <file>: page 3: decoded content of the document exceeds 536870912 bytes"
//
// A page's own bound fails that page (and so the call, after the other pages
// were tried); a bound of the whole document stops the extraction at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "internal/base/error.h"

namespace ordavix::docs {

// Decoded content of one page (its content streams, and every form it draws,
// each time it draws it) and of the whole document (pages, forms and maps).
inline constexpr std::uint64_t kMaxPageContentBytes = 104857600;      // 100 MiB
inline constexpr std::uint64_t kMaxDocumentContentBytes = 536870912;  // 512 MiB
// A form drawn counts at least this much against the page, so that drawing
// an empty form millions of times is bounded too.
inline constexpr std::uint64_t kMinFormDrawBytes = 64;
// ToUnicode map entries (a code, or a range with one destination, or one
// destination of a range's list), per map and over the document's maps.
inline constexpr std::size_t kMaxToUnicodeEntries = 1000000;
inline constexpr std::size_t kMaxDocumentToUnicodeEntries = 4000000;
// Decoded bytes of one ToUnicode map stream.
inline constexpr std::size_t kMaxToUnicodeBytes = 16 << 20;
// Operands of one content operator (the items of its arrays and
// dictionaries included), and nesting of arrays and dictionaries.
inline constexpr std::size_t kMaxOperands = 100000;
inline constexpr std::size_t kMaxNesting = 256;
// References in the page tree's /Kids arrays (a page referenced twice counts twice).
inline constexpr std::size_t kMaxPageReferences = 100000;
// Forms drawn inside forms.
inline constexpr int kMaxFormDepth = 12;

// What reading a document did, for tests and benchmarks.
struct PdfReadStats {
  std::size_t ToUnicodeMapsParsed = 0;
  std::size_t ToUnicodeEntries = 0;
  std::size_t FormsDecoded = 0;
  std::size_t FormDraws = 0;
  std::uint64_t ContentBytes = 0;  // counted against the document's budget
  std::size_t ObjectsAdded = 0;    // objects the reading added to the document (none)
};

// A bound of one page: that page fails with "page N: <message>".
inline constexpr ErrorKind kPdfPageLimit{"pdf page limit"};
// A bound of the whole document: the extraction stops with "page N: <message>".
inline constexpr ErrorKind kPdfDocumentLimit{"pdf document limit"};

}  // namespace ordavix::docs
