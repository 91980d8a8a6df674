/*
 * Edits single XML parts of a DOCX as raw bytes: walkTags finds the tags, and the helpers rebuild
 * the part from the copied stretches between edits plus the new pieces. rewritePlaces drives a
 * visit function twice over one shared PartPlaces: the first pass notes subjects and its output is
 * thrown away, resolve() then settles the replacements, and the second pass writes them. A visit
 * function must therefore present the same subjects in both passes. Bookmarks take their own path,
 * from bookmarkNames through BookmarkRenames to renameBookmarks. The functions at the end cut out
 * whole elements by relationship id or part name.
 */
#include "internal/docs/docx_places.h"

#include <optional>

#include "internal/base/error.h"
#include "internal/docs/package_structure.h"
#include "internal/docs/text_runs.h"
#include "internal/docs/xml_attrs.h"
#include "internal/docs/xml_content.h"
#include "internal/docs/xml_escape.h"

namespace ordavix::docs {
namespace {

constexpr std::size_t npos = std::string_view::npos;
using Names = std::set<std::string, std::less<>>;

// A tag together with its bytes. The text is a view into the walked part, so it is valid only as
// long as those bytes are.
struct Tag : MarkupTag {
  std::string_view text;  // from "<" to ">"
};

// The markup walk of text_runs.h with each tag's bytes at hand.
template <typename Fn>
void walkTags(std::string_view part, Fn&& fn) {
  // The callback's result is the offset at which the walk goes on: t.end continues behind the tag,
  // a later offset skips the content in between, as dropElements does.
  walkMarkup(part, [&](const MarkupTag& m) { return fn(Tag{m, part.substr(m.start, m.end - m.start)}); });
}

// One attribute, located by offsets within its tag, not within the part. The raw value lies
// between the quotes, at open + 1 with length close - open - 1, and is still escaped.
struct Attr {
  std::string_view local;  // the name after its prefix
  std::size_t open;        // index in the tag of the opening quote
  std::size_t close;       // index of the closing quote
};

// Finds each "=" and works outwards from it. In <a w:id="7"> the "=" is at 7, so the quotes are at
// 8 and 10, the name spans 3 to 7, and the local name is "id". A closing tag has no "=" and gives
// an empty list; at the first malformed attribute the list ends with what was found so far.
std::vector<Attr> attributesOf(std::string_view tag) {
  std::vector<Attr> out;
  std::size_t i = 1;
  while (i < tag.size() && tag[i] != ' ' && tag[i] != '\t' && tag[i] != '\n' && tag[i] != '\r')
    ++i;  // the name
  while (true) {
    std::size_t eq = tag.find('=', i);
    if (eq == npos) return out;
    std::size_t q = tag.find_first_not_of(" \t\r\n", eq + 1);
    if (q == npos || (tag[q] != '"' && tag[q] != '\'')) return out;
    std::size_t close = tag.find(tag[q], q + 1);
    if (close == npos) return out;
    // White space is allowed on both sides of "=", so the end of the name is searched backwards
    // from the "=" before its start is.
    std::size_t nameEnd = tag.find_last_not_of(" \t\r\n", eq - 1) + 1;
    std::size_t nameStart = tag.find_last_of(" \t\r\n", nameEnd - 1) + 1;
    std::string_view name = tag.substr(nameStart, nameEnd - nameStart);
    std::size_t colon = name.find(':');
    out.push_back({colon == npos ? name : name.substr(colon + 1), q, close});
    // Going on behind the closing quote keeps an "=" inside a value, as in a field instruction or
    // a URL, from being taken for the next attribute.
    i = close + 1;
  }
}

// Both quote characters are escaped because the tag keeps its original delimiters, which may be
// either kind; a bare one in the new value would end the attribute early.
std::string escapeAttrValue(std::string_view decoded) {
  std::string escaped = escapeXMLText(decoded);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    if (c == '"')
      out += "&quot;";
    else if (c == '\'')
      out += "&apos;";
    else
      out.push_back(c);
  }
  return out;
}

// The tag with each attribute value that `edit` changes (given the decoded
// value, returning the new decoded one or nothing) written back escaped.
template <typename Edit>
std::string editAttributes(std::string_view tag, Edit&& edit) {
  std::string out;
  std::size_t copied = 0;
  for (const Attr& a : attributesOf(tag)) {
    std::string decoded = decodeXMLText(tag.substr(a.open + 1, a.close - a.open - 1));
    std::optional<std::string> changed = edit(a.local, decoded);
    // A value that comes back equal is skipped, so its original spelling, such as a character
    // reference, survives byte for byte.
    if (!changed || *changed == decoded) continue;
    out.append(tag.substr(copied, a.open + 1 - copied));
    out.append(escapeAttrValue(*changed));
    // Points at the closing quote, not behind it, so that the next copied stretch brings the quote
    // along.
    copied = a.close;
  }
  // A closing quote can never be at index 0, so 0 here means that no value was changed.
  if (copied == 0) return std::string(tag);
  out.append(tag.substr(copied));
  return out;
}

// Copies the part, passing every tag through fn(tag) -> new tag text.
template <typename Fn>
std::string mapTags(std::string_view part, Fn&& fn) {
  // An eighth more than the part is reserved as room for replacements longer than the originals;
  // it is no limit.
  std::string out;
  out.reserve(part.size() + part.size() / 8);
  std::size_t copied = 0;
  walkTags(part, [&](const Tag& t) {
    out.append(part.substr(copied, t.start - copied));
    out.append(fn(t));
    copied = t.end;
    return t.end;
  });
  out.append(part.substr(copied));
  return out;
}

template <typename Fn>
std::string editRanges(std::string_view part, const std::vector<textRange>& ranges, Fn&& fn) {
  return editRangeContents(part, ranges, [&](const std::string& text, std::string_view) { return fn(text); });
}

// The part without the elements (start tag to end tag) whose start tag
// `drop` selects.
template <typename Drop>
std::string dropElements(std::string_view part, Drop&& drop) {
  std::string out;
  out.reserve(part.size());
  std::size_t copied = 0;
  walkTags(part, [&](const Tag& t) -> std::size_t {
    if (t.closing || !drop(t)) return t.end;
    // A self-closing element ends with its own tag; otherwise the range runs through the matching
    // end tag. Since the walk resumes there, `drop` is not asked about anything nested inside a
    // dropped element.
    std::size_t end = t.selfClosing
                          ? t.end
                          : static_cast<std::size_t>(
                                findMatchingClose(part, static_cast<int64_t>(t.end), t.localName).second);
    out.append(part.substr(copied, t.start - copied));
    copied = end;
    return end;
  });
  out.append(part.substr(copied));
  return out;
}

bool isOneOf(std::string_view s, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (s == n) return true;
  }
  return false;
}

