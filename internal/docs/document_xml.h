// The logical text of a WordprocessingML part: the reference text on which
// every entity offset of a DOCX rests. The rewriter's raw-byte scanner must
// arrive at exactly this text, byte for byte.
//
//   std::string text = parseDocumentXML(R"(<w:p><w:r><w:t>Hello</w:t></w:r></w:p>)");
//   // "Hello\n"
//
// Rules, by local name (the prefix before the first ":" is ignored, so w:t,
// m:t and a:t all count as "t"):
//   - character data (CDATA included) is kept only between the start and end
//     tags of a "t" element;
//   - every end of "p" appends LF, of "br" LF, of "tab" TAB (tab-stop
//     definitions included); a self-closing element counts as start + end;
//   - nothing else gives text (delText, instrText, sym, cr, attributes,
//     comments, processing instructions).
// The reader is strict XML 1.0 over expat: UTF-8 only (a declaration of any
// other encoding or version is refused), the five predefined entities and
// character references only (entity declarations and unknown entities are
// refused), literal CR LF / CR become LF while &#13; stays CR, mismatched
// tags, invalid characters and truncated input are errors. An input without
// any element (empty, or white space only) gives the empty text.
//
// Errors are thrown as Error "docx xml: <cause>"; a failure of the byte
// source is wrapped the same way. A text longer than kMaxEntryUncompressed
// bytes stops with "docx xml: text exceeds 104857600 byte per-entry limit".
// Pure function of its input; safe to call from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ordavix::docs {

// Fills buf with up to `size` bytes and returns how many; 0 at the end. May throw Error.
using ByteReader = std::function<std::size_t(char* buf, std::size_t size)>;

// How the reader fed expat: the bytes that expat was handed again because a
// token was still unfinished at the end of a buffer. Stays below twice the
// part's size however long its tags, attributes or texts are (a linear-time
// parse).
struct XmlFeedStats {
  std::uint64_t Rescanned = 0;
};

// The logical text of one XML part read from `in` (streamed, never held
// whole: buffers grow only while one token is longer than they are).
std::string parseDocumentXML(const ByteReader& in, XmlFeedStats* stats = nullptr);
// The same over bytes in memory.
std::string parseDocumentXML(std::string_view part);

}  // namespace ordavix::docs
