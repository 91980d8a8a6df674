// PDF font decoding: turns the bytes of a shown string into UTF-8 with the
// encoding of the font that shows it.
//
//   auto font = FontDecoder::FromFont(fontDict, maps);   // a /Font dictionary; maps: a ToUnicodeLoader
//   std::string text;
//   font->Append(stringBytes, text);               // appends UTF-8
//
// A ToUnicode CMap wins (bfchar, bfrange with a string or an array; its
// codespace ranges split the codes of composite fonts); otherwise a simple
// font maps each byte through its base encoding (StandardEncoding,
// WinAnsiEncoding, MacRomanEncoding) changed by /Differences, glyph names
// being looked up in the glyph list (and the uniXXXX / uXXXX forms). Composite
// (Type0) fonts use two-byte codes unless the CMap says otherwise. A code
// that nothing maps contributes nothing: we never guess text.
//
// A decoder is immutable once built and may be shared between threads; the
// tables behind it are built once, on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ordavix::docs {

// A parsed ToUnicode CMap.
class ToUnicodeMap {
 public:
  // Parses the CMap text; unknown or malformed pieces are skipped. Parsing
  // stops once the map has more than maxEntries entries (a code, a range with
  // one destination, one destination of a range's list, a codespace range),
  // so that Entries() > maxEntries tells the caller the map was too large.
  static ToUnicodeMap Parse(const std::string& cmap, std::size_t maxEntries = SIZE_MAX);

  bool empty() const { return single_.empty() && ranges_.empty(); }
  std::size_t Entries() const { return entries_; }
  // The UTF-8 text for a code of `len` bytes, or nullptr when unmapped.
  bool Lookup(std::uint32_t code, int len, std::string& out) const;
  // Length in bytes of the code that starts `bytes`, from the codespace
  // ranges (0 when they say nothing about it).
  int CodeLength(std::string_view bytes) const;

 private:
  struct Range {
    std::uint32_t lo, hi;
    int len;
    std::u16string first;              // destination of lo; later codes add to its last unit
    std::vector<std::u16string> list;  // or one destination per code
  };
  struct Codespace {
    std::uint32_t lo, hi;
    int len;
  };
  std::unordered_map<std::uint64_t, std::u16string> single_;  // (len << 32 | code)
  std::vector<Range> ranges_;
  std::vector<Codespace> codespaces_;
  std::size_t entries_ = 0;
};

// The ToUnicode map of a stream (shared, as maps are built once per
// document), or nullptr when the stream cannot be decoded. May throw Error
// when a bound is passed.
using ToUnicodeLoader = std::function<std::shared_ptr<const ToUnicodeMap>(QPDFObjectHandle stream)>;

class FontDecoder {
 public:
  static std::shared_ptr<const FontDecoder> FromFont(QPDFObjectHandle font, const ToUnicodeLoader& maps);

  // Appends the UTF-8 text of the string's codes to out.
  void Append(std::string_view codes, std::string& out) const;

 private:
  bool composite_ = false;
  std::shared_ptr<const ToUnicodeMap> toUnicode_;                 // never null
  std::vector<char32_t> simple_ = std::vector<char32_t>(256, 0);  // 0: unmapped
};

// Exposed for tests.
namespace detail {

// The Unicode value of a glyph name ("adieresis" -> U+00E4, "uni00E4", "u1F600"),
// as UTF-8; empty when unknown.
std::string GlyphNameToUtf8(std::string_view name);

}  // namespace detail
}  // namespace ordavix::docs
