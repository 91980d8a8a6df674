// Bounded stream decoding for PDF reading: a stream's decoded bytes are
// collected only up to a limit, and decoding stops as soon as the limit is
// passed (the sink refuses the next piece), so that a small file with a
// compressed bomb is never inflated beyond it.
//
//   std::string data = DecodedStream(toUnicodeStream, 16 << 20);   // throws Error
//   std::string content = DecodedPageContents(pageDict, kMaxPageContentBytes);
//
// Errors: "stream data exceeds <n> bytes" (kind kStreamTooLarge) when the
// limit is passed; a stream that qpdf cannot decode gives "cannot decode
// stream" (kind kStreamUndecodable). Same threading rules as the QPDF object.
#pragma once

#include <cstddef>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>

#include "internal/base/error.h"

namespace ordavix::docs {

// The kind of the "stream data exceeds" error.
inline constexpr ErrorKind kStreamTooLarge{"stream too large"};
// The kind of "cannot decode stream".
inline constexpr ErrorKind kStreamUndecodable{"stream undecodable"};

std::string DecodedStream(QPDFObjectHandle stream, std::size_t limit);
// Every content stream of the page dictionary, decoded and joined as qpdf
// joins them. A stream that cannot be decoded fails with "content stream
// (content stream object 11 0): errors while decoding content stream".
std::string DecodedPageContents(QPDFObjectHandle page, std::size_t limit);

}  // namespace ordavix::docs
