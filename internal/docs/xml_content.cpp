#include "internal/docs/xml_content.h"

#include "internal/base/unicode.h"

namespace ordavix::docs {
namespace {

// Parses the digits of a character reference: at most 32 bits, no sign, no
// other characters, at most U+10FFFF.
std::optional<char32_t> parseCharRef(std::string_view digits, bool hex) {
  if (digits.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  if (v > 0x10FFFF) return std::nullopt;
  return static_cast<char32_t>(v);
}

// One walk over a raw content by the decoding rules. emit(bytes, rawIndex) is
// called for every decoded piece with the raw index where it begins; plain is
// true for bytes copied as they stand (each at its own raw index) and false
// for the product of a reference or a CR (all at the index of its first byte).
template <typename Emit>
void walkDecoded(std::string_view raw, Emit&& emit) {
  const std::size_t n = raw.size();
  std::size_t plainFrom = 0;  // start of the pending run of plain bytes
  auto flushPlain = [&](std::size_t upto) {
    if (upto > plainFrom)
      emit(raw.substr(plainFrom, upto - plainFrom), static_cast<int64_t>(plainFrom), true);
  };
  std::size_t i = 0;
  while (i < n) {
    char c = raw[i];
    if (c == '\r') {
      flushPlain(i);
      emit(std::string_view("\n"), static_cast<int64_t>(i), false);
      i += (i + 1 < n && raw[i + 1] == '\n') ? 2 : 1;
      plainFrom = i;
      continue;
    }
    if (c != '&') {
      ++i;
      continue;
    }
    std::size_t semi = raw.find(';', i + 1);
    if (semi == std::string_view::npos) {  // a lone "&": copied as a plain byte
      ++i;
      continue;
    }
    auto decoded = decodeEntityBody(raw.substr(i + 1, semi - i - 1));
    if (!decoded) {  // copied unchanged, each byte at its own index
      i = semi + 1;
      continue;
    }
    flushPlain(i);
    emit(std::string_view(*decoded), static_cast<int64_t>(i), false);
    i = semi + 1;
    plainFrom = i;
  }
  flushPlain(n);
}

}  // namespace

bool needsXMLDecoding(std::string_view raw) { return raw.find_first_of("&\r") != std::string_view::npos; }

std::optional<std::string> decodeEntityBody(std::string_view body) {
  if (body == "gt") return std::string(">");
  if (body == "lt") return std::string("<");
  if (body == "amp") return std::string("&");
  if (body == "apos") return std::string("'");
  if (body == "quot") return std::string("\"");
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  bool hex = body[1] == 'x' || body[1] == 'X';
  auto cp = parseCharRef(body.substr(hex ? 2 : 1), hex);
  if (!cp) return std::nullopt;
  std::string out;
  unicode::AppendUtf8(out, *cp);  // surrogates become U+FFFD
  return out;
}

std::string decodeXMLText(std::string_view raw) {
  if (!needsXMLDecoding(raw)) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  walkDecoded(raw, [&](std::string_view piece, int64_t, bool) { out.append(piece); });
  return out;
}

int64_t decodedXMLTextLength(std::string_view raw) {
  if (!needsXMLDecoding(raw)) return static_cast<int64_t>(raw.size());
  int64_t len = 0;
  walkDecoded(raw, [&](std::string_view piece, int64_t, bool) { len += static_cast<int64_t>(piece.size()); });
  return len;
}

std::vector<int64_t> decodedToRawOffsets(std::string_view raw) {
  std::vector<int64_t> table;
  table.reserve(raw.size() + 1);
  walkDecoded(raw, [&](std::string_view piece, int64_t at, bool plain) {
    for (std::size_t k = 0; k < piece.size(); ++k) table.push_back(plain ? at + static_cast<int64_t>(k) : at);
  });
  table.push_back(static_cast<int64_t>(raw.size()));
  return table;
}

}  // namespace ordavix::docs
