/*
 * Re-encodes UTF-8 one character at a time: ASCII bytes are copied directly, anything else is
 * decoded and looked up, and a lookup result of 0 is written as a full stop.
 */
#include "internal/docs/windows1252.h"

#include "internal/base/unicode.h"

namespace ordavix::docs {

namespace {

// The characters of 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The code-page byte of cp, or 0 when the code page lacks it.
unsigned char windows1252Byte(char32_t cp) {
  // Byte and code point are equal in this range: U+00E9 gives 0xE9.
  if (cp >= 0xA0 && cp <= 0xFF) return static_cast<unsigned char>(cp);
  for (unsigned i = 0; i < 32; ++i) {
    // The index is the offset from 0x80: U+201A sits at index 2 and gives 0x82.
    if (kHighControls[i] != 0 && kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

}  // namespace

std::string toWindows1252(std::string_view utf8, std::size_t* replaced) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    unicode::Decoded d = unicode::DecodeAt(utf8, i);
    // 0 can mean failure here because a NUL byte is ASCII and was already copied above.
    unsigned char mapped = d.valid ? windows1252Byte(d.cp) : 0;
    if (mapped) {
      out.push_back(static_cast<char>(mapped));
    } else {
      out.push_back('.');
      if (replaced) ++*replaced;
    }
    i += d.len;
  }
  return out;
}

}  // namespace ordavix::docs
