// XML character data as raw bytes: decoding, and the table that maps decoded
// byte offsets back to raw ones (escaping is in xml_escape.h).
//
// The DOCX rewriter edits parts without parsing and re-serialising them, so it
// decodes only the content of the elements it touches and writes its edits back
// at the raw positions that produced the decoded bytes:
//
//   std::string text = decodeXMLText("A &amp; B");          // "A & B"
//   std::vector<int64_t> raw = decodedToRawOffsets("A &amp; B");
//   // raw[2] == 2 (the "&" of "&amp;"), raw[3] == 7, raw.back() == 9
//
// All offsets are byte offsets. Decoding never fails: a reference that cannot
// be decoded is kept as it stands. Pure functions, safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::docs {

// The decoded bytes of a raw element content: the five predefined entities and
// character references replaced, CR LF and a lone CR turned into LF (a CR
// written as a reference stays CR). Undecodable "&...;" sequences and a lone
// "&" are copied unchanged.
std::string decodeXMLText(std::string_view raw);

// Whether decodeXMLText(raw) may differ from raw: it holds "&" or CR.
bool needsXMLDecoding(std::string_view raw);
// The byte length decodeXMLText(raw) would have, without building it.
int64_t decodedXMLTextLength(std::string_view raw);

// Decodes the bytes between "&" and ";": a predefined entity name or a
// character reference ("#233", "#xE9"); a surrogate gives U+FFFD. Nothing
// when the body is not decodable.
std::optional<std::string> decodeEntityBody(std::string_view body);

// Offset table of a raw content: decoded length + 1 entries; entry j is the raw
// index at which the raw sequence producing decoded byte j begins, the last
// entry is raw.size().
std::vector<int64_t> decodedToRawOffsets(std::string_view raw);

}  // namespace ordavix::docs
