// Underlining terms in a DOCX: every run of the body whose text contains one
// of the given terms gets a single underline, so that a reader sees where the
// round trip put its glossary translations.
//
//   UnderlineTermsInDOCX("/out/brief.en.docx", {"attorney", "Basel"});   // throws Error
//
// The file is rewritten in place: meant for a DOCX this program has itself
// just written, never for a user's source. Terms match the decoded text of
// each text element byte for byte (case-sensitive; empty terms are ignored);
// a term split over two runs is not found, and only "word/document.xml" is
// changed. A run gains "<w:rPr><w:u w:val="single"/></w:rPr>" when it has no
// properties, or "<w:u w:val="single"/>" at its place in the order of the run
// properties; a run that already has an underline setting ("none" included)
// is left as it is, so underlining twice gives the same file.
//
// The copy goes to ".ordavix-underline-<random>" in the file's folder and
// replaces the file only by the final rename; package limits as for redaction.
// Pure functions and one-call rewrites; no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::docs {

inline constexpr std::string_view kUnderlineTempPrefix = ".ordavix-underline-";

// With no terms the file is not touched. Errors: "underline: open: <cause>"; the
// package limits ("underline: DOCX has <n> entries, exceeds limit of <n>", ...);
// "underline: create temp: <cause>"; an entry's read or write failure as it is;
// "underline: finalize zip: <cause>"; "underline: close temp: <cause>"; "underline:
// rename into place: <cause>".
void UnderlineTermsInDOCX(const std::string& path, const std::vector<std::string>& terms);

// Exposed for tests.
namespace detail {

// The body part with the runs holding a term underlined; a part the text-run
// scanner cannot read is returned unchanged.
std::string addUnderlineToTerms(std::string_view part, const std::vector<std::string>& terms);
// The byte index of the "<w:r " or "<w:r>" that starts the run enclosing
// `index` (the last one lying wholly before it), or -1 when there is none or a
// "</w:r>" lying wholly before the index closes it.
int64_t findEnclosingRunStart(std::string_view part, int64_t index);

}  // namespace detail
}  // namespace ordavix::docs
