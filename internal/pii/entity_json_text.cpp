// The entities' JSON text written straight into a string. A partial result
// carries thousands of entities: building nlohmann's value tree only to
// serialise it at once costs several times the writing itself. The bytes are
// exactly those of EntitiesToJson(...).dump(-1, ' ', false, replace).
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "internal/base/unicode.h"
#include "internal/pii/entity.h"

namespace ordavix::pii {

namespace {

// What a byte needs inside a JSON string: nothing, an escape, or (from 0x80)
// a check that it starts a well-formed UTF-8 sequence.
enum ByteClass : unsigned char { kPlain, kEscaped, kNonAscii };

constexpr std::array<ByteClass, 256> kByteClass = [] {
  std::array<ByteClass, 256> classes{};
  for (int b = 0; b < 0x20; ++b) classes[b] = kEscaped;
  classes['"'] = kEscaped;
  classes['\\'] = kEscaped;
  for (int b = 0x80; b < 0x100; ++b) classes[b] = kNonAscii;
  return classes;
}();

// The serializer's escape of a control character, quote or backslash:
// the short forms where JSON has one, else \u00xx in lower-case hex.
void appendEscape(std::string& out, unsigned char b) {
  switch (b) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
      out.append(escape, sizeof escape);
    }
  }
}

// Whether none of the 8 bytes at p needs a look: all ASCII, none below
// 0x20, no quote, no backslash. Checks a word at a time (the zero-byte test
// of x - 0x01.. & ~x & 0x80.. finds a byte below the subtrahend exactly).
bool plainWord(const char* p) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  const uint64_t control = (v - 0x20 * kOnes) & ~v;
  const uint64_t quote = ((v ^ ('"' * kOnes)) - kOnes) & ~(v ^ ('"' * kOnes));
  const uint64_t backslash = ((v ^ ('\\' * kOnes)) - kOnes) & ~(v ^ ('\\' * kOnes));
  return ((v | control | quote | backslash) & kHigh) == 0;
}

// The length of the well-formed UTF-8 sequence that starts with the byte
// s[i] (from 0x80), 0 when there is none. The two-byte letters of the
// accented Latin alphabets are checked here, the rest by the decoder.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead >= 0xC2 && lead <= 0xDF && i + 1 < s.size() &&
      (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
    return 2;
  }
  const unicode::Decoded d = unicode::DecodeAt(s, i);
  return d.valid ? d.len : 0;
}

// Appends s escaped for a JSON string, without its quotes (the caller's
// fixed text holds them); runs that need no escape go in with one append.
// Text that is not well-formed UTF-8 goes through nlohmann itself, so that
// its replacement characters are exactly its own.
void appendStringBody(std::string& out, std::string_view s) {
  const std::size_t start = out.size();
  const std::size_t n = s.size();
  std::size_t pending = 0;  // the first byte not yet appended
  std::size_t i = 0;
  for (;;) {
    while (i + 8 <= n && plainWord(s.data() + i)) i += 8;
    while (i < n && kByteClass[static_cast<unsigned char>(s[i])] == kPlain) ++i;
    if (i == n) break;
    const auto b = static_cast<unsigned char>(s[i]);
    if (kByteClass[b] == kEscaped) {
      out.append(s.data() + pending, i - pending);
      appendEscape(out, b);
      pending = ++i;
      continue;
    }
    const std::size_t len = sequenceLength(s, i);
    if (len == 0) {
      out.resize(start);
      const std::string quoted = nlohmann::ordered_json(std::string(s))
                                     .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      out.append(quoted, 1, quoted.size() - 2);
      return;
    }
    i += len;
  }
  out.append(s.data() + pending, n - pending);
}

void appendInteger(std::string& out, int64_t x) {
  char buf[24];
  const char* end = std::to_chars(buf, buf + sizeof buf, x).ptr;
  out.append(buf, static_cast<std::size_t>(end - buf));
}

// nlohmann's own shortest round-trip form ("0.95", "1e-07", "1.0"); a value
// that is not finite becomes null, as the serializer writes it.
void appendDouble(std::string& out, double x) {
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  std::array<char, 64> buf;
  const char* end = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), x);
  out.append(buf.data(), static_cast<std::size_t>(end - buf.data()));
}

// The fixed bytes of one entity and its number fields, a little above their
// longest usual length: enough to reserve the whole text at once.
constexpr std::size_t kEntityOverhead = 128;

}  // namespace

void AppendEntitiesJson(std::string& out, const std::vector<Entity>& entities) {
  std::size_t estimate = 2;
  for (const auto& e : entities) {
    estimate += kEntityOverhead + e.Label.size() + e.Text.size() + e.Original.size() + e.Source.size();
  }
  out.reserve(out.size() + estimate);
  out += '[';
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const Entity& e = entities[i];
    out += i == 0 ? "{\"label\":\"" : ",{\"label\":\"";
    appendStringBody(out, e.Label);
    out += "\",\"text\":\"";
    appendStringBody(out, e.Text);
    out += "\",\"start\":";
    appendInteger(out, e.Start);
    out += ",\"end\":";
    appendInteger(out, e.End);
    out += ",\"score\":";
    appendDouble(out, e.Score);
    if (!e.Original.empty()) {
      out += ",\"original\":\"";
      appendStringBody(out, e.Original);
      out += '"';
    }
    if (!e.Source.empty()) {
      out += ",\"source\":\"";
      appendStringBody(out, e.Source);
      out += '"';
    }
    out += '}';
  }
  out += ']';
}

}  // namespace ordavix::pii
