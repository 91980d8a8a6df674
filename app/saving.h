// Saving documents and the text operations: a reviewed document saved as a
// redacted or pseudonymised copy, a document redacted in one call with fresh
// detection, and a pasted text redacted or pseudonymised in memory.
//
//   int64_t n = SaveRedactedFile(app, "/in/a.docx", "/out/a-redacted.docx", entities,
//                                "placeholder", {});
//
// A DOCX source is rewritten (body entities at their offsets, side-part
// entities by their texts, missed occurrences swept in); a PDF source gives a
// new text-only PDF or DOCX of its redacted text. Every writer first runs the
// source guard, and outputs appear only through a temporary file renamed into
// place, so a refused or failed save leaves nothing behind and never touches
// the source.
//
// Thread-safety: any operation may run beside any other; the detector and the
// style are read under `mu`, nothing is held while extracting, detecting or
// writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/pii/anonymize.h"
#include "internal/pii/entity.h"

namespace ordavix::app {

class App;

// Bound: writes output from source and the reviewed entities (offsets into
// the review text); mode "pseudonym"/"pseudonyms" pseudonymises with the
// overrides, anything else redacts in the current style. Returns the number
// of entities given. A PDF (or image) source saved under a name that is
// neither ".pdf" nor ".docx" is written as "<name>.docx", which must not
// exist yet. Ends with an "ok" status, then an "info" status for each
// warning of the writer and one when side parts went unchecked.
int64_t SaveRedactedFile(App& app, const std::string& source, const std::string& output,
                         const std::vector<pii::Entity>& entities, const std::string& mode,
                         const pii::PseudonymOverrides& overrides);
// Bound: detects in a DOCX (body and side parts) and writes its redacted copy
// in the current style. Returns the number of body entities detected.
int64_t RedactDocxFile(App& app, const std::string& source, const std::string& output);
// Bound: detects in a PDF and writes its redacted or pseudonymised text as a
// PDF (output ending ".pdf") or else a DOCX. Returns the number detected.
int64_t RedactPdfFile(App& app, const std::string& source, const std::string& output,
                      const std::string& mode);

// Bound text operations; the redaction style is not used.
std::string Anonymize(App& app, const std::string& text, const std::vector<pii::Entity>& entities);
std::string Pseudonymize(App& app, const std::string& text, const std::vector<pii::Entity>& entities);
std::string PseudonymizeWithOverrides(App& app, const std::string& text,
                                      const std::vector<pii::Entity>& entities,
                                      const pii::PseudonymOverrides& overrides);

// One "info" status per warning of a writer (what it removed or could not
// write as given), in order.
void reportWriterWarnings(App& app, const std::vector<std::string>& warnings);
// The "info" status saying that headers, footers, notes and comments were
// not checked (no detector was loaded to look at them).
void reportUncheckedSideParts(App& app);

}  // namespace ordavix::app
