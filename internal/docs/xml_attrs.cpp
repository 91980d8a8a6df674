#include "internal/docs/xml_attrs.h"

#include <algorithm>

#include "internal/docs/text_runs.h"
#include "internal/docs/xml_content.h"

namespace ordavix::docs {
namespace {

constexpr std::size_t npos = std::string_view::npos;

struct AttrValue {
  std::size_t open;   // index of the opening quote
  std::size_t close;  // index of the closing quote
};

// The next counting occurrence of name="..." at or after `from`.
std::optional<AttrValue> nextAttr(std::string_view tag, std::string_view name, std::size_t from) {
  if (name.empty()) return std::nullopt;
  while (true) {
    std::size_t at = tag.find(name, from);
    if (at == npos) return std::nullopt;
    std::size_t eq = at + name.size();
    if (eq >= tag.size() || tag[eq] != '=') {
      from = at + 1;
      continue;
    }
    char before = at > 0 ? tag[at - 1] : '\0';
    bool boundary = before == ' ' || before == '\t' || before == '\n' || before == '\r' || before == ':';
    std::size_t q = eq + 1;
    if (boundary && q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
      std::size_t close = tag.find(tag[q], q + 1);
      if (close != npos) return AttrValue{q, close};
    }
    from = eq + 1;
  }
}

// Passes every tag of the part (from "<" to the first ">") through fn and
// copies the bytes between tags unchanged.
template <typename Fn>
std::string mapTags(std::string_view part, Fn&& fn) {
  std::string out;
  out.reserve(part.size() + part.size() / 8);
  std::size_t copied = 0;
  while (true) {
    std::size_t lt = part.find('<', copied);
    if (lt == npos) break;
    std::size_t gt = part.find('>', lt);
    if (gt == npos) break;
    out.append(part.substr(copied, lt - copied));
    fn(out, part.substr(lt, gt + 1 - lt));
    copied = gt + 1;
  }
  out.append(part.substr(copied));
  return out;
}

bool startsWithAsciiCaseless(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The tag with the value of every counting occurrence of the attribute replaced.
std::string scrubAttrInTag(std::string_view tag, std::string_view name, std::string_view value) {
  auto first = nextAttr(tag, name, 0);
  if (!first) return std::string(tag);
  std::string out;
  out.reserve(tag.size() + value.size());
  std::size_t copied = 0;
  for (auto a = first; a; a = nextAttr(tag, name, a->close + 1)) {
    out.append(tag.substr(copied, a->open + 1 - copied));
    out.append(value);
    copied = a->close;
  }
  out.append(tag.substr(copied));
  return out;
}

}  // namespace

std::optional<std::string_view> findAttrValue(std::string_view tag, std::string_view name) {
  auto a = nextAttr(tag, name, 0);
  if (!a) return std::nullopt;
  return tag.substr(a->open + 1, a->close - a->open - 1);
}

std::string scrubAttrByLocalName(std::string_view part, std::string_view name, std::string_view value) {
  if (name.empty() || part.find(name) == npos) return std::string(part);
  return mapTags(part, [&](std::string& out, std::string_view tag) {
    if (tag.find(name) == npos)
      out.append(tag);
    else
      out.append(scrubAttrInTag(tag, name, value));
  });
}

std::string detail::scrubRelationshipTag(std::string_view tag) {
  auto mode = findAttrValue(tag, "TargetMode");
  if (!mode) return std::string(tag);
  // Blanks around the mode are read past, as a word processor does.
  std::string decodedMode = decodeXMLText(*mode);
  std::size_t first = decodedMode.find_first_not_of(" \t\r\n");
  std::size_t last = decodedMode.find_last_not_of(" \t\r\n");
  if (first == std::string::npos || last + 1 - first != 8 ||
      !startsWithAsciiCaseless(std::string_view(decodedMode).substr(first), "external")) {
    return std::string(tag);
  }
  auto target = findAttrValue(tag, "Target");
  if (!target) return std::string(tag);
  // Tested as a reader sees the value: references decoded ("&#109;ailto:" is
  // a mail link too) and leading white space dropped, as a URI value is read.
  std::string decoded = decodeXMLText(*target);
  decoded.erase(0, std::min(decoded.size(), decoded.find_first_not_of(" \t\r\n")));
  if (startsWithAsciiCaseless(decoded, "mailto:"))
    return scrubAttrInTag(tag, "Target", detail::kRedactedMailTarget);
  if (startsWithAsciiCaseless(decoded, "file:"))
    return scrubAttrInTag(tag, "Target", detail::kRedactedFileTarget);
  return std::string(tag);
}

std::string scrubRelationshipTargets(std::string_view part) {
  return mapTags(part, [](std::string& out, std::string_view tag) {
    bool closing = tag.size() >= 2 && tag[1] == '/';
    if (!closing && tagLocalName(tag, false) == "Relationship")
      out.append(detail::scrubRelationshipTag(tag));
    else
      out.append(tag);
  });
}

}  // namespace ordavix::docs
