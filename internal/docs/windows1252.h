// UTF-8 to the Windows-1252 code page, as the PDF core fonts'
// WinAnsiEncoding expects:
//
//   std::size_t replaced = 0;
//   std::string bytes = toWindows1252("Caf\xC3\xA9 \xE2\x82\xAC 5", &replaced);   // "Caf\xE9 \x80 5"
//
// Characters below U+0080 stay as they are, the code page's characters take
// their byte, every other character (and every invalid byte) becomes ".".
// Pure, safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ordavix::docs {

// `replaced` (when given) is raised by the number of full stops so written.
std::string toWindows1252(std::string_view utf8, std::size_t* replaced = nullptr);

}  // namespace ordavix::docs
