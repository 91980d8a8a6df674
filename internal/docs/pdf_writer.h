// PDF writer: a text-only PDF built from a (replaced) text, for saving a
// redacted or pseudonymised PDF source, which cannot be rewritten in place.
//
//   TextWriteResult r = WriteRedactedPDF("/out/letter.pdf", replacedText);
//   for (auto& w : r.Warnings) ...   // e.g. characters the core font cannot show
//
// A4 portrait, 20 mm margins and a 20 mm page-break margin; the core font
// Helvetica (regular and bold, not embedded) in WinAnsiEncoding. Lines are
// classified as in text_lines.h: headings bold 15 pt after 3 mm of space,
// label lines bold 11 pt, body lines 11 pt, blank lines 3.6 mm of space; every
// line is wrapped at spaces (inside a word only when the word alone is wider
// than the line) with a 6 mm line height, and pages break automatically.
// Producer, creator and title are left empty.
//
// Errors (ordavix::Error): "render pdf: ...", "create temp: ...",
// "write pdf: ...", "rename into place: ...". The file is written to a
// ".ordavix-pdf-*" temporary file beside the destination and renamed over it
// only on success; on failure nothing is left behind and an existing
// destination is untouched.
//
// Thread-safety: every call builds its own document; calls for different
// destinations may run at once.
#pragma once

#include <string>
#include <string_view>

#include "internal/docs/text_lines.h"

namespace ordavix::docs {

TextWriteResult WriteRedactedPDF(const std::string& path, std::string_view text);

}  // namespace ordavix::docs
