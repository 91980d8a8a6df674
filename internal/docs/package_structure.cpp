/*
 * Resolves the relationships of a package to entry names and throws when they lead to parts other
 * than the fixed names expected here. A relationship part is read whole and scanned into records;
 * each internal target that matters becomes a path, matched against the directory ignoring case.
 * The match comes back in its stored spelling, so the exact comparison that follows also refuses a
 * name differing only in case. A separate check refuses entries whose cleaned names fold to the
 * same string, which leaves a non-empty name at most one match.
 */
#include "internal/docs/package_structure.h"

#include <optional>
#include <unordered_set>

#include "internal/base/error.h"
#include "internal/docs/entry_copier.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/text_runs.h"
#include "internal/docs/xml_attrs.h"
#include "internal/docs/xml_content.h"

namespace ordavix::docs {
namespace {

// Works on single bytes without the locale: bytes outside A-Z, UTF-8 sequences included, stay as
// they are, and folding never changes a length.
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string foldedName(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = foldAscii(c);
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = foldAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Needs two characters after the percent sign. "%41" becomes "A", while "%4" at the end or
    // "%zz" is kept literally, because the sign is then copied like any other character.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

std::string trimBlanks(std::string s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e + 1 - b);
}

// A relationship part that cannot be read names nothing: a word processor
// cannot follow it either.
std::optional<std::string> readPart(ZipReader& zip, std::string_view cleanedName) {
  for (const ZipEntry& e : zip.Entries()) {
    // This comparison is exact, case included, unlike the one in entryFor. The first match
    // decides: if it cannot be read, no later entry is tried.
    if (sanitizeZipEntryName(e.Name) != cleanedName) continue;
    try {
      return zip.OpenEntry(e, kMaxEntryUncompressed).ReadAll();
    } catch (const Error&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The cleaned name of the entry that a word processor opens for `part`
// (the first one equal ignoring case), or `part` itself when none is.
std::string entryFor(const ZipReader& zip, const std::string& part) {
  for (const ZipEntry& e : zip.Entries()) {
    std::string name = sanitizeZipEntryName(e.Name);
    if (equalsIgnoringCase(name, part)) return name;
  }
  return part;
}

struct ExpectedPart {
  // The leading slash in each suffix makes it match a whole last path segment, so a type ending in
  // "/xheader" is not taken for a header.
  std::string_view typeSuffix;  // the relationship type ends with it
  std::string_view what;        // how the message names the part
  std::string_view name;        // the exact name, or a prefix when `prefix`
  bool prefix;
  std::string_view shown;  // the expected name in the message
};

constexpr ExpectedPart kMainDocumentParts[] = {
    {"/header", "header part", "word/header", true, "word/header*.xml"},
    {"/footer", "footer part", "word/footer", true, "word/footer*.xml"},
    {"/footnotes", "footnotes part", "word/footnotes.xml", false, "word/footnotes.xml"},
    {"/endnotes", "endnotes part", "word/endnotes.xml", false, "word/endnotes.xml"},
    {"/comments", "comments part", "word/comments.xml", false, "word/comments.xml"},
    {"/glossaryDocument", "glossary document", "word/glossary/", true, "word/glossary/*.xml"},
};

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  }
  return true;
}

bool startsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

std::vector<Relationship> parseRelationships(std::string_view part) {
  std::vector<Relationship> out;
  for (std::size_t lt = part.find('<'); lt != std::string_view::npos; lt = part.find('<', lt + 1)) {
    std::size_t gt = part.find('>', lt);
    // An opening bracket that is never closed ends the scan; the relationships found before it are
    // still returned.
    if (gt == std::string_view::npos) break;
    std::string_view tag = part.substr(lt, gt + 1 - lt);
    if (tag.size() < 2 || tag[1] == '/' || tagLocalName(tag, false) != "Relationship") continue;
    Relationship r;
    auto attr = [&](std::string_view name) {
      // A missing attribute yields an empty string, so a relationship without a Type matches none
      // of the suffixes tested below, and one without a TargetMode counts as internal.
      auto v = findAttrValue(tag, name);
      return v ? decodeXMLText(*v) : std::string();
    };
    r.Id = attr("Id");
    r.Type = attr("Type");
    r.Target = attr("Target");
    r.External = equalsIgnoringCase(trimBlanks(attr("TargetMode")), "External");
    out.push_back(std::move(r));
  }
  return out;
}

std::string relationshipSource(std::string_view relsName) {
  // The last "_rels/" is the one that counts. For "word/_rels/document.xml.rels" it is at 5, so
  // the name starts at 11, loses ".rels" and is joined to "word/".
  std::size_t rels = relsName.rfind("_rels/");
  if (rels == std::string_view::npos) return "";
  std::string_view name = relsName.substr(rels + 6);
  if (name.ends_with(".rels")) name.remove_suffix(5);
  return std::string(relsName.substr(0, rels)) + std::string(name);
}

std::string relationshipPartOf(std::string_view partName) {
  std::size_t slash = partName.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? "" : partName.substr(0, slash + 1);
  std::string_view name = slash == std::string_view::npos ? partName : partName.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

std::string resolveRelationshipTarget(std::string_view relsName, std::string_view target) {
  // Decoding comes before the split, so "%2F" separates segments and "%2e%2e" acts as "..".
  std::string decoded = percentDecode(target);
  std::string path;
  if (!decoded.starts_with('/') && !decoded.starts_with('\\')) {
    std::string source = relationshipSource(relsName);
    std::size_t slash = source.rfind('/');
    if (slash != std::string::npos) path = source.substr(0, slash + 1);
  }
  path += decoded;
  std::vector<std::string> segments;
  std::size_t i = 0;
  while (i <= path.size()) {
    // Without a further separator j becomes the path's length, which yields the last segment and
    // then ends the loop. "word/../media/./a.png" leaves "media/a.png".
    std::size_t j = std::min(path.find_first_of("/\\", i), path.size());
    std::string seg = path.substr(i, j - i);
    if (seg == "..") {
      // A ".." with nothing left to remove is ignored, so the result cannot climb above the
      // package root.
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(std::move(seg));
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& s : segments) {
    if (!out.empty()) out.push_back('/');
    out += s;
  }
  return out;
}

void CheckUniqueEntryNames(const std::vector<ZipEntry>& entries) {
  std::unordered_set<std::string> seen;
  for (const ZipEntry& e : entries) {
    std::string name = sanitizeZipEntryName(e.Name);
    if (name.empty()) continue;  // left out of every copy
    // Only the key is folded: after "word/document.xml", an entry "Word/Document.xml" is refused
    // and reported in its own spelling.
    if (!seen.insert(foldedName(name)).second) throw Error("docx: duplicate entry " + name);
  }
}

void CheckPartRelationships(ZipReader& zip) {
  if (auto root = readPart(zip, "_rels/.rels")) {
    for (const Relationship& r : parseRelationships(*root)) {
      if (r.External || !r.Type.ends_with("/officeDocument")) continue;
      std::string part = entryFor(zip, resolveRelationshipTarget("_rels/.rels", r.Target));
      // When no entry matches, entryFor returns the resolved target itself, so a relationship to
      // an absent part is still judged by its name.
      if (part != "word/document.xml")
        throw Error("docx: main document is " + part + ", not word/document.xml");
    }
  }
  const std::string mainRels = "word/_rels/document.xml.rels";
  auto rels = readPart(zip, mainRels);
  if (!rels) return;
  for (const Relationship& r : parseRelationships(*rels)) {
    if (r.External) continue;
    for (const ExpectedPart& expected : kMainDocumentParts) {
      if (!r.Type.ends_with(expected.typeSuffix)) continue;
      std::string part = entryFor(zip, resolveRelationshipTarget(mainRels, r.Target));
      // "word/header1.xml" passes the prefix test, but an entry stored as "word/Header1.xml" fails
      // it even if the target is written in lower case.
      bool ok = expected.prefix ? part.starts_with(expected.name) : part == expected.name;
      if (!ok) {
        throw Error("docx: " + std::string(expected.what) + " is " + part + ", not " +
                    std::string(expected.shown));
      }
    }
  }
}

}  // namespace ordavix::docs
