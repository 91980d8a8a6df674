/*
 * Writes redacted or pseudonymised copies of documents, either from a reviewed entity list or by
 * detecting afresh. SaveRedactedFile takes the reviewed list; RedactDocxFile and RedactPdfFile
 * fetch a detector and run it themselves. A DOCX source is rewritten by the docs layer, while
 * other sources are reduced to plain text, replaced and written as a new PDF or DOCX. Each save
 * guards the source and records the output folder before it reads the document, and reports
 * through "busy" statuses followed by "ok" and then any writer warnings.
 */
#include "app/saving.h"

#include "app/app.h"
#include "app/events.h"
#include "app/model.h"
#include "app/output_dirs.h"
#include "app/paths.h"
#include "app/review.h"
#include "app/settings.h"
#include "app/source_guard.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_writer.h"
#include "internal/docs/extract.h"
#include "internal/docs/pdf_writer.h"
#include "internal/i18n/service.h"
#include "internal/security/logs.h"
#include "internal/security/memory.h"

namespace ordavix::app {

namespace {

i18n::Service& service() { return i18n::Service::Default(); }

constexpr std::string_view kSaveRedacted = "save redacted";

// The path with the extension of its last name (from its last ".") replaced
// by ".docx"; "/" and "\" both end a folder.
std::string withDocxExtension(const std::string& path) {
  const auto separator = path.find_last_of("/\\");
  const auto dot = path.rfind('.');
  // A dot counts only after the last separator. "/o/a.txt" becomes "/o/a.docx", but in
  // "/a.b/report" the dot at 2 lies before the separator at 4, so the result is
  // "/a.b/report.docx".
  const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
  return (hasExtension ? path.substr(0, dot) : path) + ".docx";
}

// Judges by the extension alone. An image passes too; whether it yields any text is left to
// docs::ExtractText.
bool isTextSource(const std::string& path) {
  if (hasSuffixFold(path, ".pdf")) return true;
  for (const auto& ext : docs::ImageExtensionsNeedingOCR()) {
    if (hasSuffixFold(path, ext)) return true;
  }
  return false;
}

// The text with its entities replaced as the mode and the current style ask.
std::string replacedText(App& app, std::string_view text, const std::vector<pii::Entity>& entities,
                         const std::string& mode, const pii::PseudonymOverrides& overrides) {
  // Pseudonym mode is decided first, so the redaction style has no effect on it.
  if (isPseudonymMode(mode)) return pii::AnonymizeWithCustomPseudonyms(text, entities, overrides);
  const std::string style = GetRedactionStyle(app);
  if (style == kStylePlaceholder) return pii::Anonymize(text, entities);
  return pii::AnonymizeWith(text, entities, redactReplacementFor(style));
}

// Detects in text, keeps what the number setting allows and caches both
// (also when detection fails, so the text can be zeroed). Throws "detect: ...".
std::vector<pii::Entity> detectForSave(App& app, pii::Detector& detector, const std::string& text) {
  app.emitStatus(service().T("status_detecting_pii"), status::kBusy);
  std::vector<pii::Entity> found;
  try {
    found = filterAmounts(app, detector.Detect(text));
  } catch (const Error& e) {
    // The text was extracted before detection and is sensitive whether or not detection succeeds,
    // hence an entry with no entities.
    app.cacheForWipe(text, {});
    throw Error::Wrap("detect", e);
  }
  app.cacheForWipe(text, found);
  return found;
}

void emitRedactingInto(App& app, std::size_t count, const std::string& output) {
  // Shows the file name without its folder.
  app.emitStatus(
      service().Tf("status_redacting_into", {{"count", std::to_string(count)}, {"name", baseName(output)}}),
      status::kBusy);
}

// Writes a text-built document: a PDF for a ".pdf" output, else a DOCX.
// Errors are wrapped in pdfStep or docxStep.
docs::TextWriteResult writeTextDocument(const std::string& output, std::string_view text,
                                        std::string_view pdfStep, std::string_view docxStep) {
  // The output's extension picks the format, not the source's: a PDF source saved as "a.docx"
  // becomes a DOCX.
  if (hasSuffixFold(output, ".pdf")) {
    try {
      return docs::WriteRedactedPDF(output, text);
    } catch (const Error& e) {
      throw Error::Wrap(pdfStep, e);
    }
  }
  try {
    return docs::WriteTranslatedDOCX(output, text);
  } catch (const Error& e) {
    throw Error::Wrap(docxStep, e);
  }
}

// The reviewed DOCX rewritten: whether side parts went unchecked, and what
// the rewriter removed from the copy.
struct ReviewedDocxSave {
  bool SidePartsUnchecked = false;
  std::vector<std::string> Warnings;
};

ReviewedDocxSave saveReviewedDocx(App& app, const std::string& source, const std::string& output,
                                  const std::vector<pii::Entity>& entities, const std::string& mode,
                                  const pii::PseudonymOverrides& overrides) {
  // Stays outside the try block, so its errors about entities or extraction reach the caller
  // without the "redact docx" prefix.
  ReviewSplit split = splitReviewEntities(app, source, entities);
  // Must run before the body entities are moved out in the style branch below.
  std::vector<pii::Entity> swept = pii::SweepMissedOccurrences(split.Body, split.BodyEntities);
  docs::RewriteResult written;
  try {
    if (isPseudonymMode(mode)) {
      // The pseudonym writer takes the swept entities as a list of their own, apart from the
      // reviewed ones.
      written = docs::RedactDOCXPseudonymsWithAncillaryAndSweep(source, output, split.BodyEntities, overrides,
                                                                split.SideEntities, swept);
    } else {
      std::vector<pii::Entity> body = std::move(split.BodyEntities);
      // The style writer has no separate parameter for swept entities, so they join the body list.
      body.insert(body.end(), swept.begin(), swept.end());
      written = docs::RedactDOCXWithAncillaryEntities(
          source, output, body, redactReplacementFor(GetRedactionStyle(app)), split.SideEntities);
    }
  } catch (const Error& e) {
    throw Error::Wrap("redact docx", e);
  }
  return {split.SidePartsUnchecked, std::move(written.Warnings)};
}

}  // namespace

void reportWriterWarnings(App& app, const std::vector<std::string>& warnings) {
  for (const auto& w : warnings) app.emitStatus(w, status::kInfo);
}

void reportUncheckedSideParts(App& app) {
  app.emitStatus(service().T("status_side_parts_not_checked"), status::kInfo);
}

int64_t SaveRedactedFile(App& app, const std::string& source, const std::string& output,
                         const std::vector<pii::Entity>& entities, const std::string& mode,
                         const pii::PseudonymOverrides& overrides) {
  // Refused before any path is touched, so an empty selection cannot produce a copy with nothing
  // replaced.
  if (entities.empty()) throw Error("no entities selected for redaction");
  guardNotSource(kSaveRedacted, output, {source});
  const bool docxSource = hasSuffixFold(source, ".docx");
  // A text-built output that is neither PDF nor DOCX becomes "<name>.docx":
  // a path the user never confirmed, so it must be neither the source nor
  // an existing file.
  std::string finalOutput = output;
  // A DOCX source is left out because its rewriter gets the output path exactly as given.
  if (!docxSource && !hasSuffixFold(output, ".pdf") && !hasSuffixFold(output, ".docx")) {
    finalOutput = withDocxExtension(output);
    // The guard has to run again because the name changed: source "/o/a.docx.txt" is not at issue,
    // but output "/o/b.txt" now means "/o/b.docx", which the first check never saw.
    guardNotSource(kSaveRedacted, finalOutput, {source});
    refuseExistingOutput(kSaveRedacted, finalOutput);
  }
  // Follows the guards, so the folder of a refused output is not recorded.
  recordOutputFileDir(finalOutput);
  const std::string count = std::to_string(entities.size());
  app.emitStatus(service().Tf("status_writing_redactions", {{"count", count}, {"name", baseName(output)}}),
                 status::kBusy);

  bool sideUnchecked = false;
  std::vector<std::string> warnings;
  if (docxSource) {
    ReviewedDocxSave saved = saveReviewedDocx(app, source, output, entities, mode, overrides);
    // Kept until the end, so that the notice about side parts comes after the "ok" status.
    sideUnchecked = saved.SidePartsUnchecked;
    warnings = std::move(saved.Warnings);
  } else {
    if (!isTextSource(source)) throw Error("unsupported file type: " + source);
    std::string text;
    try {
      text = docs::ExtractText(source);
    } catch (const Error& e) {
      throw Error::Wrap("extract pdf", e);
    }
    // The entities were made against an earlier extraction. If the text has changed since, their
    // offsets would replace the wrong bytes, so a mismatch stops the save before anything is
    // written.
    checkEntitiesAgainstText(text, entities);
    const std::string replaced = replacedText(app, text, entities, mode, overrides);
    warnings = writeTextDocument(finalOutput, replaced, "write pdf from pdf", "write docx from pdf").Warnings;
  }

  app.emitStatus(
      service().Tf("status_redacted_into_done", {{"count", count}, {"name", baseName(finalOutput)}}),
      status::kOk);
  security::ForceGC();
  // Sent after "ok" so that the warnings are not followed by another status that takes their
  // place.
  reportWriterWarnings(app, warnings);
  if (sideUnchecked) reportUncheckedSideParts(app);
  // Counts the reviewed entities only. With 3 in the list and 2 more found by the sweep, the
  // result is 3.
  return static_cast<int64_t>(entities.size());
}

int64_t RedactDocxFile(App& app, const std::string& source, const std::string& output) {
  guardNotSource("redact docx", output, {source});
  recordOutputFileDir(output);
  // Held as a shared pointer, so the detector stays alive until the function returns.
  const std::shared_ptr<pii::Detector> detector = requireDetector(app);
  const std::string name = baseName(source);
  app.emitStatus(service().Tf("status_extracting_from", {{"name", name}}), status::kBusy);
  std::string text;
  try {
    text = docs::ExtractText(source);
  } catch (const Error& e) {
    // Of the failures here, this is the one that is also logged and shown as an error status; the
    // later steps only wrap and rethrow.
    security::LogError("extract", "docs.ExtractText failed (redact pipeline)", &e);
    app.emitStatus(service().Tf("status_extract_failed_from", {{"name", name}}), status::kErr);
    throw Error::Wrap("extract", e);
  }
  std::vector<pii::Entity> found = detectForSave(app, *detector, text);
  std::vector<pii::Entity> side;
  try {
    // Side parts are scanned on their own because the extracted text covers only the body. Their
    // offsets are relative to each part, so they stay in a separate list.
    side = detectAncillaryEntities(app, source);
  } catch (const Error& e) {
    throw Error::Wrap("scan ancillary parts", e);
  }
  // Taken before the sweep adds to the list: 4 detections and 2 swept occurrences put 6 entities
  // in body, but 4 is reported and returned. Side entities are not counted either.
  const std::size_t count = found.size();
  // A copy, because found is still needed as input to the sweep.
  std::vector<pii::Entity> body = found;
  for (auto& e : pii::SweepMissedOccurrences(text, found)) body.push_back(std::move(e));
  emitRedactingInto(app, count, output);
  docs::RewriteResult written;
  try {
    written = docs::RedactDOCXWithAncillaryEntities(source, output, body,
                                                    redactReplacementFor(GetRedactionStyle(app)), side);
  } catch (const Error& e) {
    throw Error::Wrap("redact", e);
  }
  app.emitStatus(service().Tc("status_redacted_done", static_cast<int64_t>(count)), status::kOk);
  reportWriterWarnings(app, written.Warnings);
  return static_cast<int64_t>(count);
}

int64_t RedactPdfFile(App& app, const std::string& source, const std::string& output,
                      const std::string& mode) {
  guardNotSource("redact pdf", output, {source});
  recordOutputFileDir(output);
  const std::shared_ptr<pii::Detector> detector = requireDetector(app);
  app.emitStatus(service().Tf("status_extracting_from", {{"name", baseName(source)}}), status::kBusy);
  std::string text;
  try {
    text = docs::ExtractText(source);
  } catch (const Error& e) {
    throw Error::Wrap("extract", e);
  }
  // These entities were detected in this very text, so they do not go through
  // checkEntitiesAgainstText as reviewed ones do.
  const std::vector<pii::Entity> found = detectForSave(app, *detector, text);
  emitRedactingInto(app, found.size(), output);
  // The empty overrides mean that pseudonym mode runs without any names chosen by the user.
  const std::string replaced = replacedText(app, text, found, mode, {});
  const docs::TextWriteResult written = writeTextDocument(output, replaced, "write pdf", "write docx");
  app.emitStatus(service().Tc("status_redacted_done", static_cast<int64_t>(found.size())), status::kOk);
  reportWriterWarnings(app, written.Warnings);
  return static_cast<int64_t>(found.size());
}

std::string Anonymize(App&, const std::string& text, const std::vector<pii::Entity>& entities) {
  // Does not consult the current style; this is the call replacedText makes for the placeholder
  // style.
  return pii::Anonymize(text, entities);
}

std::string Pseudonymize(App&, const std::string& text, const std::vector<pii::Entity>& entities) {
  return pii::AnonymizeWithPseudonyms(text, entities);
}

std::string PseudonymizeWithOverrides(App&, const std::string& text, const std::vector<pii::Entity>& entities,
                                      const pii::PseudonymOverrides& overrides) {
  // The same call as replacedText makes in pseudonym mode, so text and saved file are built by one
  // function for non-DOCX sources.
  return pii::AnonymizeWithCustomPseudonyms(text, entities, overrides);
}

}  // namespace ordavix::app
