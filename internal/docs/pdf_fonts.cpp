/*
 * Builds decoders for PDF fonts and uses them to turn the codes of a shown string into UTF-8.
 * Parse() reads a ToUnicode map into single codes, ranges and codespaces; FromFont() joins such a
 * map with a table of 256 characters made from the base encoding and /Differences, unless the font
 * is composite. Append() then cuts a string into codes and asks the map first and the table
 * second. The glyph and encoding tables come from embedded data and are shared between fonts.
 */
#include "internal/docs/pdf_fonts.h"

#include <algorithm>
#include <map>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "docs_data_embedded.h"
#include "internal/base/error.h"
#include "internal/base/unicode.h"

namespace ordavix::docs {

namespace {

struct Tables {
  std::unordered_map<std::string, char32_t> glyphs;
  std::map<std::string, std::vector<char32_t>> encodings;  // "std", "win", "mac"
};

// This file also builds as C++17 (the fuzz build: qpdf's headers and clang).
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Parses hex digits; false when s is empty, too long or not hex.
bool parseHex(std::string_view s, std::uint32_t& v) {
  // Eight digits fill the 32 bits of v; more would shift the first ones out. After a false return
  // v may hold part of a value.
  if (s.empty() || s.size() > 8) return false;
  v = 0;
  for (char c : s) {
    int h = hexValue(c);
    if (h < 0) return false;
    v = v << 4 | static_cast<std::uint32_t>(h);
  }
  return true;
}

// The pieces are views into the line, so a caller that keeps one must copy it.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

template <typename F>
void eachLine(std::string_view data, F f) {
  while (!data.empty()) {
    auto nl = data.find('\n');
    f(fields(data.substr(0, nl)));
    // A last line without a newline has reached f by now; a final newline gives no empty line
    // after it.
    if (nl == std::string_view::npos) break;
    data.remove_prefix(nl + 1);
  }
}

const Tables& tables() {
  // A local static is initialised once, and C++ makes other threads wait until that is done.
  static const Tables t = [] {
    Tables t;
    eachLine(docs_data_file("data/pdf_glyphs.txt"), [&](const auto& f) {
      std::uint32_t cp;
      // Lines of another shape are skipped. emplace keeps the first entry of a repeated glyph
      // name, whereas in the encodings below the last line for a code wins.
      if (f.size() == 2 && parseHex(f[1], cp)) t.glyphs.emplace(std::string(f[0]), cp);
    });
    // All three tables exist before the data is read: lines for another encoding are then dropped
    // by the find below, and baseEncoding() can rely on at().
    for (const char* enc : {"std", "win", "mac"}) t.encodings[enc].assign(256, 0);
    eachLine(docs_data_file("data/pdf_encodings.txt"), [&](const auto& f) {
      std::uint32_t code, cp;
      if (f.size() == 3 && parseHex(f[1], code) && code < 256 && parseHex(f[2], cp)) {
        auto it = t.encodings.find(std::string(f[0]));
        if (it != t.encodings.end()) it->second[code] = cp;
      }
    });
    return t;
  }();
  return t;
}

void appendUtf16(std::string& out, std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    // A high and a low surrogate join into one character: D83D DE00 gives U+1F600. The index is
    // tested before the second unit is read.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    unicode::AppendUtf8(out, u);
  }
}

std::u16string utf16FromBytes(std::string_view b) {
  std::u16string out;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    out +=
        static_cast<char16_t>(static_cast<unsigned char>(b[i]) << 8 | static_cast<unsigned char>(b[i + 1]));
  }
  // A one-byte destination such as <41> is taken as U+0041; the odd last byte of a longer string
  // is dropped.
  if (b.size() == 1) out += static_cast<char16_t>(static_cast<unsigned char>(b[0]));
  return out;
}

std::uint32_t codeValue(std::string_view b) {
  std::uint32_t v = 0;
  for (unsigned char c : b) v = v << 8 | c;
  return v;
}

// The length is part of the key because <41> and <0041> have the same value but are different
// codes.
std::uint64_t singleKey(std::uint32_t code, int len) { return std::uint64_t(len) << 32 | code; }

