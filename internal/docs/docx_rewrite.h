// DOCX rewriting: writes a redacted or pseudonymised copy of a DOCX package.
// The source is never converted: its entries are copied in directory order,
// unchanged ones as their raw compressed bytes, and the text-bearing and
// metadata parts pass through byte-level transforms (no XML is parsed and
// written out again; bytes outside the edits stay exactly as they were):
//
//   word/document.xml            offset redaction of the body entities, deleted
//                                text emptied, entity texts replaced in field
//                                instructions, authors "Anonymized", initials "A"
//   headers, footers, notes,     deleted text emptied, entity texts replaced
//   comments                     (whole words), authors and initials scrubbed
//   word/people.xml              author, userId "Anonymized", providerId "None"
//   docProps/core|app|custom.xml creator, lastModifiedBy, Company, Manager and
//                                text-valued custom properties emptied
//   *.rels                       external mail and file targets replaced
//
//   RedactDOCXWithAncillaryEntities(src, dst, bodyEntities, styleReplacement, sideEntities);
//
// Body entities carry byte offsets into the body text that text extraction
// gives for "word/document.xml"; side entities only their Text. The output is
// written to ".ordavix-redact-<random>" in the destination's folder and renamed
// over the destination only when everything succeeded; on any failure the
// temporary file is removed and the destination is untouched. A destination
// that is the source (any spelling, links resolved) is refused before
// anything is opened (kOverwritesSource). Errors throw Error, "redact: ...".
//
// The replacement function is called synchronously on the calling thread: for
// the body once per piece of an entity inside a text element (document order,
// backwards within an element), then once per pair candidate; then once per
// pair candidate for each side part in directory order. Two rewrites of
// different files may run at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/docs/replacement.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/entity.h"

namespace ordavix::docs {

inline constexpr std::string_view kRedactTempPrefix = ".ordavix-redact-";

// The core rewrite without side entities.
void RedactDOCXWithReplacement(const std::string& src, const std::string& dst,
                               const std::vector<pii::Entity>& body, const ReplacementFunc& replacement);
// The core rewrite.
void RedactDOCXWithAncillaryEntities(const std::string& src, const std::string& dst,
                                     const std::vector<pii::Entity>& body, const ReplacementFunc& replacement,
                                     const std::vector<pii::Entity>& side);
// Pseudonymisation: each text gets its override (by text key, non-empty), else
// its marker from BuildPseudonymMap over PickNonOverlapping(body) followed by
// side, else "[REDACTED]". Sweep entities (further occurrences in the body
// text) are replaced too but take no part in the map.
void RedactDOCXPseudonymsWithAncillaryAndSweep(const std::string& src, const std::string& dst,
                                               const std::vector<pii::Entity>& body,
                                               const pii::PseudonymOverrides& overrides,
                                               const std::vector<pii::Entity>& side,
                                               const std::vector<pii::Entity>& sweep);
void RedactDOCXPseudonymsWithAncillary(const std::string& src, const std::string& dst,
                                       const std::vector<pii::Entity>& body,
                                       const pii::PseudonymOverrides& overrides,
                                       const std::vector<pii::Entity>& side);

// The core rewrite behind the four entry points.
void redactDOCX(const std::string& src, const std::string& dst, const std::vector<pii::Entity>& body,
                const ReplacementFunc& replacement, const std::vector<pii::Entity>& side);

// The body transform: offset redaction, deleted text emptied, pairs replaced
// in field instructions. offsets: PickNonOverlapping of the body entities;
// pairSource: the body entities as given, then the side entities.
std::string redactDocumentXMLBytes(std::string_view part, const std::vector<pii::Entity>& offsets,
                                   const std::vector<pii::Entity>& pairSource,
                                   const ReplacementFunc& replacement);

// An entry name made safe to write: "\" becomes "/", empty and ".." segments
// are dropped ("../../word/document.xml" -> "word/document.xml"); may be empty.
std::string sanitizeZipEntryName(std::string_view name);

}  // namespace ordavix::docs
