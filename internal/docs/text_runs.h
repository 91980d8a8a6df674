// Text-run scanner: finds the inner content of the text elements of a
// WordprocessingML part, with the position of each in the part's logical text,
// directly on the raw bytes (no XML tokenizer, nothing re-serialised).
//
// The logical text is the body text that text extraction produces: the decoded
// contents of the elements with local name "t", in document order, with one
// byte for every tab ("\t"), break ("\n") and paragraph end ("\n") between
// them. Entity offsets found in the extracted text therefore land on the
// right raw bytes:
//
//   std::string logical;
//   for (const textRange& r : findTextRanges(xml, &logical)) {
//     std::string_view raw = std::string_view(xml).substr(r.byteStart, r.byteEnd - r.byteStart);
//     // decodeXMLText(raw) == logical.substr(r.textStart, ...)
//   }
//
// byteStart/byteEnd are byte indexes into the part, textStart a byte offset
// into the logical text. Failures on unterminated markup throw Error with a
// message naming the byte index ("unterminated comment at byte 12").
// Pure functions, safe from any thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/error.h"

namespace ordavix::docs {

struct textRange {
  int64_t byteStart = 0;  // first byte of the inner content, just after the start tag
  int64_t byteEnd = 0;    // the "<" of the end tag
  int64_t textStart = 0;  // logical offset of the first decoded byte (0 for element ranges)
  friend bool operator==(const textRange&, const textRange&) = default;
};

// The text elements (local name "t", any prefix) in document order. When
// logicalText is given, it receives the part's whole logical text (tabs as
// TAB, breaks and paragraph ends as LF).
std::vector<textRange> findTextRanges(std::string_view part, std::string* logicalText = nullptr);

// The inner contents of the elements whose local name is in the set; the
// inner markup of such an element is not examined.
std::vector<textRange> findElementTextRanges(std::string_view part,
                                             const std::set<std::string, std::less<>>& localNames);

// The local name of a tag given from "<" to ">": the name starts at index 2
// of a closing tag, else at 1, and runs to white space, "/" or ">"; its
// part after the first ":".
std::string_view tagLocalName(std::string_view tag, bool closing);

// From index `from`, the first end tag whose local name is `localName`:
// (index of its "<", index just after its ">"). Comments, CDATA and nesting
// are not recognised.
std::pair<int64_t, int64_t> findMatchingClose(std::string_view part, int64_t from,
                                              std::string_view localName);

namespace detail {
// "unterminated <what> at byte <at>".
Error UnterminatedMarkup(std::string_view what, std::size_t at);
}  // namespace detail

struct MarkupTag {
  std::size_t start;  // the "<"
  std::size_t end;    // just after the ">"
  bool closing;
  bool selfClosing;
  std::string_view localName;
};

// The markup walk: passes over comments, CDATA sections and processing
// instructions, and hands every tag to onTag, which returns the index at
// which the walk goes on (at least tag.end).
template <typename OnTag>
void walkMarkup(std::string_view part, OnTag&& onTag) {
  const std::size_t n = part.size();
  std::size_t i = 0;
  while (true) {
    std::size_t p = part.find('<', i);
    if (p == std::string_view::npos) return;
    if (n - p >= 4 && part.compare(p + 1, 3, "!--") == 0) {
      std::size_t e = part.find("-->", p);
      if (e == std::string_view::npos) throw detail::UnterminatedMarkup("comment", p);
      i = e + 3;
    } else if (n - p >= 9 && part.compare(p, 9, "<![CDATA[") == 0) {
      std::size_t e = part.find("]]>", p);
      if (e == std::string_view::npos) throw detail::UnterminatedMarkup("CDATA", p);
      i = e + 3;
    } else if (p + 1 < n && part[p + 1] == '?') {
      std::size_t e = part.find("?>", p);
      if (e == std::string_view::npos) throw detail::UnterminatedMarkup("processing instruction", p);
      i = e + 2;
    } else {
      std::size_t gt = part.find('>', p);
      if (gt == std::string_view::npos) throw detail::UnterminatedMarkup("tag", p);
      std::string_view tag = part.substr(p, gt + 1 - p);
      bool closing = tag.size() >= 2 && tag[1] == '/';
      bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
      i = onTag(MarkupTag{p, gt + 1, closing, selfClosing, tagLocalName(tag, closing)});
    }
  }
}

}  // namespace ordavix::docs