// Appends the characters of "uniXXXX[XXXX...]" or "uXXXX[XX]"; false otherwise.
bool appendUniName(std::string_view name, std::string& out) {
  std::uint32_t cp;
  if (startsWith(name, "uni") && name.size() >= 7 && (name.size() - 3) % 4 == 0) {
    // Collected apart so that out stays unchanged when a later group is not hex: uni00410042 gives
    // "AB", uni0041zzzz gives nothing.
    std::string tmp;
    for (std::size_t i = 3; i < name.size(); i += 4) {
      if (!parseHex(name.substr(i, 4), cp)) return false;
      unicode::AppendUtf8(tmp, cp);
    }
    out += tmp;
    return true;
  }
  // Four to six hex digits may follow the "u". Values past U+10FFFF are refused, so uFFFFFF is not
  // a character.
  if (startsWith(name, "u") && name.size() >= 5 && name.size() <= 7 && parseHex(name.substr(1), cp) &&
      cp <= 0x10FFFF) {
    unicode::AppendUtf8(out, cp);
    return true;
  }
  return false;
}

std::string nameOf(QPDFObjectHandle h) {
  std::string n = h.getName();
  return startsWith(n, "/") ? n.substr(1) : n;
}

// Returns a copy, since FromFont() changes single slots of it. One of the three known names wins
// even for a symbolic font. Any other name counts as none: standard encoding for an ordinary font,
// all unmapped for a symbolic one.
std::vector<char32_t> baseEncoding(const std::string& name, bool symbolicFont) {
  const auto& enc = tables().encodings;
  if (name == "WinAnsiEncoding") return enc.at("win");
  if (name == "MacRomanEncoding") return enc.at("mac");
  if (name == "StandardEncoding" || !symbolicFont) return enc.at("std");
  return std::vector<char32_t>(256, 0);
}

}  // namespace

std::string detail::GlyphNameToUtf8(std::string_view name) {
  std::string out;
  auto dot = name.find('.');
  // A suffix is cut, so "a.sc" is looked up as "a". A dot in first place stays, as nothing would
  // be left of the name.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  // Ligature names join their parts with "_" ("f_f_i").
  std::size_t start = 0;
  // The test is <= so that an empty part is looked at too: "f_" has one after its "_", which
  // matches nothing and fails the name.
  while (start <= name.size()) {
    auto end = std::min(name.find('_', start), name.size());
    std::string_view part = name.substr(start, end - start);
    const auto& g = tables().glyphs;
    if (auto it = g.find(std::string(part)); it != g.end()) {
      unicode::AppendUtf8(out, it->second);
    } else if (!appendUniName(part, out)) {
      // One unknown part makes the whole name unknown, rather than giving half a ligature.
      return {};
    }
    start = end + 1;
  }
  return out;
}