// The kind of an attribute place, or nothing for an attribute that is none.
std::optional<PlaceKind> attributePlace(std::string_view element, std::string_view attr, bool glossary) {
  // These four names count on whatever element they stand, so this test comes first and needs no
  // element name.
  if (isOneOf(attr, {"descr", "title", "alt", "tooltip"})) return PlaceKind::Text;
  if (attr == "name" && isOneOf(element, {"docPr", "cNvPr"})) return PlaceKind::Name;
  if (attr == "val" && isOneOf(element, {"alias", "tag", "helpText", "statusText"})) return PlaceKind::Text;
  if (attr == "instr" && element == "fldSimple") return PlaceKind::Instruction;
  if (element == "docVar") {
    if (attr == "name") return PlaceKind::Name;
    if (attr == "val") return PlaceKind::Text;
  }
  if (element == "property" && attr == "name") return PlaceKind::Name;
  // Outside a glossary the val of a "name" element is left alone here; renameBookmarks handles it
  // there as a form-field name.
  if (glossary && attr == "val" && isOneOf(element, {"name", "description"})) return PlaceKind::Text;
  return std::nullopt;
}

// Instruction arguments equal to a renamed bookmark, renamed.
std::string renameInInstruction(std::string_view instruction, const BookmarkRenames& renames) {
  // Cuts the instruction at white space, quotes and backslashes, copies those characters as they
  // are, and looks up each token between them as a whole. With "meier" renamed to "Bookmark1", REF
  // Meier \h becomes REF Bookmark1 \h, while a token Meier2 stays.
  std::string out;
  std::size_t i = 0;
  constexpr std::string_view kDelimiters = " \t\r\n\"\\";
  while (i < instruction.size()) {
    std::size_t j = instruction.find_first_of(kDelimiters, i);
    if (j == i) {
      out.push_back(instruction[i++]);
      continue;
    }
    if (j == npos) j = instruction.size();
    std::string_view token = instruction.substr(i, j - i);
    const std::string* renamed = renames.find(token);
    out.append(renamed ? std::string_view(*renamed) : token);
    i = j;
  }
  return out;
}

}  // namespace

