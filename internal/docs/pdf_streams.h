// Bounded stream decoding for PDF reading: a stream's decoded bytes are
// collected only up to a limit, so that a small file with a compressed bomb
// cannot make us allocate without end.
//
//   std::string data = DecodedStream(toUnicodeStream, 16 << 20);   // throws Error
//   std::string content = DecodedPageContents(page, kMaxEntryUncompressed);
//
// Errors: "stream data exceeds %d bytes" (kind kStreamTooLarge) when the limit is passed; a stream
// that qpdf cannot decode gives "cannot decode stream" (or qpdf's own
// exception for page contents). Same threading rules as the QPDF object.
#pragma once

#include <cstddef>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "internal/base/error.h"

namespace ordavix::docs {

// The kind of the "stream data exceeds" error.
inline constexpr ErrorKind kStreamTooLarge{"stream too large"};

std::string DecodedStream(QPDFObjectHandle stream, std::size_t limit);
// Every content stream of the page, decoded and joined as qpdf joins them.
std::string DecodedPageContents(QPDFPageObjectHelper& page, std::size_t limit);

}  // namespace ordavix::docs
