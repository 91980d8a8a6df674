// The template file (".quva"): a document turned into a reusable form whose
// named markers ("[[PII_" + name + "]]") are filled in later. This module
// holds the file's record, its JSON form (written with two-space
// indentation; read strictly for use, leniently for listing), the layout
// tokens of its text, and the rules for marker and template names.
//
//   std::string stored = encodeLayout("A\n\nB\tC");     // "A\n[[PARAGRAPH]]\nB[[TAB]]C"
//   decodeLayout(stored);                                // "A\n\nB\tC"
//   sanitizeMarkerName(" client name ");                 // "CLIENT_NAME"
//   validateTemplateName("CON.txt");                     // throws the reserved-name error
//   QUVATemplate t = decodeTemplate(json, DecodeMode::Strict);   // throws on unknown members
//
// Pure functions over values; the marker pattern and the device names
// (tables.h) are built at start and read-only after. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"

namespace ordavix::app {

struct QUVAMarker {
  std::string CustomName;   // "custom_name": the marker name
  std::string Label;        // "label", left out when empty
  std::string Description;  // "description", left out when empty
  friend bool operator==(const QUVAMarker&, const QUVAMarker&) = default;
};

using MarkerMap = std::map<std::string, QUVAMarker>;  // marker token -> marker, sorted by token

struct QUVATemplate {
  int64_t Version = 0;               // "version": 1
  std::string Created;               // "created": RFC 3339, local time with offset, whole seconds
  std::string SourceExt;             // "source_ext": "docx", "pdf", "" (lower case, no dot)
  std::string SourceName;            // "source_name": the source's last path component
  std::string PseudonymizedText;     // "pseudonymized_text": markers and layout tokens
  std::optional<MarkerMap> Markers;  // "markers"; none is JSON null
  std::string PseudoDocxBase64;      // "pseudo_docx_base64", left out when empty
};

// The page's definition of one entity text (keyed by text key).
struct MarkerDef {
  std::string CustomName;   // "custom_name"
  std::string Description;  // "description"
};

struct TemplateInfo {
  std::string Name;     // the file name without ".quva"
  std::string Path;     // the file's path
  std::string Created;  // the template's "created"
  std::string Source;   // the template's "source_name"
};

void to_json(Json& j, const QUVAMarker& m);
void to_json(Json& j, const QUVATemplate& t);
void to_json(Json& j, const TemplateInfo& t);

// Files above this size are not read for use.
inline constexpr int64_t kTemplateMaxBytes = 10485760;

// The file's text: members in the record's order, markers sorted by token,
// two-space indentation, no line break at the end; invalid UTF-8 replaced.
std::string encodeTemplate(const QUVATemplate& t);

enum class DecodeMode {
  Strict,   // one JSON value, data after it ignored; unknown members refused
  Lenient,  // the whole text one JSON value; unknown members ignored
};
// Throws Error with the decoder's message (a member of the wrong type, an
// unknown member in strict mode, invalid JSON). null leaves a member's zero value.
QUVATemplate decodeTemplate(std::string_view json, DecodeMode mode);

// The markers JSON of an update: an object token -> marker (unknown members
// ignored) or null (no markers). Throws Error on anything else.
std::optional<MarkerMap> decodeMarkerMap(std::string_view json);
// The page's marker definitions, text key -> definition; none when the text
// is empty or cannot be read.
std::map<std::string, MarkerDef, std::less<>> decodeMarkerDefs(std::string_view json);

// The layout tokens: a tab, one blank line, two blank lines.
inline constexpr std::string_view kTabToken = "[[TAB]]";
inline constexpr std::string_view kParagraphToken = "[[PARAGRAPH]]";
inline constexpr std::string_view kSectionBreakToken = "[[SECTION_BREAK]]";

// Every tab becomes "[[TAB]]"; then, left to right without overlap, every
// three line feeds "\n[[SECTION_BREAK]]\n"; then every two line feeds left
// "\n[[PARAGRAPH]]\n".
std::string encodeLayout(std::string_view text);
// The way back, pass by pass: every "[[SECTION_BREAK]]" with at most one line
// feed directly on either side becomes three line feeds; then every
// "[[PARAGRAPH]]" likewise two; then every "[[TAB]]" a tab. decodeLayout
// (encodeLayout(t)) == t for any t that holds no layout token.
std::string decodeLayout(std::string_view text);

// Every match of `\[\[PII_[^\[\]]+\]\]` in text, left to right, as text.
std::vector<std::string> findMarkerTokens(std::string_view text);

// Trimmed, upper-cased, blanks turned into "_", everything but A-Z, 0-9
// and "_" dropped; may be empty.
std::string sanitizeMarkerName(std::string_view name);

// Throws Error with the first rule the name breaks: empty, slashes or "." /
// "..", : * ? " < > |, control characters, a trailing dot or blank, a
// reserved device name before the first dot.
void validateTemplateName(std::string_view name);

// Adds a marker, named after the token's inner text, for every marker token
// of the template's text that has none (creating the map when absent).
void augmentMarkersWithOrphanTokens(QUVATemplate& t);

// Standard base64 with padding; throws Error "illegal base64 data at input
// byte N" on anything else.
std::string base64Decode(std::string_view text);

}  // namespace ordavix::app