// While noting, the subject is returned unchanged, so a visit function can run the same editing
// code in both passes.
std::string PlacePass::visit(std::string_view subject, PlaceKind kind) {
  if (noting_) {
    places_.note(subject, kind);
    return std::string(subject);
  }
  return places_.apply(subject, kind);
}

std::string rewritePlaces(std::string_view part, const PlaceCandidates& candidates,
                          const ReplacementFunc& replacement, const PlaceWalk& walk) {
  // Without candidates the walk does not run at all, so the part comes back as it is.
  if (candidates.all().empty()) return std::string(part);
  PartPlaces places(candidates, replacement);
  PlacePass noting(places, true);
  // Run only for what it notes in `places`; the returned text is dropped. The writing pass starts
  // again from the original part.
  walk(part, noting);
  places.resolve();
  if (places.empty()) return std::string(part);
  PlacePass writing(places, false);
  return walk(part, writing);
}

std::string visitAttributePlaces(std::string_view part, PlacePass& pass, bool glossary) {
  return mapTags(part, [&](const Tag& t) -> std::string {
    if (t.closing) return std::string(t.text);
    return editAttributes(t.text,
                          [&](std::string_view attr, const std::string& value) -> std::optional<std::string> {
                            auto kind = attributePlace(t.localName, attr, glossary);
                            if (!kind) return std::nullopt;
                            return pass.visit(value, *kind);
                          });
  });
}

// Works on the joined text instead of calling visit for each run, since a name may be split over
// several "t" elements and would be found in none of them alone.
std::string visitTextRuns(std::string_view part, PlacePass& pass) {
  std::vector<textRange> ranges = findTextRanges(part);
  if (pass.noting()) {
    pass.places().note(joinedRangeText(part, ranges), PlaceKind::Text);
    return std::string(part);
  }
  return substituteAcrossRanges(part, ranges, pass.places().pairs(PlaceKind::Text), PairMatching::WholeWords);
}

// Each element is a subject of its own, so a text that spans two of these elements is not matched,
// unlike in visitTextRuns.
std::string visitElements(std::string_view part, PlacePass& pass, const Names& names) {
  return editRanges(part, findElementTextRanges(part, names),
                    [&](const std::string& text) { return pass.visit(text, PlaceKind::Text); });
}

std::string visitInstructions(std::string_view part, PlacePass& pass) {
  std::vector<textRange> ranges = findElementTextRanges(part, Names{"instrText"});
  if (pass.noting()) {
    // The instruction is decoded before it is noted, so that candidates are compared with plain
    // characters, for example "&" and not "&amp;".
    for (const textRange& r : ranges) {
      pass.places().note(decodeXMLText(part.substr(static_cast<std::size_t>(r.byteStart),
                                                   static_cast<std::size_t>(r.byteEnd - r.byteStart))),
                         PlaceKind::Instruction);
    }
    return std::string(part);
  }
  return substituteInInstructions(part, ranges, pass.places().pairs(PlaceKind::Instruction),
                                  PairMatching::WholeWords);
}

