/*
 * Prepares a document's text for the page and turns a reviewed entity list back into something a
 * writer can apply. The two extract functions share extractForPage and differ in whether the side
 * sections are appended before the HTML is rendered. On the way back, splitReviewEntities extracts
 * the body again and uses its length as the dividing line, so the result depends on the body
 * coming out as it did for the review; checkedBodyEntity rejects entities whose bytes no longer
 * agree. A DOCX list without side entities leads on to detectAncillaryEntities.
 */
#include "app/review.h"

#include <algorithm>

#include "app/app.h"
#include "app/events.h"
#include "app/model.h"
#include "app/paths.h"
#include "app/settings.h"
#include "internal/base/unicode.h"
#include "internal/docs/extract.h"
#include "internal/i18n/service.h"
#include "internal/preview/highlight.h"
#include "internal/security/memory.h"

namespace ordavix::app {

namespace {

i18n::Service& service() { return i18n::Service::Default(); }

bool isDocx(const std::string& path) { return hasSuffixFold(path, ".docx"); }

std::string plainPreview(std::string_view text) {
  return preview::HighlightHTML(text, {}, /*wrap=*/true, /*showPseudonyms=*/false);
}

// Extracts with the "busy" status that names the file.
FileText extractForPage(App& app, const std::string& path) {
  FileText f;
  f.Path = path;
  f.Filename = baseName(path);
  app.emitStatus(service().Tf("status_extracting_from", {{"name", f.Filename}}), status::kBusy);
  try {
    f.Text = docs::ExtractText(path);
  } catch (const Error& e) {
    throw Error::Wrap("extract", e);
  }
  return f;
}

// Sorting by name gives the review text and the later detection the same part order, whatever
// order extraction returns. The comparison is bytewise, so "word/header10.xml" comes before
// "word/header2.xml".
std::vector<docs::AncillaryText> sidePartsByName(const std::string& path) {
  std::vector<docs::AncillaryText> parts = docs::ExtractAncillaryTexts(path);
  std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.Part < b.Part; });
  return parts;
}

bool isBlank(std::string_view s) { return unicode::TrimWhiteSpace(s).empty(); }

// UTF-8 continuation bytes have the form 10xxxxxx, so a position is a boundary unless its byte
// masks to 0x80. In "é" (C3 A9) offset 1 is refused, since A9 & C0 is 80. Offsets at or beyond
// either end also count as boundaries, so the range has to be checked separately.
bool onBoundary(std::string_view text, int64_t at) {
  return at <= 0 || at >= static_cast<int64_t>(text.size()) ||
         (static_cast<unsigned char>(text[static_cast<std::size_t>(at)]) & 0xC0) != 0x80;
}

[[noreturn]] void invalidEntity(std::size_t index, const pii::Entity& e, const std::string& why) {
  throw Error("invalid entity " + std::to_string(index + 1) + " (label \"" + e.Label + "\"): " + why);
}

std::string range(const pii::Entity& e) { return std::to_string(e.Start) + ".." + std::to_string(e.End); }

// Checks one body entity against the body text and returns it, cut at the
// body's end when it runs on into the side sections (cutAtEnd).
pii::Entity checkedBodyEntity(std::string_view body, std::size_t index, pii::Entity e, bool cutAtEnd) {
  const auto length = static_cast<int64_t>(body.size());
  // The range check comes first because the substr below needs Start within the body. A negative
  // Start also ends up here for a DOCX, as it is below the body's length.
  if (e.Start < 0 || e.End <= e.Start || (e.End > length && !cutAtEnd)) {
    invalidEntity(index, e,
                  "offsets " + range(e) + " lie outside the text (" + std::to_string(length) + " bytes)");
  }
  // Measured against the uncut offsets, so it must run before End is shortened.
  if (static_cast<int64_t>(e.Text.size()) != e.End - e.Start) {
    invalidEntity(index, e, "its text does not match its offsets " + range(e));
  }
  const int64_t end = std::min(e.End, length);
  if (!onBoundary(body, e.Start) || !onBoundary(body, end)) {
    invalidEntity(index, e, "offsets " + range(e) + " fall inside a character");
  }
  const std::string_view covered =
      body.substr(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(end - e.Start));
  // Only the bytes inside the body are compared. With a 100-byte body and cutAtEnd, an entity
  // 95..110 with a 15-byte text has its first 5 bytes compared and comes back as 95..100 with just
  // those 5 bytes.
  if (std::string_view(e.Text).substr(0, covered.size()) != covered) {
    invalidEntity(index, e, "its text does not match the document at " + range(e));
  }
  if (e.End > length) {
    e.End = length;
    e.Text = std::string(covered);
  }
  return e;
}

}  // namespace

