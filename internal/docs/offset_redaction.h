// Offset redaction of a WordprocessingML part: entity spans given as byte
// offsets into the part's logical text (see text_runs.h) are replaced inside
// the raw content of the text elements; everything else is copied byte for
// byte.
//
//   std::vector<pii::Entity> offsets = pii::PickNonOverlapping(found);  // sorted by Start
//   std::string out = rewriteDocumentXMLBytes(documentXml, offsets, replacement);
//
// An entity that runs over several text elements gets its replacement in the
// first element that holds a piece of it; its bytes in the following elements
// are removed, and the markup between them (run formatting) stays.
//
// Before anything is written, every entity's Text is compared with the
// logical text at its offsets; a mismatch (the offsets belong to another text)
// fails rather than redacting the wrong bytes.
//
// Pure functions apart from the calls of the replacement function, which are
// made once for every piece of an entity (continuation pieces included): text
// elements in document order, within one element from the last piece to the
// first.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "internal/docs/replacement.h"
#include "internal/pii/entity.h"

namespace ordavix::docs {

// The piece of one entity inside one text element (decoded offsets within the
// element's content, start < end).
struct localSpan {
  int64_t start = 0;
  int64_t end = 0;
  const pii::Entity* entity = nullptr;
  bool isStart = false;  // the replacement is written here
};

// The new raw content of one text element whose decoded content starts at
// logical offset textStart. offsets: non-overlapping entities sorted by Start.
// priorTextEnd is the logical offset just after the last decoded byte of any
// earlier text element (0 when there is none); an entity that starts at or
// after it has no piece in an earlier element, so this element holds its
// first piece and receives its replacement, even when the entity starts at a
// tab, break or paragraph position before textStart.
std::string applyRedactions(std::string_view content, int64_t textStart, std::span<const pii::Entity> offsets,
                            const ReplacementFunc& replacement, int64_t priorTextEnd);
inline std::string applyRedactions(std::string_view content, int64_t textStart,
                                   std::span<const pii::Entity> offsets, const ReplacementFunc& replacement) {
  return applyRedactions(content, textStart, offsets, replacement, textStart);
}

// Offset redaction of a whole part. Errors: scanner failures and an entity
// whose Text differs from the logical text at its offsets, both as
// "scan document.xml: ...".
std::string rewriteDocumentXMLBytes(std::string_view part, std::span<const pii::Entity> offsets,
                                    const ReplacementFunc& replacement);

// The part with the content of every element whose local name is in the set
// removed (the elements stay, empty). Scanner errors are thrown unchanged.
std::string blankElementText(std::string_view part, const std::set<std::string, std::less<>>& localNames);

}  // namespace ordavix::docs
