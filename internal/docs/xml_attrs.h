// Attribute scrubbing on raw XML bytes: replaces the values of attributes by
// local name, tag by tag, without parsing the part; and the scrubbing of
// external link targets in relationship parts.
//
//   std::string out = scrubAttrByLocalName(commentsXml, "author", "Anonymized");
//   // <w:comment w:author="Jane" w:date="..."> -> <w:comment w:author="Anonymized" w:date="...">
//
// An attribute counts when its name is preceded by white space or ":" (so a
// prefixed name counts and "coauthor" does not) and followed directly by "="
// and a quoted value. Values are written as given, unescaped. Nothing here
// fails: a malformed tag is left as it is. Pure functions, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ordavix::docs {

// Every tag of the part (each "<" to the first ">" after it, comments and
// CDATA not recognised) with the value of every counting occurrence of the
// attribute replaced.
std::string scrubAttrByLocalName(std::string_view part, std::string_view name, std::string_view value);

// The raw (undecoded) value of the first counting occurrence of the attribute.
std::optional<std::string_view> findAttrValue(std::string_view tag, std::string_view name);

// A relationship part with the external mail and file targets of its
// "Relationship" tags replaced (web links and internal targets stay).
std::string scrubRelationshipTargets(std::string_view part);

// Exposed for tests.
namespace detail {

// The fixed mail target written in place of external "mailto:" links.
inline constexpr std::string_view kRedactedMailTarget = "mailto:redacted@example.invalid";
inline constexpr std::string_view kRedactedFileTarget = "file:///redacted";
// One "Relationship" tag, scrubbed when its TargetMode is "External"
// (ignoring case and surrounding blanks) and its decoded Target begins with "mailto:" or "file:"
// (ignoring ASCII case).
std::string scrubRelationshipTag(std::string_view tag);

}  // namespace detail
}  // namespace ordavix::docs
