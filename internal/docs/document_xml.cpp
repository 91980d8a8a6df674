#include "internal/docs/document_xml.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "internal/base/error.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/quote.h"

namespace ordavix::docs {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string_view localName(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

struct State {
  XML_Parser parser = nullptr;
  std::string out;
  bool inText = false;
  bool sawElement = false;
  std::optional<std::string> failure;  // our own reason to stop

  void stop(std::string why) {
    if (!failure) failure = std::move(why);
    XML_StopParser(parser, XML_FALSE);
  }
  void append(std::string_view s) {
    if (out.size() + s.size() > kMaxEntryUncompressed) {
      stop("text exceeds " + std::to_string(kMaxEntryUncompressed) + " byte per-entry limit");
      return;
    }
    out.append(s);
  }
};

State& state(void* data) { return *static_cast<State*>(data); }

void onStart(void* data, const XML_Char* name, const XML_Char**) {
  auto& s = state(data);
  s.sawElement = true;
  if (localName(name) == "t") s.inText = true;
}

void onEnd(void* data, const XML_Char* name) {
  auto& s = state(data);
  auto local = localName(name);
  if (local == "t") {
    s.inText = false;
  } else if (local == "p" || local == "br") {
    s.append("\n");
  } else if (local == "tab") {
    s.append("\t");
  }
}

void onText(void* data, const XML_Char* text, int len) {
  auto& s = state(data);
  if (s.inText) s.append(std::string_view(text, static_cast<std::size_t>(len)));
}

void onXmlDecl(void* data, const XML_Char* version, const XML_Char* encoding, int) {
  auto& s = state(data);
  if (version != nullptr && std::string_view(version) != "1.0") {
    s.stop("unsupported XML version " + Quote(version));
  } else if (encoding != nullptr && !equalsAsciiNoCase(encoding, "utf-8")) {
    s.stop("unsupported encoding " + Quote(encoding) + " (only UTF-8 is read)");
  }
}

void onEntityDecl(void* data, const XML_Char* name, int, const XML_Char*, int, const XML_Char*,
                  const XML_Char*, const XML_Char*, const XML_Char*) {
  state(data).stop("entity declaration " + Quote(name) + " not allowed");
}

void onSkippedEntity(void* data, const XML_Char* name, int) {
  state(data).stop("unknown entity " + Quote(name));
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

std::string parseDocumentXML(const ByteReader& in, XmlFeedStats* stats) {
  // Forcing UTF-8 makes expat read the bytes as UTF-8 whatever the part
  // declares; the declaration handler then refuses any other declaration.
  std::unique_ptr<XML_ParserStruct, ParserDeleter> owner(XML_ParserCreate("UTF-8"));
  if (!owner) throw Error("docx xml: out of memory");
  XML_Parser p = owner.get();
  State s;
  s.parser = p;
  XML_SetUserData(p, &s);
  XML_SetElementHandler(p, onStart, onEnd);
  XML_SetCharacterDataHandler(p, onText);
  XML_SetXmlDeclHandler(p, onXmlDecl);
  XML_SetEntityDeclHandler(p, onEntityDecl);
  XML_SetSkippedEntityHandler(p, onSkippedEntity);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);

  std::string lead;  // the first two bytes, to recognise a UTF-16 byte-order mark
  std::uint64_t fed = 0;
  std::size_t want = kChunk;
  for (bool last = false; !last;) {
    auto* buf = static_cast<char*>(XML_GetBuffer(p, static_cast<int>(want)));
    if (buf == nullptr) throw Error("docx xml: out of memory");
    std::size_t n = 0;
    try {
      // Filled whole, so that a large buffer asked for below is a large one.
      while (n < want) {
        std::size_t got = in(buf + n, want - n);
        if (got == 0) break;
        n += got;
      }
    } catch (const Error& e) {
      throw Error::Wrap("docx xml", e);
    }
    last = n == 0;
    if (lead.size() < 2) {
      lead.append(buf, std::min(n, 2 - lead.size()));
      // expat recognises UTF-16 by its mark or its zero bytes even when told
      // UTF-8; a UTF-8 part never starts with either.
      if (lead == "\xFE\xFF" || lead == "\xFF\xFE" || lead.find('\0') != std::string::npos) {
        throw Error("docx xml: unsupported encoding \"UTF-16\" (only UTF-8 is read)");
      }
    }
    if (XML_ParseBuffer(p, static_cast<int>(n), last) != XML_STATUS_OK) {
      if (s.failure) throw Error("docx xml: " + *s.failure);
      XML_Error code = XML_GetErrorCode(p);
      if (code == XML_ERROR_NO_ELEMENTS && !s.sawElement) return {};  // nothing but white space
      throw Error("docx xml: line " + std::to_string(XML_GetCurrentLineNumber(p)) + ", column " +
                  std::to_string(XML_GetCurrentColumnNumber(p) + 1) + ": " + XML_ErrorString(code));
    }
    fed += n;
    // expat scans an unfinished token (a long tag or attribute) again from
    // its start with every buffer. A next buffer at least as large as that
    // token makes the rescans add up to less than twice the part, whatever
    // the token sizes, instead of growing with their square.
    XML_Index at = XML_GetCurrentByteIndex(p);
    std::uint64_t pending =
        at >= 0 && fed >= static_cast<std::uint64_t>(at) ? fed - static_cast<std::uint64_t>(at) : 0;
    if (stats != nullptr) stats->Rescanned += pending;
    want = static_cast<std::size_t>(std::max<std::uint64_t>(kChunk, pending));
  }
  return std::move(s.out);
}

std::string parseDocumentXML(std::string_view part) {
  std::size_t at = 0;
  return parseDocumentXML([&](char* buf, std::size_t size) {
    std::size_t n = std::min(size, part.size() - at);
    part.copy(buf, n, at);
    at += n;
    return n;
  });
}

}  // namespace ordavix::docs
