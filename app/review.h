// Document text for the page and the review text of a document: the body
// followed by one captioned section per non-blank header, footer, note and
// comment part, so that the user reviews every identifier in one place; and
// the way back, from a reviewed entity list to body entities (replaced at
// their offsets) and side-part entities (substituted by their texts).
//
//   FileText f = ExtractFileTextForReview(app, "/home/a/Brief.docx");
//   ReviewSplit s = splitReviewEntities(app, path, reviewedEntities);
//   // s.Body: the body text; s.BodyEntities: offsets into it; s.SideEntities
//
// Entity offsets are byte offsets into the review text; an entity whose
// Start lies below the body text's length belongs to the body. Captions
// follow the UI language, so side offsets depend on it while body offsets
// never do.
//
// Thread-safety: every function may be called from any thread; `mu` is
// taken only to read the detector or the style.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/binding.h"
#include "app/shell.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/pdf_text.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/entity.h"

namespace ordavix::app {

class App;

struct FileText {
  std::string Path;      // as given
  std::string Filename;  // its last component
  std::string Text;
  std::string HTML;                    // the text as preview HTML, no entities
  std::vector<docs::DocImage> Images;  // left out of the JSON when empty
};

void to_json(Json& j, const FileText& f);

}  // namespace ordavix::app

// A PDF page as the page reads it: {"page_num", "text"}.
template <>
struct ordavix::app::ResultCodec<ordavix::docs::PDFPage> {
  static Json encode(const docs::PDFPage& p) { return Json{{"page_num", p.PageNum}, {"text", p.Text}}; }
};
template <>
struct ordavix::app::ResultCodec<std::vector<ordavix::docs::PDFPage>> {
  static Json encode(const std::vector<docs::PDFPage>& pages) {
    Json out = Json::array();
    for (const auto& p : pages) out.push_back(ResultCodec<docs::PDFPage>::encode(p));
    return out;
  }
};

namespace ordavix::app {

// Bound: sends a "busy" status naming the file, extracts its plain text and
// renders it. Throws "extract: <cause>" (no error status, no log line).
FileText ExtractFileText(App& app, const std::string& path);
// Bound: as ExtractFileText, with the review text in place of the plain
// text and, for a DOCX, its pictures (none when they cannot be read).
FileText ExtractFileTextForReview(App& app, const std::string& path);

// Bound: the text with its entities highlighted, wrapped in a pre element.
std::string PreviewHTML(App& app, const std::string& text, const std::vector<pii::Entity>& entities,
                        bool showPseudonyms);
// Bound: the text pseudonymised (mode "pseudonym"/"pseudonyms", any case, with
// the overrides) or redacted in the current style, highlighted at its
// replacements.
std::string PreviewRedactedHTML(App& app, const std::string& text, const std::vector<pii::Entity>& entities,
                                const std::string& mode, const pii::PseudonymOverrides& overrides);
// Bound: the per-page texts of a PDF, failures unchanged.
std::vector<docs::PDFPage> ExtractPdfPages(App& app, const std::string& path);
// Bound: whether text can be recognised in images: never in this build.
bool OCRAvailable(App& app);

// The caption of a side part in the UI language ("Header", "Footnotes", ...;
// the part name itself for a part without one).
std::string ancillarySectionLabel(const std::string& part);
// The review text: the body text, then for a DOCX each non-blank side part
// in ascending order of part names as "\n\n— <caption> —\n<text>". A side
// part that cannot be read leaves its section out.
std::string buildReviewText(const std::string& path, const std::string& body);

struct ReviewSplit {
  std::string Body;                       // the body text, as ExtractText gives it
  std::vector<pii::Entity> BodyEntities;  // offsets into Body, in the given order
  std::vector<pii::Entity> SideEntities;  // by their texts only
  // True when the list held no side-part entity, the document has side
  // parts with text, and no detector was loaded to look at them: they will
  // be written unchanged.
  bool SidePartsUnchecked = false;
};

// Splits a reviewed list. Every body entity must lie inside the body text
// (0 <= Start < End <= its length, both on character boundaries) with its
// Text equal to those bytes; one that starts in the body and runs on into the
// side sections of a DOCX is cut at the body's end. A side-part entity needs a
// non-empty Text. A bad entity throws "invalid entity N (label "L"): <why>"
// (its text is never named). For a DOCX whose list holds no side-part entity
// the side parts are detected afresh. Throws "extract: ...", "scan ancillary
// parts: ...".
ReviewSplit splitReviewEntities(App& app, const std::string& path, const std::vector<pii::Entity>& entities);

// Checks entities over a plain text as splitReviewEntities checks body
// entities (nothing is cut); throws the same errors.
void checkEntitiesAgainstText(std::string_view text, const std::vector<pii::Entity>& entities);

// A fresh detection over each non-blank side part of a DOCX, in ascending
// order of part names, each through filterAmounts; offsets relative to their
// part. No detector: nothing, and *unchecked (when given) is set when there
// were parts to check. Throws "extract ancillary parts: ...", "detect
// ancillary part: ...".
std::vector<pii::Entity> detectAncillaryEntities(App& app, const std::string& path,
                                                 bool* unchecked = nullptr);

}  // namespace ordavix::app
