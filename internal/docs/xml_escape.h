// Text made fit for an XML text node, for every writer of XML parts (the
// minimal DOCX writer, the rewriter's replacements, the underliner):
//
//   std::string s = escapeXMLText("M\xC3\xBCller & <Co>");   // "Müller &amp; &lt;Co&gt;"
//
// "&", "<" and ">" become entities; quotes and apostrophes stay. Invalid
// UTF-8 becomes U+FFFD and the characters XML 1.0 forbids (controls other
// than TAB, LF and CR; U+FFFE, U+FFFF) are dropped, so that no text, typed or
// pasted, can make a part unreadable. Pure, safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ordavix::docs {

// Counts of what making a text fit for XML changed.
struct XMLTextRepairs {
  std::size_t InvalidBytes = 0;       // replaced by U+FFFD
  std::size_t DroppedCharacters = 0;  // not allowed in XML 1.0
};

// The escaped text; `repairs` (when given) is raised by what had to change.
std::string escapeXMLText(std::string_view text, XMLTextRepairs* repairs = nullptr);

}  // namespace ordavix::docs
