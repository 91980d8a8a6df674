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

// Offset redaction of a whole part. Errors: scanner failures and an entity
// whose Text differs from the logical text at its offsets, both as
// "scan document.xml: ...".
std::string rewriteDocumentXMLBytes(std::string_view part, std::span<const pii::Entity> offsets,
                                    const ReplacementFunc& replacement);

// The part with the content of every element whose local name is in the set
// removed (the elements stay, empty). Scanner errors are thrown unchanged.
std::string blankElementText(std::string_view part, const std::set<std::string, std::less<>>& localNames);

}  // namespace ordavix::docs
