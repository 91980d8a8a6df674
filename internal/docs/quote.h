// Quote: a text in double quotes with escapes, the form in which error
// messages name entry names and extensions ("\".bak\"", "\"word/a\\\"b.xml\"").
//
//   Quote("report.docx.bak")  // "\"report.docx.bak\""
//
// Backslash and double quote are escaped, control characters are written as
// \n, \t, \r or \xHH, and bytes that are not valid UTF-8 as \xHH, so a
// message stays one readable line whatever the name holds. Pure, thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace ordavix::docs {

std::string Quote(std::string_view s);

}  // namespace ordavix::docs
