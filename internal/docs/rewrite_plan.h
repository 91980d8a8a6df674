// Rewrite plan: what the redaction rewriter learns about a package before it
// writes anything. It refuses packages that a word processor would read
// differently from text extraction (package_structure.h), chooses the parts
// that cannot be rewritten safely and are left out (embedded objects and
// packages, custom XML data, the thumbnail picture, the preview pictures of
// removed objects) together with the relationships that point at them, and
// gives the bookmarks that hold an entity text their neutral names.
//
//   ZipReader zip = ZipReader::Open(src);
//   RewritePlan plan = planRewrite(zip, candidates);   // throws Error
//   if (plan.isRemoved("word/embeddings/oleObject1.bin")) ...
//
// Part names are cleaned entry names, compared ignoring ASCII case as a word
// processor does. Not thread-safe (it reads through the given reader).
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/docs/docx_places.h"
#include "internal/docs/zip_reader.h"

namespace ordavix::docs {

struct RewritePlan {
  // Whether the part is left out of the copy.
  bool isRemoved(std::string_view partName) const;
  // The ids of the relationships of the part's relationship part (by the
  // name of that relationship part) that point at removed parts.
  const std::set<std::string>& droppedIn(std::string_view relsName) const;
  // The user's notice for a removed part: what it was and that it is gone.
  std::string removalWarning(std::string_view partName) const;

  std::set<std::string> removed;                         // ASCII-folded part names
  std::set<std::string> previews;                        // ASCII-folded: removed as an object's picture
  std::map<std::string, std::set<std::string>> dropped;  // ASCII-folded rels name -> ids
  BookmarkRenames bookmarks;
};

// Checks the package (duplicate entries, the parts its relationships name)
// and plans the rewrite. Errors: "docx: duplicate entry <name>", "docx: main
// document is <name>, not word/document.xml" and the like. A part that cannot be
// read counts as empty here (the copy then fails on it).
RewritePlan planRewrite(ZipReader& zip, const PlaceCandidates& candidates);

// Whether text extraction reads the part (body, headers, footers, notes,
// comments), and the glossary document; both hold bookmarks.
bool holdsBookmarks(std::string_view partName);

}  // namespace ordavix::docs