void to_json(Json& j, const FileText& f) {
  Json o;
  o["path"] = f.Path;
  o["filename"] = f.Filename;
  o["text"] = f.Text;
  o["html"] = f.HTML;
  if (!f.Images.empty()) {
    Json images = Json::array();
    for (const auto& img : f.Images) images.push_back({{"name", img.Name}, {"dataURI", img.DataURI}});
    o["images"] = std::move(images);
  }
  j = std::move(o);
}

FileText ExtractFileText(App& app, const std::string& path) {
  FileText f = extractForPage(app, path);
  f.HTML = plainPreview(f.Text);
  security::ForceGC();
  return f;
}

FileText ExtractFileTextForReview(App& app, const std::string& path) {
  FileText f = extractForPage(app, path);
  f.Text = buildReviewText(path, f.Text);
  // Rendered after Text is replaced, so that the HTML shows the same string the entity offsets
  // refer to.
  f.HTML = plainPreview(f.Text);
  if (isDocx(path)) {
    try {
      f.Images = docs::ExtractDocxImages(path);
    } catch (const Error&) {
      // The review simply shows no pictures.
    }
  }
  security::ForceGC();
  return f;
}

std::string PreviewHTML(App&, const std::string& text, const std::vector<pii::Entity>& entities,
                        bool showPseudonyms) {
  return preview::HighlightHTML(text, entities, /*wrap=*/true, showPseudonyms);
}

std::string PreviewRedactedHTML(App& app, const std::string& text, const std::vector<pii::Entity>& entities,
                                const std::string& mode, const pii::PseudonymOverrides& overrides) {
  const pii::AnonymizeResult r = isPseudonymMode(mode)
                                     ? pii::AnonymizeWithPseudonymsAndMarks(text, entities, overrides)
                                     : pii::AnonymizeWithReplacementAndMarks(
                                           text, entities, redactReplacementFor(GetRedactionStyle(app)));
  // The marks belong to r.Text. The entities passed in have offsets into the input text and would
  // highlight the wrong places once replacements change its length.
  return preview::HighlightHTML(r.Text, r.Marks, /*wrap=*/true, /*showPseudonyms=*/false);
}

std::vector<docs::PDFPage> ExtractPdfPages(App&, const std::string& path) {
  return docs::ExtractPDFPages(path);
}

bool OCRAvailable(App&) { return false; }

// Headers and footers match by prefix because their part names are numbered: "word/header1.xml"
// and "word/header2.xml" get the same caption.
std::string ancillarySectionLabel(const std::string& part) {
  if (part.starts_with("word/header")) return service().T("anc_section_header");
  if (part.starts_with("word/footer")) return service().T("anc_section_footer");
  if (part == "word/footnotes.xml") return service().T("anc_section_footnotes");
  if (part == "word/endnotes.xml") return service().T("anc_section_endnotes");
  if (part == "word/comments.xml") return service().T("anc_section_comments");
  return part;
}