ToUnicodeMap ToUnicodeMap::Parse(const std::string& cmap, std::size_t maxEntries) {
  ToUnicodeMap m;
  auto input = std::make_shared<BufferInputSource>("ToUnicode", cmap);
  QPDFTokenizer tok;
  tok.allowEOF();
  enum class Mode { none, codespace, bfchar, bfrange } mode = Mode::none;
  std::vector<QPDFTokenizer::Token> args;
  bool inArray = false;
  std::vector<std::u16string> array;
  // One pass per token. Reaching either bound ends the parsing but keeps what was stored so far.
  for (int guard = 0; guard < 10'000'000 && m.entries_ <= maxEntries; ++guard) {
    auto t = tok.readToken(input, "ToUnicode", true);
    auto type = t.getType();
    if (type == QPDFTokenizer::tt_eof || type == QPDFTokenizer::tt_bad) break;
    if (type == QPDFTokenizer::tt_word) {
      const std::string& w = t.getValue();
      if (w == "begincodespacerange")
        mode = Mode::codespace;
      else if (w == "beginbfchar")
        mode = Mode::bfchar;
      else if (w == "beginbfrange")
        mode = Mode::bfrange;
      else if (startsWith(w, "end"))
        mode = Mode::none;
      // An entry cut short by a word such as endbfchar must not lend its first strings to the next
      // section.
      args.clear();
      continue;
    }
    if (mode == Mode::none) continue;
    if (mode == Mode::bfrange && type == QPDFTokenizer::tt_array_open) {
      // The two codes of the range wait in args while its destinations collect in array.
      inArray = true;
      array.clear();
      continue;
    }
    if (inArray) {
      if (type == QPDFTokenizer::tt_string) array.push_back(utf16FromBytes(t.getValue()));
      if (type != QPDFTokenizer::tt_array_close) continue;
      inArray = false;
    } else if (type != QPDFTokenizer::tt_string) {
      args.clear();  // something we do not understand: resynchronise
      continue;
    } else {
      args.push_back(t);
    }
    // An entry is complete at two strings, or for a bfrange at three, where a finished list stands
    // in for the third: <01> <03> [<0041> <0042> <0043>] leaves two in args and counts as three.
    const std::size_t need = mode == Mode::bfrange ? 3 : 2;
    bool arrayDest = type == QPDFTokenizer::tt_array_close;
    if (args.size() + (arrayDest ? 1 : 0) < need) continue;
    const std::string& lo = args[0].getValue();
    int len = static_cast<int>(lo.size());
    // codeValue() has room for four bytes, and an empty code could never be matched.
    if (len < 1 || len > 4) {
      args.clear();
      continue;
    }
    // A list counts by its destinations, an empty one as 1, so the total follows the memory used.
    // The entry that passes the bound is counted but not stored, which is how the caller can tell.
    m.entries_ += arrayDest ? std::max<std::size_t>(array.size(), 1) : 1;
    if (m.entries_ > maxEntries) break;
    if (mode == Mode::codespace) {
      m.codespaces_.push_back({codeValue(lo), codeValue(args[1].getValue()), len});
    } else if (mode == Mode::bfchar) {
      m.single_[singleKey(codeValue(lo), len)] = utf16FromBytes(args[1].getValue());
    } else {
      std::uint32_t a = codeValue(lo), b = codeValue(args[1].getValue());
      // A range that ends before it starts is dropped, though it has been counted.
      if (a <= b) {
        Range r{a, b, len, {}, {}};
        if (arrayDest)
          r.list = array;
        else
          r.first = utf16FromBytes(args[2].getValue());
        m.ranges_.push_back(std::move(r));
      }
    }
    args.clear();
  }
  // Sorted by code length and first code for a binary search; a later
  // definition of the same first code replaces an earlier one.
  std::stable_sort(m.ranges_.begin(), m.ranges_.end(), [](const Range& a, const Range& b) {
    return a.len != b.len ? a.len < b.len : a.lo < b.lo;
  });
  std::vector<Range> unique;
  for (auto& r : m.ranges_) {
    // Equal first codes stand side by side in the order they were read, because the sort is
    // stable; with another sort an older definition could win.
    if (!unique.empty() && unique.back().len == r.len && unique.back().lo == r.lo)
      unique.back() = std::move(r);
    else
      unique.push_back(std::move(r));
  }
  m.ranges_ = std::move(unique);
  return m;
}

// True means the code is mapped, even to empty text, and Append() then asks no other table. On
// false, out is unchanged. Single codes go before ranges.
bool ToUnicodeMap::Lookup(std::uint32_t code, int len, std::string& out) const {
  if (auto it = single_.find(singleKey(code, len)); it != single_.end()) {
    appendUtf16(out, it->second);
    return true;
  }
  // The last range that starts at or before the code.
  auto after = std::upper_bound(ranges_.begin(), ranges_.end(), std::pair{len, code},
                                [](const auto& key, const Range& r) {
                                  return key.first != r.len ? key.first < r.len : key.second < r.lo;
                                });
  // With ranges starting at 10 and 20, code 15 makes upper_bound point at 20, and the range at 10
  // is the one tried. If nothing precedes the result, no range starts early enough.
  if (after != ranges_.begin()) {
    const Range& r = *std::prev(after);
    if (r.len != len || code > r.hi) return false;
    std::uint32_t off = code - r.lo;
    // An empty destination takes this branch as well and fails on the empty list, so that
    // dst.back() below never meets an empty string.
    if (!r.list.empty() || r.first.empty()) {
      if (off >= r.list.size()) return false;
      appendUtf16(out, r.list[off]);
      return true;
    }
    std::u16string dst = r.first;
    // The offset has to be added to the whole character, not to its low half: destination D83D
    // DE00 with offset 1 gives U+1F601. Units before the pair are kept as they are.
    if (dst.size() >= 2 && dst[dst.size() - 2] >= 0xD800 && dst[dst.size() - 2] <= 0xDBFF) {
      char32_t cp = 0x10000 + ((dst[dst.size() - 2] - 0xD800) << 10) + (dst.back() - 0xDC00) + off;
      dst.resize(dst.size() - 2);
      appendUtf16(out, dst);
      unicode::AppendUtf8(out, cp);
    } else {
      // For <10> <20> <0041>, code 12 has offset 2 and gives U+0043. Only the last unit moves;
      // those before it are the same for the whole range.
      char32_t last = dst.back() + off;
      dst.pop_back();
      appendUtf16(out, dst);
      unicode::AppendUtf8(out, last);
    }
    return true;
  }
  return false;
}

