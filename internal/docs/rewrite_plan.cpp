#include "internal/docs/rewrite_plan.h"

#include "internal/base/error.h"
#include "internal/docs/entry_copier.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/package_structure.h"
#include "internal/docs/pair_substitution.h"

namespace ordavix::docs {
namespace {

// Parts that cannot be rewritten safely: an embedded object is a package or
// binary of its own, custom XML holds any data a tool stored, and the
// thumbnail shows the first page as it was.
bool cannotBeRewritten(std::string_view name) {
  return startsWithIgnoringCase(name, "word/embeddings/") || startsWithIgnoringCase(name, "customXml/") ||
         startsWithIgnoringCase(name, "docProps/thumbnail");
}

struct Entry {
  const ZipEntry* zip;
  std::string name;  // cleaned
};

// A part that cannot be read is planned as empty: the copy reads it again
// and fails on it with its own message.
std::string readEntry(ZipReader& zip, const Entry& e) {
  try {
    return zip.OpenEntry(*e.zip, kMaxEntryUncompressed).ReadAll();
  } catch (const Error&) {
    return "";
  }
}

}  // namespace

bool holdsBookmarks(std::string_view name) {
  return name == "word/document.xml" || name.starts_with("word/header") || name.starts_with("word/footer") ||
         name == "word/footnotes.xml" || name == "word/endnotes.xml" || name == "word/comments.xml" ||
         (name.starts_with("word/glossary/") && name.ends_with(".xml"));
}

bool RewritePlan::isRemoved(std::string_view partName) const {
  return removed.contains(asciiLower(partName));
}

const std::set<std::string>& RewritePlan::droppedIn(std::string_view relsName) const {
  static const std::set<std::string> kNone;
  auto it = dropped.find(asciiLower(relsName));
  return it == dropped.end() ? kNone : it->second;
}

std::string RewritePlan::removalWarning(std::string_view name) const {
  std::string n(name);
  if (previews.contains(asciiLower(name)))
    return "the picture " + n + " of a removed embedded object was removed";
  if (startsWithIgnoringCase(name, "customXml/"))
    return "custom XML data " + n + " was removed: it cannot be redacted";
  if (startsWithIgnoringCase(name, "docProps/thumbnail")) {
    return "the thumbnail picture " + n + " was removed: it shows the document unredacted";
  }
  return "embedded object " + n + " was removed: it cannot be redacted";
}

RewritePlan planRewrite(ZipReader& zip, const PlaceCandidates& candidates) {
  CheckUniqueEntryNames(zip.Entries());
  CheckPartRelationships(zip);

  RewritePlan plan;
  std::vector<Entry> entries;
  for (const ZipEntry& e : zip.Entries()) {
    std::string name = sanitizeZipEntryName(e.Name);
    if (name.empty()) continue;
    if (cannotBeRewritten(name)) plan.removed.insert(asciiLower(name));
    entries.push_back({&e, std::move(name)});
  }

  // Relationships pointing at removed parts go with them.
  std::map<std::string, std::vector<Relationship>> rels;  // rels name (cleaned) -> relationships
  for (const Entry& e : entries) {
    if (e.name.ends_with(".rels")) rels[e.name] = parseRelationships(readEntry(zip, e));
  }
  auto targetOf = [](const std::string& relsName, const Relationship& r) {
    return asciiLower(resolveRelationshipTarget(relsName, r.Target));
  };
  for (const auto& [relsName, list] : rels) {
    for (const Relationship& r : list) {
      if (!r.External && plan.removed.contains(targetOf(relsName, r)))
        plan.dropped[asciiLower(relsName)].insert(r.Id);
    }
  }
  // The preview picture of a removed object shows its content: it goes too,
  // unless something else still shows it.
  for (const Entry& e : entries) {
    std::string relsName = relationshipPartOf(e.name);
    auto list = rels.find(relsName);
    const std::set<std::string>& ids = plan.droppedIn(relsName);
    if (ids.empty() || list == rels.end() || !e.name.ends_with(".xml")) continue;
    std::set<std::string> inner;
    std::string kept;
    try {
      kept = removeReferringElements(readEntry(zip, e), ids, &inner);
    } catch (const Error&) {
      continue;  // unreadable markup: the copy fails on this part
    }
    for (const Relationship& r : list->second) {
      if (r.External || !inner.contains(r.Id) || ids.contains(r.Id) || refersTo(kept, r.Id)) continue;
      plan.dropped[asciiLower(relsName)].insert(r.Id);
      std::string target = targetOf(relsName, r);
      bool shownElsewhere = false;
      for (const auto& [otherRels, otherList] : rels) {
        for (const Relationship& o : otherList) {
          bool same = otherRels == relsName && o.Id == r.Id;
          if (!same && !o.External && targetOf(otherRels, o) == target &&
              !plan.droppedIn(otherRels).contains(o.Id)) {
            shownElsewhere = true;
          }
        }
      }
      if (!shownElsewhere && !plan.removed.contains(target)) {
        plan.removed.insert(target);
        plan.previews.insert(target);
      }
    }
  }
  // Their relationships were dropped above; a removed part's own relationship
  // part goes with it.
  for (const Entry& e : entries) {
    if (e.name.ends_with(".rels") && plan.isRemoved(relationshipSource(e.name)))
      plan.removed.insert(asciiLower(e.name));
  }

  std::vector<std::string> names;
  for (const Entry& e : entries) {
    if (!holdsBookmarks(e.name)) continue;
    try {
      for (std::string& n : bookmarkNames(readEntry(zip, e))) names.push_back(std::move(n));
    } catch (const Error&) {
      // unreadable markup: the copy fails on this part
    }
  }
  plan.bookmarks = BookmarkRenames(names, candidates);
  return plan;
}

}  // namespace ordavix::docs