std::string buildReviewText(const std::string& path, const std::string& body) {
  if (!isDocx(path)) return body;
  std::vector<docs::AncillaryText> parts;
  try {
    parts = sidePartsByName(path);
  } catch (const Error&) {
    // When extracting the side parts throws, the review falls back to the body alone instead of
    // failing.
    return body;
  }
  // The body stays an unchanged prefix of the review text. Body offsets therefore need no
  // conversion, and Start alone tells body and side entities apart.
  std::string review = body;
  for (const auto& part : parts) {
    if (isBlank(part.Text)) continue;
    // The lead-in before a caption takes 6 bytes: two line feeds, a 3-byte dash and a blank. After
    // a 2-byte body the first caption starts at byte 8.
    review += "\n\n\u2014 " + ancillarySectionLabel(part.Part) + " \u2014\n" + part.Text;
  }
  return review;
}

void checkEntitiesAgainstText(std::string_view text, const std::vector<pii::Entity>& entities) {
  // Called only for its exceptions; the checked copy is dropped.
  for (std::size_t i = 0; i < entities.size(); ++i)
    checkedBodyEntity(text, i, entities[i], /*cutAtEnd=*/false);
}

ReviewSplit splitReviewEntities(App& app, const std::string& path, const std::vector<pii::Entity>& entities) {
  ReviewSplit split;
  try {
    split.Body = docs::ExtractText(path);
  } catch (const Error& e) {
    throw Error::Wrap("extract", e);
  }
  const bool docx = isDocx(path);
  const auto bodyLength = static_cast<int64_t>(split.Body.size());
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const pii::Entity& e = entities[i];
    // With a 100-byte DOCX body, Start 99 is a body entity and Start 100 a side one. Other formats
    // have no side sections, so a Start past the end goes to the body check and is refused there.
    if (!docx || e.Start < bodyLength) {
      split.BodyEntities.push_back(checkedBodyEntity(split.Body, i, e, /*cutAtEnd=*/docx));
    } else if (e.Text.empty()) {
      invalidEntity(i, e, "a header, footer, note or comment entity needs its text");
    } else {
      // Kept with its offsets into the review text, which do not point into any part; only Text is
      // meaningful from here on.
      split.SideEntities.push_back(e);
    }
  }
  // Side entities in the reviewed list are taken as they are; a fresh scan would replace the
  // user's selection.
  if (!docx || !split.SideEntities.empty()) return split;
  try {
    split.SideEntities = detectAncillaryEntities(app, path, &split.SidePartsUnchecked);
  } catch (const Error& e) {
    throw Error::Wrap("scan ancillary parts", e);
  }
  return split;
}

std::vector<pii::Entity> detectAncillaryEntities(App& app, const std::string& path, bool* unchecked) {
  std::vector<docs::AncillaryText> parts;
  try {
    parts = sidePartsByName(path);
  } catch (const Error& e) {
    throw Error::Wrap("extract ancillary parts", e);
  }
  const bool anyText =
      std::any_of(parts.begin(), parts.end(), [](const auto& p) { return !isBlank(p.Text); });
  // Tested before the detector is fetched, so that a document without side text does not raise the
  // unchecked flag.
  if (!anyText) return {};
  // The shared pointer keeps this detector alive for the whole loop, even if the app lets go of it
  // meanwhile.
  const std::shared_ptr<pii::Detector> detector = currentDetector(app);
  if (!detector) {
    if (unchecked) *unchecked = true;
    return {};
  }
  std::vector<pii::Entity> found;
  for (const auto& part : parts) {
    if (isBlank(part.Text)) continue;
    std::vector<pii::Entity> partEntities;
    try {
      partEntities = detector->Detect(part.Text);
    } catch (const Error& e) {
      throw Error::Wrap("detect ancillary part", e);
    }
    // Offsets are not shifted as the lists are joined, so entities from two parts may both start
    // at 0.
    for (auto& e : filterAmounts(app, partEntities)) found.push_back(std::move(e));
  }
  return found;
}

}  // namespace ordavix::app
