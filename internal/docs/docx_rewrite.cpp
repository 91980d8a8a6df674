#include "internal/docs/docx_rewrite.h"

#include <functional>
#include <set>

#include "internal/base/error.h"
#include "internal/docs/offset_redaction.h"
#include "internal/docs/package_copy.h"
#include "internal/docs/pair_substitution.h"
#include "internal/docs/same_path.h"
#include "internal/docs/text_runs.h"
#include "internal/docs/xml_attrs.h"
#include "internal/pii/pseudonym.h"
#include "internal/pii/text_key.h"

namespace ordavix::docs {
namespace {

using Names = std::set<std::string, std::less<>>;
using Transform = PartTransform;

std::string scrubAuthors(std::string_view part) {
  return scrubAttrByLocalName(scrubAttrByLocalName(part, "author", "Anonymized"), "initials", "A");
}

bool isSidePart(std::string_view name) {
  return name.starts_with("word/header") || name.starts_with("word/footer") || name == "word/footnotes.xml" ||
         name == "word/endnotes.xml" || name == "word/comments.xml";
}

// What rewriting one package needs for its parts.
struct Rewrite {
  std::vector<pii::Entity> offsets;     // non-overlapping body entities, by Start
  std::vector<pii::Entity> pairSource;  // body entities as given, then side entities
  const ReplacementFunc& replacement;
};

// The transform of an entry, chosen by its cleaned name (first match wins);
// an empty function copies the entry unchanged.
Transform transformFor(std::string_view name, const Rewrite& rw) {
  if (name == "word/document.xml") {
    return [&rw](std::string_view part) {
      return scrubAuthors(redactDocumentXMLBytes(part, rw.offsets, rw.pairSource, rw.replacement));
    };
  }
  if (isSidePart(name)) {
    return [&rw](std::string_view part) {
      std::string blanked = blankElementText(part, Names{"delText"});
      return scrubAuthors(
          rewriteAncillaryXML(blanked, rw.pairSource, rw.replacement, PairMatching::WholeWords));
    };
  }
  if (name == "word/people.xml") {
    return [](std::string_view part) {
      std::string out = scrubAttrByLocalName(part, "author", "Anonymized");
      out = scrubAttrByLocalName(out, "userId", "Anonymized");
      return scrubAttrByLocalName(out, "providerId", "None");
    };
  }
  if (name == "docProps/core.xml") {
    return [](std::string_view part) { return blankElementText(part, Names{"creator", "lastModifiedBy"}); };
  }
  if (name == "docProps/app.xml") {
    return [](std::string_view part) { return blankElementText(part, Names{"Company", "Manager"}); };
  }
  if (name == "docProps/custom.xml") {
    return [](std::string_view part) { return blankElementText(part, Names{"lpwstr", "lpstr"}); };
  }
  if (name.ends_with(".rels")) {
    return [](std::string_view part) { return scrubRelationshipTargets(part); };
  }
  return {};
}

// Copies or transforms one entry into the output.
}  // namespace

std::string sanitizeZipEntryName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i <= name.size()) {
    std::size_t j = name.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view seg = name.substr(i, j - i);
    if (!seg.empty() && seg != "..") {
      if (!out.empty()) out.push_back('/');
      out.append(seg);
    }
    i = j + 1;
  }
  return out;
}

std::string redactDocumentXMLBytes(std::string_view part, const std::vector<pii::Entity>& offsets,
                                   const std::vector<pii::Entity>& pairSource,
                                   const ReplacementFunc& replacement) {
  std::string redacted = rewriteDocumentXMLBytes(part, offsets, replacement);
  redacted = blankElementText(redacted, Names{"delText"});
  // Pairs are built even without field instructions: a counting style counts
  // these calls.
  std::vector<ancillaryPair> pairs = buildAncillaryPairs(pairSource, replacement);
  std::vector<textRange> fields = findElementTextRanges(redacted, Names{"instrText"});
  return substituteInRanges(redacted, fields, pairs, PairMatching::WholeWords);
}

void redactDOCX(const std::string& src, const std::string& dst, const std::vector<pii::Entity>& body,
                const ReplacementFunc& replacement, const std::vector<pii::Entity>& side) {
  if (SamePath(src, dst)) throw Error::Wrap("redact", ErrOverwritesSource);

  Rewrite rw{pii::PickNonOverlapping(body), body, replacement};
  rw.pairSource.insert(rw.pairSource.end(), side.begin(), side.end());

  PackageCopySteps steps{"redact", "open src", kRedactTempPrefix, true, true};
  CopyPackage(src, dst, steps, [&rw](std::string_view name) { return transformFor(name, rw); });
}

void RedactDOCXWithReplacement(const std::string& src, const std::string& dst,
                               const std::vector<pii::Entity>& body, const ReplacementFunc& replacement) {
  redactDOCX(src, dst, body, replacement, {});
}

void RedactDOCXWithAncillaryEntities(const std::string& src, const std::string& dst,
                                     const std::vector<pii::Entity>& body, const ReplacementFunc& replacement,
                                     const std::vector<pii::Entity>& side) {
  redactDOCX(src, dst, body, replacement, side);
}

void RedactDOCXPseudonymsWithAncillaryAndSweep(const std::string& src, const std::string& dst,
                                               const std::vector<pii::Entity>& body,
                                               const pii::PseudonymOverrides& overrides,
                                               const std::vector<pii::Entity>& side,
                                               const std::vector<pii::Entity>& sweep) {
  std::vector<pii::Entity> mapped = pii::PickNonOverlapping(body);
  mapped.insert(mapped.end(), side.begin(), side.end());
  auto markers = pii::BuildPseudonymMap(mapped).Markers;
  ReplacementFunc replacement = [&overrides, markers = std::move(markers)](const pii::Entity& e) {
    std::string key = pii::textKey(e.Text);
    if (auto o = overrides.find(key); o != overrides.end() && !o->second.empty()) return o->second;
    if (auto m = markers.find(key); m != markers.end()) return m->second;
    return std::string(pii::kRedactedPlaceholder);
  };
  std::vector<pii::Entity> all = body;
  all.insert(all.end(), sweep.begin(), sweep.end());
  redactDOCX(src, dst, all, replacement, side);
}

void RedactDOCXPseudonymsWithAncillary(const std::string& src, const std::string& dst,
                                       const std::vector<pii::Entity>& body,
                                       const pii::PseudonymOverrides& overrides,
                                       const std::vector<pii::Entity>& side) {
  RedactDOCXPseudonymsWithAncillaryAndSweep(src, dst, body, overrides, side, {});
}

}  // namespace ordavix::docs
