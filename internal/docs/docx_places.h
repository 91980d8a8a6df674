// The places of a DOCX package beyond its body and side texts, as byte-level
// walks over one XML part: attribute values a reader sees (picture
// descriptions and titles, link tooltips, content-control names, field
// instructions of simple fields, document variables, custom property names),
// bookmark names, relationship targets, and the elements and relationships
// that refer to removed parts.
//
//   PlaceCandidates candidates(entities);
//   std::string out = rewritePlaces(xml, candidates, replacement, [](std::string_view part, PlacePass& pass)
//   {
//     return visitAttributePlaces(part, pass, false);
//   });
//
// rewritePlaces runs a walk twice: once noting which entity texts occur, then
// (after asking the replacement function once per text found) replacing them.
// Bytes outside the edited values are copied unchanged. Scanner errors are
// thrown as Error (text_runs.h); parts are expected to have been read by the
// strict XML reader before. Pure functions apart from the replacement calls.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/docs/place_substitution.h"

namespace ordavix::docs {

// One pass of a walk: noting the subjects, or rewriting them.
class PlacePass {
 public:
  PlacePass(PartPlaces& places, bool noting) : places_(places), noting_(noting) {}
  bool noting() const { return noting_; }
  PartPlaces& places() { return places_; }
  // The subject as it is written back: unchanged while noting.
  std::string visit(std::string_view subject, PlaceKind kind);

 private:
  PartPlaces& places_;
  bool noting_;
};
using PlaceWalk = std::function<std::string(std::string_view part, PlacePass& pass)>;

// The part after the walk's places are substituted; the replacement is called
// once per entity text found in them, in candidate order.
std::string rewritePlaces(std::string_view part, const PlaceCandidates& candidates,
                          const ReplacementFunc& replacement, const PlaceWalk& walk);

// Attribute places of any part: descr, title, alt and tooltip (Text); name of
// docPr and cNvPr (Name); val of alias, tag, helpText and statusText (Text);
// instr of fldSimple (Instruction); name (Name) and val (Text) of docVar; name
// of a custom property (Name); and, in a glossary, val of its building blocks'
// name and description (Text).
std::string visitAttributePlaces(std::string_view part, PlacePass& pass, bool glossary);
// The text elements ("t", any prefix) as one joined text, across runs (Text).
std::string visitTextRuns(std::string_view part, PlacePass& pass);
// The contents of the elements with these local names (Text); with
// `instructions`, the "instrText" elements (Instruction, keyword kept).
std::string visitElements(std::string_view part, PlacePass& pass,
                          const std::set<std::string, std::less<>>& names);
std::string visitInstructions(std::string_view part, PlacePass& pass);
// The character data of every element; `kindOf` chooses by the element's local name.
std::string visitLeafTexts(std::string_view part, PlacePass& pass,
                           const std::function<PlaceKind(std::string_view localName)>& kindOf);
// The Target of every external relationship (Target).
std::string visitExternalTargets(std::string_view part, PlacePass& pass);

// Bookmark names to neutral ones, looked up ignoring ASCII case.
class BookmarkRenames {
 public:
  // Gives every name that holds an entity text a new name "Bookmark<n>"
  // ("_Bookmark<n>" for a hidden one) not among the names.
  BookmarkRenames(const std::vector<std::string>& names, const PlaceCandidates& candidates);
  BookmarkRenames() = default;
  bool empty() const { return renames_.empty(); }
  const std::string* find(std::string_view name) const;

 private:
  std::map<std::string, std::string> renames_;  // ASCII-folded old name -> new name
};
// The names of the part's bookmarkStart elements, decoded.
std::vector<std::string> bookmarkNames(std::string_view part);
// The part with renamed bookmarks and every reference to them: bookmarkStart
// name, hyperlink anchor, form-field name, and the arguments of field
// instructions (instrText and fldSimple) that equal a renamed name.
std::string renameBookmarks(std::string_view part, const BookmarkRenames& renames);

// The elements that refer to one of the relationship ids, removed: an
// embedded object's OLEObject takes its enclosing object element along; any
// other referring element goes alone. `innerIds` receives the ids referred to
// inside the removed markup (the object's preview picture).
std::string removeReferringElements(std::string_view part, const std::set<std::string>& ids,
                                    std::set<std::string>* innerIds = nullptr);
// Whether the value occurs as a quoted attribute value in the part.
bool refersTo(std::string_view part, std::string_view id);
// A relationship part without the relationships of these ids.
std::string dropRelationships(std::string_view part, const std::set<std::string>& ids);
// [Content_Types].xml without the overrides of the parts for which `removed` holds.
std::string dropContentTypeOverrides(std::string_view part,
                                     const std::function<bool(std::string_view partName)>& removed);

}  // namespace ordavix::docs
