// The errors of reading a document that callers tell apart through any
// wrapping: a format that cannot be read, and a PDF without a text layer.
//
//   catch (const Error& e) { if (e.Is(kNoTextLayer)) ... }
#pragma once

#include "internal/base/error.h"

namespace ordavix::docs {

inline constexpr ErrorKind kUnsupportedFormat{"unsupported document format"};
inline constexpr ErrorKind kNoTextLayer{"no extractable text layer"};

// The two errors that callers recognise through any wrapping (Error::Is with the kinds above).
inline const Error ErrUnsupportedFormat{"unsupported document format", kUnsupportedFormat};
inline const Error ErrNoTextLayer{"no extractable text layer", kNoTextLayer};

}  // namespace ordavix::docs
