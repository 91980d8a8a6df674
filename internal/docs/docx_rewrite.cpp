/*
 * Rewrites a DOCX in two passes over the source. The first opens it, checks its limits and plans
 * which parts go and which bookmarks get new names; the second copies it entry by entry, with a
 * transform picked by entry name that edits the bytes. One Rewrite object carries the entities,
 * the plan and the growing list of warnings through all transforms, so the plan must be complete
 * before the copy begins. The public functions differ only in the entity lists and the replacement
 * function they pass to redactDOCX.
 */
#include "internal/docs/docx_rewrite.h"

#include <functional>
#include <optional>
#include <set>

#include "internal/base/error.h"
#include "internal/docs/document_xml.h"
#include "internal/docs/image_metadata.h"
#include "internal/docs/offset_redaction.h"
#include "internal/docs/package_copy.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/package_structure.h"
#include "internal/docs/pair_substitution.h"
#include "internal/docs/place_substitution.h"
#include "internal/docs/rewrite_plan.h"
#include "internal/docs/same_path.h"
#include "internal/docs/text_runs.h"
#include "internal/docs/xml_attrs.h"
#include "internal/docs/zip_reader.h"
#include "internal/pii/pseudonym.h"
#include "internal/pii/text_key.h"

namespace ordavix::docs {
namespace {

using Names = std::set<std::string, std::less<>>;
using Transform = PartTransform;

std::string redactDocumentXMLBytes(std::string_view part, const std::vector<pii::Entity>& offsets,
                                   const PairSource& pairSource, const ReplacementFunc& replacement);

std::string scrubAuthors(std::string_view part) {
  return scrubAttrByLocalName(scrubAttrByLocalName(part, "author", "Anonymized"), "initials", "A");
}

bool isSidePart(std::string_view name) {
  // The comparison is case-sensitive: "word/Header1.xml" is no side part here and falls to the
  // general XML branch of transformFor.
  return name.starts_with("word/header") || name.starts_with("word/footer") || name == "word/footnotes.xml" ||
         name == "word/endnotes.xml" || name == "word/comments.xml";
}

// A part the strict reader of text extraction refuses (another encoding,
// invalid UTF-8, entity declarations) is refused here too: the byte-level
// edits could not find the text a word processor shows in it.
void checkReadable(std::string_view part) { (void)parseDocumentXML(part); }

// What rewriting one package needs for its parts.
struct Rewrite {
  std::vector<pii::Entity> offsets;  // non-overlapping body entities, by Start
  PairSource pairSource;             // body entities as given, then side entities
  // Held by reference, so the function object must outlive the Rewrite and every transform made
  // from it.
  const ReplacementFunc& replacement;
  PlaceCandidates candidates;  // built on pairSource
  RewritePlan plan;
  RewriteResult result;