// First collects the text between a start tag and the tag right after it, then edits those ranges.
// In <a>x</a> the start tag ends at 3 and the next tag starts at 4, which gives the range 3 to 4
// under the name "a".
std::string visitLeafTexts(std::string_view part, PlacePass& pass,
                           const std::function<PlaceKind(std::string_view localName)>& kindOf) {
  std::vector<std::pair<textRange, std::string_view>> leaves;
  std::optional<Tag> open;
  walkTags(part, [&](const Tag& t) {
    // Equal offsets mean that nothing stands between the two tags, so no empty range is recorded.
    if (open && t.start > open->end) {
      leaves.push_back(
          {textRange{static_cast<int64_t>(open->end), static_cast<int64_t>(t.start), 0}, open->localName});
    }
    if (!t.closing && !t.selfClosing)
      open = t;
    else
      open.reset();
    return t.end;
  });
  std::vector<textRange> ranges;
  for (const auto& [r, name] : leaves) ranges.push_back(r);
  // Pairs each edited range with its element name by position, which relies on the callback
  // running once per range and in order. It is local, so the second pass starts at 0 again.
  std::size_t k = 0;
  return editRanges(part, ranges,
                    [&](const std::string& text) { return pass.visit(text, kindOf(leaves[k++].second)); });
}

std::string visitExternalTargets(std::string_view part, PlacePass& pass) {
  return mapTags(part, [&](const Tag& t) -> std::string {
    if (t.closing || t.localName != "Relationship") return std::string(t.text);
    std::vector<Relationship> rel = parseRelationships(t.text);
    // An internal target names another part of the package; changing it would break the link to
    // that part, so only external ones are edited.
    if (rel.empty() || !rel[0].External) return std::string(t.text);
    return editAttributes(t.text,
                          [&](std::string_view attr, const std::string& value) -> std::optional<std::string> {
                            if (attr != "Target") return std::nullopt;
                            return pass.visit(value, PlaceKind::Target);
                          });
  });
}

// All existing names are reserved first, in folded form, so a new name cannot meet an old one,
// even one that comes later in the list. Names that differ only in ASCII case share one entry.
// With Bookmark1, Meier and _Meier, the last two holding a candidate, Bookmark1 is taken, so Meier
// becomes Bookmark2 and _Meier becomes _Bookmark3: the counter is shared by both prefixes.
BookmarkRenames::BookmarkRenames(const std::vector<std::string>& names, const PlaceCandidates& candidates) {
  std::set<std::string> taken;
  for (const std::string& n : names) taken.insert(asciiLower(n));
  int next = 1;
  for (const std::string& n : names) {
    std::string key = asciiLower(n);
    if (renames_.contains(key) || !candidates.anyIn(n)) continue;
    std::string prefix = n.starts_with('_') ? "_Bookmark" : "Bookmark";
    std::string fresh;
    do {
      fresh = prefix + std::to_string(next++);
    } while (taken.contains(asciiLower(fresh)));
    taken.insert(asciiLower(fresh));
    renames_.emplace(std::move(key), std::move(fresh));
  }
}

// Folds the name as the constructor did for its keys; the pointer refers into the map and lives no
// longer than this object.
const std::string* BookmarkRenames::find(std::string_view name) const {
  auto it = renames_.find(asciiLower(name));
  return it == renames_.end() ? nullptr : &it->second;
}

std::vector<std::string> bookmarkNames(std::string_view part) {
  std::vector<std::string> out;
  walkTags(part, [&](const Tag& t) {
    if (!t.closing && t.localName == "bookmarkStart") {
      for (const Attr& a : attributesOf(t.text)) {
        if (a.local == "name") out.push_back(decodeXMLText(t.text.substr(a.open + 1, a.close - a.open - 1)));
      }
    }
    return t.end;
  });
  return out;
}

std::string renameBookmarks(std::string_view part, const BookmarkRenames& renames) {
  if (renames.empty()) return std::string(part);
  std::string out = mapTags(part, [&](const Tag& t) -> std::string {
    if (t.closing) return std::string(t.text);
    return editAttributes(t.text,
                          [&](std::string_view attr, const std::string& value) -> std::optional<std::string> {
                            bool bookmark = (t.localName == "bookmarkStart" && attr == "name") ||
                                            (t.localName == "hyperlink" && attr == "anchor") ||
                                            (t.localName == "name" && attr == "val");
                            if (bookmark) {
                              const std::string* renamed = renames.find(value);
                              // Nothing is returned for a name without a new one, which leaves the
                              // attribute's bytes untouched.
                              return renamed ? std::optional<std::string>(*renamed) : std::nullopt;
                            }
                            if (t.localName == "fldSimple" && attr == "instr")
                              return renameInInstruction(value, renames);
                            return std::nullopt;
                          });
  });
  // The ranges are taken from `out`, not from `part`, because the attribute edits above may have
  // shifted every offset behind them.
  return editRanges(out, findElementTextRanges(out, Names{"instrText"}),
                    [&](const std::string& text) { return renameInInstruction(text, renames); });
}