int ToUnicodeMap::CodeLength(std::string_view bytes) const {
  for (const auto& cs : codespaces_) {
    // A code longer than the rest of the string cannot match. Codespaces are tried in the order of
    // the CMap and the first that fits decides.
    if (static_cast<std::size_t>(cs.len) > bytes.size()) continue;
    std::uint32_t v = codeValue(bytes.substr(0, static_cast<std::size_t>(cs.len)));
    if (v >= cs.lo && v <= cs.hi) return cs.len;
  }
  return 0;
}

std::shared_ptr<const FontDecoder> FontDecoder::FromFont(QPDFObjectHandle font, const ToUnicodeLoader& maps) {
  // One empty map serves the fonts that have none, so Append() needs no null check.
  static const auto kNoMap = std::make_shared<const ToUnicodeMap>();
  auto d = std::make_shared<FontDecoder>();
  d->toUnicode_ = kNoMap;
  // This decoder has the empty map and 256 unmapped codes, so it adds no text.
  if (!font.isDictionary()) return d;
  std::string subtype = font.getKey("/Subtype").isName() ? nameOf(font.getKey("/Subtype")) : "";
  d->composite_ = subtype == "Type0";
  if (auto tu = font.getKey("/ToUnicode"); tu.isStream()) {
    // an undecodable map: the font's encoding is all we have
    if (auto map = maps(tu)) d->toUnicode_ = std::move(map);
  }
  // simple_ stays unmapped here: a composite font gets its text from the ToUnicode map alone.
  if (d->composite_) return d;

  std::string base = font.getKey("/BaseFont").isName() ? nameOf(font.getKey("/BaseFont")) : "";
  bool symbolic = base.find("Symbol") != std::string::npos || base.find("Dingbats") != std::string::npos ||
                  subtype == "Type3";
  auto enc = font.getKey("/Encoding");
  std::string baseName;
  if (enc.isName())
    baseName = nameOf(enc);
  else if (enc.isDictionary() && enc.getKey("/BaseEncoding").isName())
    baseName = nameOf(enc.getKey("/BaseEncoding"));
  d->simple_ = baseEncoding(baseName, symbolic);
  if (enc.isDictionary() && enc.getKey("/Differences").isArray()) {
    int code = 0;
    for (auto& item : enc.getKey("/Differences").getArrayAsVector()) {
      if (item.isInteger()) {
        // A number sets the code for the names after it: [65 /A /B] maps 65 to A and 66 to B.
        code = item.getIntValueAsInt();
      } else if (item.isName()) {
        // A name outside the table is passed over but still advances the code, so the names after
        // it keep their places.
        if (code >= 0 && code < 256) {
          std::string utf8 = detail::GlyphNameToUtf8(nameOf(item));
          // An unknown name gives an empty string and so a 0, which unmaps the code even where the
          // base encoding had a character.
          auto dec = utf8.empty() ? unicode::Decoded{0, 0, false} : unicode::DecodeAt(utf8, 0);
          // Ligatures (several characters) are left to ToUnicode; one character maps here.
          d->simple_[static_cast<std::size_t>(code)] = dec.len == utf8.size() ? dec.cp : 0;
        }
        ++code;
      }
    }
  }
  return d;
}

void FontDecoder::Append(std::string_view codes, std::string& out) const {
  std::size_t i = 0;
  while (i < codes.size()) {
    int len = composite_ ? 2 : 1;
    // empty() does not look at codespaces, so a map that holds nothing else leaves the codes at
    // two bytes.
    if (composite_ && !toUnicode_->empty()) {
      if (int l = toUnicode_->CodeLength(codes.substr(i))) len = l;
    }
    // A string that ends inside a code gives a shorter last code instead of a read past its end.
    // The length stays at least 1, so the loop moves on.
    len = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(len), codes.size() - i));
    std::uint32_t code = codeValue(codes.substr(i, static_cast<std::size_t>(len)));
    i += static_cast<std::size_t>(len);
    if (toUnicode_->Lookup(code, len, out)) continue;
    // A simple font takes one byte per code, which keeps the index below 256.
    if (!composite_ && simple_[code] != 0) unicode::AppendUtf8(out, simple_[code]);
  }
}

}  // namespace ordavix::docs
