// Package structure: the relationships of a DOCX package and the checks that
// refuse a package a word processor would read differently from us.
//
//   ZipReader zip = ZipReader::Open(path);
//   CheckUniqueEntryNames(zip.Entries());   // "docx: duplicate entry word/document.xml"
//   CheckPartRelationships(zip);            // "docx: main document is word/main.xml, not word/document.xml"
//   for (const Relationship& r : parseRelationships(relsXml)) ...
//
// Text extraction reads fixed part names (word/document.xml, word/header*,
// ...), while a word processor follows the package's relationships and
// compares part names ignoring case. A package where the two disagree would
// have its real text neither detected nor redacted, so it is refused. Names
// here are cleaned entry names (sanitizeZipEntryName). Errors throw Error;
// pure apart from reading the given package; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/docs/zip_reader.h"

namespace ordavix::docs {

struct Relationship {
  std::string Id;
  std::string Type;
  std::string Target;     // decoded attribute value, as written
  bool External = false;  // TargetMode "External", any case, surrounding blanks ignored
};

// The "Relationship" tags of a relationship part, in order. Never fails: a
// malformed tag is passed over.
std::vector<Relationship> parseRelationships(std::string_view part);

// The part name an internal target of the relationship part `relsName`
// points at: percent-decoded, relative to the source part's folder (or the
// package root for a target starting with "/"), "." and ".." resolved.
std::string resolveRelationshipTarget(std::string_view relsName, std::string_view target);
// The part whose relationships `relsName` holds ("word/_rels/document.xml.rels"
// gives "word/document.xml", "_rels/.rels" the empty name of the package).
std::string relationshipSource(std::string_view relsName);
// The relationship part of a part ("word/document.xml" gives "word/_rels/document.xml.rels").
std::string relationshipPartOf(std::string_view partName);

// ASCII letters compared in either case, as package part names are.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view s, std::string_view prefix);

// "docx: duplicate entry <name>" for the first entry whose cleaned name equals,
// ignoring case, that of an earlier entry (the cleaned name of the later one).
void CheckUniqueEntryNames(const std::vector<ZipEntry>& entries);

// Follows the officeDocument relationship of "_rels/.rels" and the header,
// footer, footnotes, endnotes, comments and glossary relationships of the
// main document; each must name the part text extraction reads, written in
// the same case: "docx: main document is <name>, not word/document.xml",
// "docx: header part is <name>, not word/header*.xml" and the like. A package
// without these relationship parts (or with unreadable ones) passes. Parts
// are read through the package limits.
void CheckPartRelationships(ZipReader& zip);

}  // namespace ordavix::docs
