// Minimal DOCX writer: the smallest valid word-processing package built from
// plain text, for outputs that have no source DOCX to rewrite (a PDF saved as
// DOCX, the round trip's output, a filled template).
//
//   TextWriteResult r = WriteTranslatedDOCX("/out/letter.docx", text);
//
// Three Deflate entries in this order, all stamped with the time the write
// starts: "[Content_Types].xml", "_rels/.rels", "word/document.xml". One
// paragraph per line (split at every "\n"), classified as in text_lines.h and
// formatted by direct paragraph and run properties (no styles part): headings
// bold 13 pt with space before and after, label lines bold 10 pt, body lines
// 10 pt, blank lines an empty paragraph.
//
// Text is made fit for XML first: invalid UTF-8 becomes U+FFFD and the
// characters XML 1.0 forbids (C0 controls but tab, line feed and carriage
// return; U+FFFE, U+FFFF) are dropped; each such change is reported in the
// result's warnings.
//
// Errors (ordavix::Error): "create temp: ...", "create part <name>: ...",
// "write part <name>: ...", "finalize zip: ...", "close temp: ...",
// "rename into place: ...". The package is written to a ".ordavix-translate-*"
// temporary file beside the destination and renamed over it only on success.
//
// Thread-safety: pure apart from the one output file; calls for different
// destinations may run at once.
#pragma once

#include <string>
#include <string_view>

#include "internal/docs/text_lines.h"
#include "internal/docs/xml_escape.h"

namespace ordavix::docs {

TextWriteResult WriteTranslatedDOCX(const std::string& path, std::string_view text);

// The entries' fixed contents (440 and 302 bytes).
std::string_view contentTypesXML();
std::string_view packageRelsXML();

// word/document.xml for the text; `repairs` (when given) is raised by what
// had to change.
std::string buildDocumentXML(std::string_view text, XMLTextRepairs* repairs = nullptr);

}  // namespace ordavix::docs
