/*
 * Turns template records into JSON and back, and converts their text between plain layout and
 * layout tokens. Reading a template goes through parseOne, which parses strictly or leniently,
 * then readerFor, which checks the record's shape, then a MemberReader that copies typed members
 * into a default-built record; parse and type failures come out as Error. Writing goes through the
 * to_json overloads, which nlohmann::json finds by argument type. The name rules and the base64
 * decoder stand apart from this path.
 */
#include "app/template_file.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/tables.h"
#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "internal/docs/quote.h"
#include "internal/pii/rules/pattern.h"

namespace ordavix::app {

namespace {

using nlohmann::json;

// Reads the members of one JSON object into fields; null leaves a field as it is.
class MemberReader {
 public:
  MemberReader(const json& object, std::string_view what) : object_(object), what_(what) {}

  void read(std::string_view key, std::string& out) const {
    const json* v = member(key);
    if (v == nullptr) return;
    if (!v->is_string()) throw mismatch(key, *v, "a string");
    out = v->get<std::string>();
  }

  void read(std::string_view key, int64_t& out) const {
    const json* v = member(key);
    if (v == nullptr) return;
    // A number written with a fraction, even 1.0, is a float to the parser and is refused.
    if (!v->is_number_integer()) throw mismatch(key, *v, "an integer");
    out = v->get<int64_t>();
  }

  // The member's value; null when it is absent or null.
  const json* member(std::string_view key) const {
    const auto it = object_.find(key);
    return it == object_.end() || it->is_null() ? nullptr : &*it;
  }

 private:
  Error mismatch(std::string_view key, const json& v, std::string_view want) const {
    return Error("member " + docs::Quote(key) + " of " + what_ + ": expected " + std::string(want) +
                 ", got " + v.type_name());
  }

  // A reference, not a copy: the JSON value must outlive the reader.
  const json& object_;
  std::string what_;
};

// The members a record may have, checked before reading.
MemberReader readerFor(const json& j, std::string_view what, DecodeMode mode,
                       std::vector<std::string_view> members) {
  // Refuses null as well, so a template file holding just "null" is an error. decodeMarker deals
  // with null before it calls here.
  if (!j.is_object()) throw Error("cannot read " + std::string(j.type_name()) + " as " + std::string(what));
  if (mode == DecodeMode::Strict) {
    for (const auto& [key, value] : j.items()) {
      if (std::find(members.begin(), members.end(), key) == members.end()) {
        throw Error("unknown member " + docs::Quote(key) + " in " + std::string(what));
      }
    }
  }
  return MemberReader(j, what);
}

QUVAMarker decodeMarker(const json& j, DecodeMode mode) {
  QUVAMarker m;
  if (j.is_null()) return m;
  MemberReader r = readerFor(j, "marker", mode, {"custom_name", "label", "description"});
  r.read("custom_name", m.CustomName);
  r.read("label", m.Label);
  r.read("description", m.Description);
  return m;
}

// Keeps two empty cases apart: null gives no map, {} gives an empty one, and to_json writes them
// back as null and {}.
std::optional<MarkerMap> decodeMarkers(const json& j, DecodeMode mode) {
  if (j.is_null()) return std::nullopt;
  if (!j.is_object()) throw Error("markers: expected an object, got " + std::string(j.type_name()));
  MarkerMap markers;
  for (const auto& [token, value] : j.items()) markers[token] = decodeMarker(value, mode);
  return markers;
}

// Parser exceptions become Error, so callers have one type to catch. For the text "{} x", Strict
// returns the empty object and Lenient throws.
json parseOne(std::string_view text, DecodeMode mode) {
  try {
    if (mode == DecodeMode::Lenient) return json::parse(text);
    // Reads the first JSON value and stops there.
    std::istringstream in{std::string(text)};
    json j;
    in >> j;
    return j;
  } catch (const json::exception& e) {
    throw Error(e.what());
  }
}

// at may equal text.size(), which leaves an empty rest and gives false; a larger value would make
// substr throw. unmarkToken passes at + 1 only after reading text[at], so it stays in range.
bool hasAt(std::string_view text, std::size_t at, std::string_view token) {
  return text.substr(at).starts_with(token);
}

// Every token with at most one line feed directly before and after it,
// found left to right without overlap, becomes replacement.
std::string unmarkToken(std::string_view text, std::string_view token, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // A feed counts as part of the token only when the token follows at once. In
    // "a\n[[PARAGRAPH]]\nb" the match starts at 1, skips 1 + 13 characters to the second feed at
    // 15, takes that too and goes on at "b". token must not be empty, or at would stop moving.
    const bool withFeed = text[at] == '\n' && hasAt(text, at + 1, token);
    if (!withFeed && !hasAt(text, at, token)) {
      out += text[at++];
      continue;
    }
    at += token.size() + (withFeed ? 1 : 0);
    if (at < text.size() && text[at] == '\n') ++at;
    out += replacement;
  }
  return out;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  // from must not be empty, or at would stay in place for ever. Text already written is not
  // searched again, so a match that forms across a replacement is left for a later call.
  for (std::size_t at = 0;;) {
    const std::size_t hit = text.find(from, at);
    if (hit == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, hit - at));
    out.append(to);
    at = hit + from.size();
  }
}