  std::string places(std::string_view part, const PlaceWalk& walk) const {
    return rewritePlaces(part, candidates, replacement, walk);
  }
  // Elements referring to removed parts, removed.
  std::string withoutRemoved(std::string_view part, std::string_view name) const {
    // The plan files dropped relationships under the name of the .rels part, so the owner's name
    // is mapped to it first. The .rels branch of transformFor looks up the same key, which keeps
    // the removed relationships and the removed elements in step.
    return removeReferringElements(part, plan.droppedIn(relationshipPartOf(name)));
  }
};

// The places of a WordprocessingML part beyond its text runs.
std::string wordPlaces(std::string_view part, PlacePass& pass) {
  // Text runs are not visited here, because the body and side-part transforms have already
  // replaced their text by the time this walk runs.
  return visitAttributePlaces(part, pass, false);
}

// Any other XML part: its text runs (text boxes, SmartArt, chart titles), its
// chart values and field instructions, and its attribute places.
std::string otherPlaces(std::string_view part, PlacePass& pass, bool glossary) {
  // Each step takes the output of the one before, since an edit shifts the byte positions of what
  // follows it. The same pass object goes through all four steps.
  std::string out = visitTextRuns(part, pass);
  out = visitElements(out, pass, Names{"v"});
  out = visitInstructions(out, pass);
  return visitAttributePlaces(out, pass, glossary);
}

PlaceKind appPropertyKind(std::string_view element) {
  // The kind decides how entity texts are matched: names and targets also match in other
  // spellings, such as "Anna_Meier", while plain text does not.
  if (element == "Template") return PlaceKind::Name;
  if (element == "HyperlinkBase") return PlaceKind::Target;
  return PlaceKind::Text;
}

// The transform of an entry, chosen by its cleaned name (first match wins);
// an empty function copies the entry unchanged.
Transform transformFor(std::string_view name, Rewrite& rw) {
  // The returned closure runs after this call, so it holds its own copy of the name instead of the
  // view. It holds rw by reference, so rw must stay alive until the copy has ended.
  std::string part(name);
  if (name == "word/document.xml") {
    return [&rw, part](std::string_view xml) {
      checkReadable(xml);
      // Entity offsets count the logical text, not XML bytes, so this step may change the length
      // of the part but must leave that text alone.
      std::string out = renameBookmarks(xml, rw.plan.bookmarks);
      out = scrubAuthors(redactDocumentXMLBytes(out, rw.offsets, rw.pairSource, rw.replacement));
      // Cutting elements can take text out with them, which would shift the offsets, so it has to
      // wait until the offset redaction is done.
      return rw.places(rw.withoutRemoved(out, part), wordPlaces);
    };
  }
  if (isSidePart(name)) {
    return [&rw, part](std::string_view xml) {
      checkReadable(xml);
      std::string out = blankElementText(renameBookmarks(xml, rw.plan.bookmarks), Names{"delText"});
      // Side entities carry no usable offsets, so these parts are searched for the entity texts.
      // Whole-word matching keeps an entity "Ann" from changing "Anna".
      out = scrubAuthors(rewriteAncillaryXML(out, rw.pairSource, rw.replacement, PairMatching::WholeWords));
      return rw.places(rw.withoutRemoved(out, part), wordPlaces);
    };
  }
  // This and the other fixed names must be tested before the general ".xml" branch, which would
  // match them as well and leave userId and providerId as they are.
  if (name == "word/people.xml") {
    return [](std::string_view xml) {
      checkReadable(xml);
      std::string out = scrubAttrByLocalName(xml, "author", "Anonymized");
      out = scrubAttrByLocalName(out, "userId", "Anonymized");
      return scrubAttrByLocalName(out, "providerId", "None");
    };
  }
  if (name == "docProps/core.xml") {
    return [&rw](std::string_view xml) {
      checkReadable(xml);
      // Emptied before the places are visited, so the replacement function is not asked about
      // values that disappear anyway.
      std::string out = blankElementText(xml, Names{"creator", "lastModifiedBy"});
      return rw.places(out, [](std::string_view p, PlacePass& pass) {
        return visitLeafTexts(p, pass, [](std::string_view) { return PlaceKind::Text; });
      });
    };
  }
  if (name == "docProps/app.xml") {
    return [&rw](std::string_view xml) {
      checkReadable(xml);
      std::string out = blankElementText(xml, Names{"Company", "Manager"});
      return rw.places(
          out, [](std::string_view p, PlacePass& pass) { return visitLeafTexts(p, pass, appPropertyKind); });
    };
  }
  if (name == "docProps/custom.xml") {
    return [&rw](std::string_view xml) {
      checkReadable(xml);
      std::string out = blankElementText(xml, Names{"lpwstr", "lpstr"});
      return rw.places(out, [](std::string_view p, PlacePass& pass) {
        // Property names are attributes and property values are element text, so two walks are
        // needed; the second runs on the output of the first.
        std::string named = visitAttributePlaces(p, pass, false);
        return visitLeafTexts(named, pass, [](std::string_view) { return PlaceKind::Text; });
      });
    };
  }
  if (name.ends_with(".rels")) {
    return [&rw, part](std::string_view xml) {
      checkReadable(xml);
      // The name is already that of a .rels part, so it is the plan's key without
      // relationshipPartOf. Dropping comes first, so only relationships that stay are scrubbed and
      // searched.
      std::string out = scrubRelationshipTargets(dropRelationships(xml, rw.plan.droppedIn(part)));
      return rw.places(out, visitExternalTargets);
    };
  }
  if (name == "[Content_Types].xml") {
    return [&rw](std::string_view xml) {
      checkReadable(xml);
      // The overrides must go together with the parts they name; the same isRemoved test decides
      // in the copy which entries are left out.
      return dropContentTypeOverrides(xml, [&rw](std::string_view p) { return rw.plan.isRemoved(p); });
    };
  }
  if (name.ends_with(".xml") || name.ends_with(".XML")) {
    bool glossary = name.starts_with("word/glossary/");
    return [&rw, part, glossary](std::string_view xml) {
      checkReadable(xml);
      std::string out = blankElementText(renameBookmarks(xml, rw.plan.bookmarks), Names{"delText"});
      // No offsets apply to these parts, so elements can be cut before their text is visited.
      out = scrubAuthors(rw.withoutRemoved(out, part));
      return rw.places(
          out, [glossary](std::string_view p, PlacePass& pass) { return otherPlaces(p, pass, glossary); });
    };
  }
  if (startsWithIgnoringCase(name, "word/media/")) {
    return [&rw, part](std::string_view bytes) {
      bool removed = false;
      std::string out = stripImageMetadata(bytes, &removed);
      // Added while the entry is being copied, which places the warning in directory order among
      // those for removed parts.
      if (removed) rw.result.Warnings.push_back("text metadata was removed from the picture " + part);
      return out;
    };
  }
  return {};
}

// The body transform: offset redaction, deleted text emptied, pairs replaced
// in the arguments of field instructions (also in their spelling variants).
std::string redactDocumentXMLBytes(std::string_view part, const std::vector<pii::Entity>& offsets,
                                   const PairSource& pairSource, const ReplacementFunc& replacement) {
  // Must come first: the offsets fit only the text as it was extracted, before any other edit to
  // it.
  std::string redacted = rewriteDocumentXMLBytes(part, offsets, replacement);
  redacted = blankElementText(redacted, Names{"delText"});
  // Pairs are built even without field instructions: a counting style counts
  // these calls.
  std::vector<ancillaryPair> pairs = buildAncillaryPairs(pairSource, replacement);
  // These are byte ranges into this very string, so they are searched after the last edit to it
  // and used at once.
  std::vector<textRange> fields = findElementTextRanges(redacted, Names{"instrText"});
  return substituteInInstructions(redacted, fields, withVariants(pairs, false), PairMatching::WholeWords);
}

// The core rewrite behind the four entry points.
RewriteResult redactDOCX(const std::string& src, const std::string& dst, const std::vector<pii::Entity>& body,
                         const ReplacementFunc& replacement, const std::vector<pii::Entity>& side) {
  if (SamePath(src, dst)) throw Error::Wrap("redact", ErrOverwritesSource);

  PairSource pairSource(body, side);
  PlaceCandidates candidates(pairSource);
  // Only the offset redaction needs entities that do not overlap; pairSource keeps the full body
  // list. The candidates are built above, before pairSource is moved from.
  Rewrite rw{
      pii::PickNonOverlapping(body), std::move(pairSource), replacement, std::move(candidates), {}, {}};
  {
    // The inner scope closes this reader before CopyPackage opens the source again by its path.
    // The optional lets a failed opening and a failed plan carry different error prefixes.
    std::optional<ZipReader> zip;
    try {
      zip.emplace(ZipReader::Open(src));
    } catch (const Error& e) {
      throw Error::Wrap("redact: open src", e);
    }
    try {
      CheckPackageLimits(zip->Entries());
      // Removal depends on relationships between parts, so it is settled for the whole package up
      // front; a copy in directory order could not go back to an entry already written.
      rw.plan = planRewrite(*zip, rw.candidates);
    } catch (const Error& e) {
      throw Error::Wrap("redact", e);
    }
  }

  PackageCopySteps steps{"redact", "open src", kRedactTempPrefix, true, true};
  CopyPackage(
      src, dst, steps, [&rw](std::string_view name) { return transformFor(name, rw); },
      [&rw](std::string_view name) {
        if (!rw.plan.isRemoved(name)) return false;
        // The .rels part of a removed object goes without a warning of its own, so the user reads
        // one message per object and not two.
        if (!name.ends_with(".rels")) rw.result.Warnings.push_back(rw.plan.removalWarning(name));
        return true;
      });
  // A member is not moved implicitly on return; without std::move the warnings would be copied.
  return std::move(rw.result);
}

}  // namespace

RewriteResult RedactDOCXWithReplacement(const std::string& src, const std::string& dst,
                                        const std::vector<pii::Entity>& body,
                                        const ReplacementFunc& replacement) {
  return redactDOCX(src, dst, body, replacement, {});
}

RewriteResult RedactDOCXWithAncillaryEntities(const std::string& src, const std::string& dst,
                                              const std::vector<pii::Entity>& body,
                                              const ReplacementFunc& replacement,
                                              const std::vector<pii::Entity>& side) {
  return redactDOCX(src, dst, body, replacement, side);
}

RewriteResult RedactDOCXPseudonymsWithAncillaryAndSweep(const std::string& src, const std::string& dst,
                                                        const std::vector<pii::Entity>& body,
                                                        const pii::PseudonymOverrides& overrides,
                                                        const std::vector<pii::Entity>& side,
                                                        const std::vector<pii::Entity>& sweep) {
  std::vector<pii::Entity> mapped = pii::PickNonOverlapping(body);
  mapped.insert(mapped.end(), side.begin(), side.end());
  // Sweep entities are left out of the map but looked up in it by text key, so a further
  // occurrence of a mapped name gets that name's marker.
  auto markers = pii::BuildPseudonymMap(mapped).Markers;
  // The overrides are captured by reference, which holds because the function is called only while
  // redactDOCX runs.
  ReplacementFunc replacement = [&overrides, markers = std::move(markers)](const pii::Entity& e) {
    std::string key = pii::textKey(e.Text);
    // An empty override counts as none and falls through to the marker, so it cannot delete the
    // text.
    if (auto o = overrides.find(key); o != overrides.end() && !o->second.empty()) return o->second;
    if (auto m = markers.find(key); m != markers.end()) return m->second;
    return std::string(pii::kRedactedPlaceholder);
  };
  // Body and sweep become one list here, so redactDOCX resolves overlaps between the two as well
  // as within each.
  std::vector<pii::Entity> all = body;
  all.insert(all.end(), sweep.begin(), sweep.end());
  return redactDOCX(src, dst, all, replacement, side);
}

RewriteResult RedactDOCXPseudonymsWithAncillary(const std::string& src, const std::string& dst,
                                                const std::vector<pii::Entity>& body,
                                                const pii::PseudonymOverrides& overrides,
                                                const std::vector<pii::Entity>& side) {
  return RedactDOCXPseudonymsWithAncillaryAndSweep(src, dst, body, overrides, side, {});
}

}  // namespace ordavix::docs