// Searches the raw bytes for the id with its quotes, in both quote styles. The quotes keep "rId1"
// from matching inside "rId10".
bool refersTo(std::string_view part, std::string_view id) {
  for (char q : {'"', '\''}) {
    std::string quoted = q + std::string(id) + q;
    if (part.find(quoted) != npos) return true;
  }
  return false;
}

// The first walk collects the ranges to remove, in ascending order and without overlap; the loop
// after it copies what lies between them. An element refers to an id if any attribute value equals
// it, whatever the attribute is called.
std::string removeReferringElements(std::string_view part, const std::set<std::string>& ids,
                                    std::set<std::string>* innerIds) {
  if (ids.empty()) return std::string(part);
  std::vector<std::pair<std::size_t, std::size_t>> removed;  // [start, end) byte ranges
  std::vector<std::size_t> objects;                          // starts of open "object" elements
  walkTags(part, [&](const Tag& t) -> std::size_t {
    // Object elements are only tracked here and not tested for references themselves; the top of
    // the stack is the innermost one still open.
    if (t.localName == "object") {
      if (t.closing && !objects.empty()) objects.pop_back();
      if (!t.closing && !t.selfClosing) objects.push_back(t.start);
      return t.end;
    }
    if (t.closing) return t.end;
    bool refers = false;
    for (const Attr& a : attributesOf(t.text)) {
      refers = refers || ids.contains(decodeXMLText(t.text.substr(a.open + 1, a.close - a.open - 1)));
    }
    if (!refers) return t.end;
    std::size_t start = t.start, end = t.end;
    if (t.localName == "OLEObject" && !objects.empty()) {
      start = objects.back();
      // The walk resumes behind the object's end tag and will not see it, so the entry has to be
      // popped here to keep the stack in step.
      objects.pop_back();
      end = static_cast<std::size_t>(findMatchingClose(part, static_cast<int64_t>(t.end), "object").second);
    } else if (!t.selfClosing) {
      end =
          static_cast<std::size_t>(findMatchingClose(part, static_cast<int64_t>(t.end), t.localName).second);
    }
    // An enclosing object swallows what was removed inside it before.
    while (!removed.empty() && removed.back().first >= start) removed.pop_back();
    removed.emplace_back(start, end);
    return end;
  });
  if (removed.empty()) return std::string(part);
  std::string out;
  std::size_t copied = 0;
  for (auto [start, end] : removed) {
    out.append(part.substr(copied, start - copied));
    if (innerIds != nullptr) {
      // Collects every attribute value of the removed markup, not just relationship ids, and the
      // ids searched for are among them.
      walkTags(part.substr(start, end - start), [&](const Tag& t) {
        for (const Attr& a : attributesOf(t.text)) {
          innerIds->insert(decodeXMLText(t.text.substr(a.open + 1, a.close - a.open - 1)));
        }
        return t.end;
      });
    }
    copied = std::max(copied, end);
  }
  out.append(part.substr(copied));
  return out;
}

std::string dropRelationships(std::string_view part, const std::set<std::string>& ids) {
  if (ids.empty()) return std::string(part);
  return dropElements(part, [&](const Tag& t) {
    if (t.localName != "Relationship") return false;
    std::vector<Relationship> rel = parseRelationships(t.text);
    // A tag from which no relationship could be read is kept.
    return !rel.empty() && ids.contains(rel[0].Id);
  });
}

std::string dropContentTypeOverrides(std::string_view part,
                                     const std::function<bool(std::string_view partName)>& removed) {
  return dropElements(part, [&](const Tag& t) {
    if (t.localName != "Override") return false;
    auto name = findAttrValue(t.text, "PartName");
    // PartName is written from the package root, so it is resolved like a target in the root
    // relationship part; `removed` thus gets names in the form that resolveRelationshipTarget
    // gives. An override without a PartName is kept.
    return name && removed(resolveRelationshipTarget("_rels/.rels", decodeXMLText(*name)));
  });
}

}  // namespace ordavix::docs