// Gives the six-bit value of a base64 character, or -1 for anything else. "=" gives -1 too, as
// base64Decode handles padding itself.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void to_json(Json& j, const QUVAMarker& m) {
  j = Json::object();
  j["custom_name"] = m.CustomName;
  if (!m.Label.empty()) j["label"] = m.Label;
  if (!m.Description.empty()) j["description"] = m.Description;
}

void to_json(Json& j, const QUVATemplate& t) {
  j = Json::object();
  j["version"] = t.Version;
  j["created"] = t.Created;
  j["source_ext"] = t.SourceExt;
  j["source_name"] = t.SourceName;
  j["pseudonymized_text"] = t.PseudonymizedText;
  // Set to null first so that the member is present without a map; the assignment to an object
  // below makes an empty map {} instead of null.
  j["markers"] = nullptr;
  if (t.Markers) {
    j["markers"] = Json::object();
    for (const auto& [token, marker] : *t.Markers) j["markers"][token] = marker;
  }
  if (!t.PseudoDocxBase64.empty()) j["pseudo_docx_base64"] = t.PseudoDocxBase64;
}

void to_json(Json& j, const TemplateInfo& t) {
  j = Json::object();
  j["name"] = t.Name;
  j["path"] = t.Path;
  j["created"] = t.Created;
  j["source"] = t.Source;
}

std::string encodeTemplate(const QUVATemplate& t) {
  // With the default handler dump throws on invalid UTF-8, so a single bad byte in the text would
  // stop the save.
  return Json(t).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

QUVATemplate decodeTemplate(std::string_view text, DecodeMode mode) {
  const json j = parseOne(text, mode);
  // This list must match what to_json writes: a member written there but absent here would make
  // strict decoding refuse the program's own files.
  MemberReader r = readerFor(j, "template", mode,
                             {"version", "created", "source_ext", "source_name", "pseudonymized_text",
                              "markers", "pseudo_docx_base64"});
  QUVATemplate t;
  r.read("version", t.Version);
  r.read("created", t.Created);
  r.read("source_ext", t.SourceExt);
  r.read("source_name", t.SourceName);
  r.read("pseudonymized_text", t.PseudonymizedText);
  // member() gives no pointer for null, so Markers then keeps its unset state.
  if (const json* markers = r.member("markers")) t.Markers = decodeMarkers(*markers, mode);
  r.read("pseudo_docx_base64", t.PseudoDocxBase64);
  return t;
}

// Here null can be the whole document. It reaches decodeMarkers as such and gives no map, whereas
// "{}" gives an empty one.
std::optional<MarkerMap> decodeMarkerMap(std::string_view text) {
  return decodeMarkers(parseOne(text, DecodeMode::Lenient), DecodeMode::Lenient);
}

// All or nothing: one definition with a member of the wrong type also drops those read before it,
// since the catch returns a fresh map. A null definition is kept, with empty fields.
std::map<std::string, MarkerDef, std::less<>> decodeMarkerDefs(std::string_view text) {
  std::map<std::string, MarkerDef, std::less<>> defs;
  if (text.empty()) return defs;
  try {
    const json j = json::parse(text);
    if (!j.is_object()) return {};
    for (const auto& [key, value] : j.items()) {
      MarkerDef def;
      if (!value.is_null()) {
        // Lenient mode does not look at the member list, so an empty one will do.
        MemberReader r = readerFor(value, "marker definition", DecodeMode::Lenient, {});
        r.read("custom_name", def.CustomName);
        r.read("description", def.Description);
      }
      defs[key] = std::move(def);
    }
  } catch (const std::exception&) {
    return {};  // the definitions cannot be read: none
  }
  return defs;
}

// Three feeds must be replaced before two, or each run of three would turn into a paragraph mark
// and a spare feed. Four feeds become "\n[[SECTION_BREAK]]\n" and one feed; the last pass then
// pairs the token's closing feed with that one, giving "\n[[SECTION_BREAK]]\n[[PARAGRAPH]]\n".
std::string encodeLayout(std::string_view text) {
  std::string out = replaceAll(text, "\t", kTabToken);
  out = replaceAll(out, "\n\n\n", "\n" + std::string(kSectionBreakToken) + "\n");
  return replaceAll(out, "\n\n", "\n" + std::string(kParagraphToken) + "\n");
}

std::string decodeLayout(std::string_view text) {
  // Pass by pass: a paragraph mark may take a line feed that a section break
  // has just given back, which a single left-to-right pass would not allow.
  std::string out = unmarkToken(text, kSectionBreakToken, "\n\n\n");
  out = unmarkToken(out, kParagraphToken, "\n\n");
  return replaceAll(out, kTabToken, "\t");
}

// A token that occurs twice is listed twice; the callers skip repeats themselves.
std::vector<std::string> findMarkerTokens(std::string_view text) {
  std::vector<std::string> tokens;
  for (const pii::Span& s : markerTokenPattern().FindAllSpans(text)) {
    tokens.emplace_back(
        text.substr(static_cast<std::size_t>(s.Start), static_cast<std::size_t>(s.End - s.Start)));
  }
  return tokens;
}

// Different names can end up equal: "a-b" and "ab" both give "AB", and nameMarkers then lets them
// share one marker. Brackets are dropped with the rest, so the result can stand inside a
// "[[PII_...]]" token.
std::string sanitizeMarkerName(std::string_view name) {
  const std::string upper = unicode::UpperSimple(unicode::TrimWhiteSpace(name));
  std::string out;
  for (const char c : upper) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '_';
    }
  }
  return out;
}

