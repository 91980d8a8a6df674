// Restoring a pseudonymised DOCX: writes a copy in which every marker
// ("[[PII_PERSON_001]]") stands replaced by its original, in the body,
// headers, footers, footnotes, endnotes and comments.
//
//   PseudonymToOriginal map = {{"[[PII_PERSON_001]]", "Anna Meier"}};
//   DepseudonymizeDOCX("vertrag.pseudo.docx", "vertrag.docx", map);   // throws Error
//
// Markers are found as a translation service or a word processor may have left
// them: split over several runs (restored into the first run, removed from the
// others), with their letters A-Z in another case, glued to the surrounding
// words; longer markers first, so "[[PII_PERSON_001_B]]" is never cut short by
// "[[PII_PERSON_001]]". Deleted text and field instructions are restored
// inside each element. Nothing else in the package changes: no metadata is
// scrubbed, every other entry is copied as its raw bytes.
//
// The copy is written to ".ordavix-depseudo-<random>" in the destination's
// folder and renamed over the destination only when it succeeded; the source
// is never opened for writing. Package limits as for redaction. Runs on the
// calling thread; no shared state.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace ordavix::docs {

// Pseudonym (the marker as written in the document) -> original.
using PseudonymToOriginal = std::map<std::string, std::string, std::less<>>;

// Errors: "depseudonymize: <cause>" wrapping ErrOverwritesSource when dst is src
// (tested first); "depseudonymize: empty pseudonym map"; "depseudonymize: open
// src: <cause>"; the package limits ("depseudonymize: DOCX has <n> entries, exceeds
// limit of <n>", ...); "depseudonymize: create temp: <cause>"; "depseudonymize:
// <entry>: <cause>"; "depseudonymize: finalize zip: <cause>"; "depseudonymize: close
// temp: <cause>"; "depseudonymize: rename into place: <cause>". A map whose keys are all
// empty counts as not empty and restores nothing.
void DepseudonymizeDOCX(const std::string& src, const std::string& dst, const PseudonymToOriginal& map);

}  // namespace ordavix::docs
