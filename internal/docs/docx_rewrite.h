// DOCX rewriting: writes a redacted or pseudonymised copy of a DOCX package.
// The source is never converted: its entries are copied in directory order,
// unchanged ones as their raw compressed bytes, and the text-bearing and
// metadata parts pass through byte-level transforms (no XML is parsed and
// written out again; bytes outside the edits stay exactly as they were):
//
//   word/document.xml            offset redaction of the body entities, deleted
//                                text emptied, entity texts replaced in field
//                                instructions (keywords kept), authors
//                                "Anonymized", initials "A"
//   headers, footers, notes,     deleted text emptied, entity texts replaced
//   comments                     (whole words), authors and initials scrubbed
//   word/people.xml              author, userId "Anonymized", providerId "None"
//   docProps/core|app|custom.xml creator, lastModifiedBy, Company, Manager and
//                                text-valued custom properties emptied; entity
//                                texts replaced in every other property
//   *.rels                       external mail and file targets replaced, entity
//                                texts replaced (percent-encoded) in the others
//   every other XML part         text runs (text boxes, SmartArt, charts,
//                                glossary), chart values, field instructions
//   word/media/*                 PNG and JPEG text metadata removed
//
// Beyond the text, entity texts are replaced in the places a reader sees:
// picture descriptions and titles, link tooltips, content-control names,
// simple fields, document variables and custom property names; bookmarks
// that hold one get neutral names, their references follow. In targets and
// names an entity text also matches in its other spellings ("Anna_Meier",
// "Anna%20Meier", "CH9300762011623852957"). What cannot be rewritten safely
// is left out, each with a warning in the result: embedded objects (with
// their relationships, content-type overrides, referring elements and
// preview pictures), custom XML data and the thumbnail picture.
//
//   RewriteResult r = RedactDOCXWithAncillaryEntities(src, dst, body, style, side);
//   for (const std::string& w : r.Warnings) ...
//   // "embedded object word/embeddings/... was removed: ..."
//
// Body entities carry byte offsets into the body text that text extraction
// gives for "word/document.xml"; side entities only their Text. The output is
// written to ".ordavix-redact-<random>" in the destination's folder and renamed
// over the destination only when everything succeeded; on any failure the
// temporary file is removed and the destination is untouched. A destination
// that is the source (any spelling, links resolved) is refused before
// anything is opened (kOverwritesSource), and so is a package that a word
// processor would read differently from text extraction: two entries of one
// name, relationships naming other main, header, footer, notes or comments
// parts, or a part the strict XML reader refuses. Errors throw Error,
// "redact: ...".
//
// The replacement function is called synchronously on the calling thread,
// part by part in directory order: for the body once per piece of an entity
// inside a text element (document order, backwards within an element), then
// once per pair candidate; for each side part once per pair candidate; and
// then, in every part, once per entity text found in its further places
// (attributes, properties, targets, other parts' text), in candidate order.
// Two rewrites of different files may run at once.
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

// What a rewrite reports besides success: one text for the user per part it
// removed or picture whose metadata it removed, in directory order.
struct RewriteResult {
  std::vector<std::string> Warnings;
};

// The core rewrite without side entities.
RewriteResult RedactDOCXWithReplacement(const std::string& src, const std::string& dst,
                                        const std::vector<pii::Entity>& body,
                                        const ReplacementFunc& replacement);
// The core rewrite.
RewriteResult RedactDOCXWithAncillaryEntities(const std::string& src, const std::string& dst,
                                              const std::vector<pii::Entity>& body,
                                              const ReplacementFunc& replacement,
                                              const std::vector<pii::Entity>& side);
// Pseudonymisation: each text gets its override (by text key, non-empty), else
// its marker from BuildPseudonymMap over PickNonOverlapping(body) followed by
// side, else "[REDACTED]". Sweep entities (further occurrences in the body
// text) are replaced too but take no part in the map.
RewriteResult RedactDOCXPseudonymsWithAncillaryAndSweep(const std::string& src, const std::string& dst,
                                                        const std::vector<pii::Entity>& body,
                                                        const pii::PseudonymOverrides& overrides,
                                                        const std::vector<pii::Entity>& side,
                                                        const std::vector<pii::Entity>& sweep);
RewriteResult RedactDOCXPseudonymsWithAncillary(const std::string& src, const std::string& dst,
                                                const std::vector<pii::Entity>& body,
                                                const pii::PseudonymOverrides& overrides,
                                                const std::vector<pii::Entity>& side);

}  // namespace ordavix::docs