void validateTemplateName(std::string_view name) {
  // A name of white space alone counts as empty. This test has to come first, because name.back()
  // further down needs at least one character.
  if (unicode::TrimWhiteSpace(name).empty()) throw Error("template name cannot be empty");
  if (name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..") {
    throw Error(R"(template name cannot contain slashes or be "." / "..")");
  }
  if (name.find_first_of(":*?\"<>|") != std::string_view::npos) {
    throw Error(R"(template name cannot contain any of : * ? " < > |)");
  }
  for (const char c : name) {
    // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be
    // negative, fall below 0x20 and be refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      throw Error("template name cannot contain control characters");
  }
  if (name.back() == '.' || name.back() == ' ') throw Error("template name cannot end with a dot or a space");
  // Without a dot, find gives npos and the whole name is the stem. For "con.tar.gz" the stem is
  // "CON", and a blank before the dot is trimmed away.
  const std::string stem = unicode::UpperSimple(unicode::TrimWhiteSpace(name.substr(0, name.find('.'))));
  if (reservedDeviceNames().contains(stem)) {
    throw Error(docs::Quote(name) +
                " is a reserved device name on Windows — please pick another template name");
  }
}

void augmentMarkersWithOrphanTokens(QUVATemplate& t) {
  const std::vector<std::string> tokens = findMarkerTokens(t.PseudonymizedText);
  // Leaves before the map is created, so a text without tokens keeps its markers null.
  if (tokens.empty()) return;
  if (!t.Markers) t.Markers.emplace();
  for (const auto& token : tokens) {
    // Skips markers the file already defines and also later repeats of a token added by this loop.
    if (t.Markers->contains(token)) continue;
    std::string_view inner = token;
    // "[[PII_TENANT]]" loses its first six characters and last two, leaving "TENANT". The pattern
    // guarantees that both ends are there and that at least one character remains.
    inner.remove_prefix(std::string_view("[[PII_").size());
    inner.remove_suffix(2);
    (*t.Markers)[token] = QUVAMarker{std::string(inner), "", ""};
  }
}

std::string base64Decode(std::string_view text) {
  std::string clean;  // line ends are skipped, as MIME writers insert them
  clean.reserve(text.size());
  for (const char c : text) {
    if (c != '\r' && c != '\n') clean += c;
  }
  const auto illegal = [](std::size_t at) {
    return Error("illegal base64 data at input byte " + std::to_string(at));
  };
  // Looks at all characters before the length, so a foreign character is reported rather than the
  // incomplete group it may cause. Positions count the characters left after line ends were
  // dropped.
  for (std::size_t i = 0; i < clean.size(); ++i) {
    if (base64Value(clean[i]) < 0 && clean[i] != '=') throw illegal(i);
  }
  // Names the start of the incomplete group: with 6 characters the error says byte 4.
  if (clean.size() % 4 != 0) throw illegal(clean.size() / 4 * 4);
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t group = 0; group < clean.size(); group += 4) {
    const bool last = group + 4 == clean.size();
    uint32_t bits = 0;
    int padding = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = clean[group + i];
      // "=" only ends the last group: "xx==" or "xxx=".
      if (c == '=' && last && i >= 2 && (i == 3 || clean[group + 3] == '=')) {
        ++padding;
        bits <<= 6;
        continue;
      }
      const int v = base64Value(c);
      // Foreign characters were refused by the first pass, so v is negative here only for a "=" in
      // the wrong place: in a group that is not the last, or too early, as in "x===", which is
      // reported at its second character.
      if (v < 0 || padding > 0) throw illegal(group + i);
      bits = (bits << 6) | static_cast<uint32_t>(v);
    }
    // Each group carries 24 bits, less one byte per padding sign. "TWE=" has the values 19, 22 and
    // 4, and 0 for the padding: the top byte is 77 ("M"), the next 97 ("a"), and the third is not
    // written.
    out += static_cast<char>(bits >> 16);
    if (padding < 2) out += static_cast<char>((bits >> 8) & 0xff);
    if (padding < 1) out += static_cast<char>(bits & 0xff);
  }
  return out;
}

}  // namespace ordavix::app
