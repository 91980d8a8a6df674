/*
 * Locates element contents in raw markup and reports them as byte ranges. findTextRanges and
 * findElementTextRanges both hand walkMarkup a callback whose return value says where the walk
 * resumes: after the tag, or past the whole element once findTextEnd or findMatchingClose has
 * found its end. Only findTextRanges also tracks the offset in the logical text. Markup that never
 * ends is thrown as an Error.
 */
#include "internal/docs/text_runs.h"

#include "internal/base/error.h"
#include "internal/docs/xml_content.h"

namespace ordavix::docs {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

Error unterminated(std::string_view what, std::size_t at) { return detail::UnterminatedMarkup(what, at); }

using Tag = MarkupTag;

// The part of a name after its first ":" (the whole name without one).
std::string_view afterPrefix(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == npos ? name : name.substr(colon + 1);
}

// The end of a text element's content that starts at contentStart: the "<"
// of its end tag, and the index just after that tag's ">". Child markup is
// passed over.
std::pair<std::size_t, std::size_t> findTextEnd(std::string_view part, std::size_t contentStart,
                                                std::size_t startTag) {
  // With "<w:t>ab</w:t>" at byte 0, contentStart is 5 and the result is {7, 13}. End tags of other
  // names are stepped over.
  std::size_t pos = contentStart;
  while (true) {
    std::size_t lt = part.find('<', pos);
    if (lt == npos) throw unterminated("<w:t>", startTag);
    if (lt + 1 < part.size() && part[lt + 1] == '/') {
      std::size_t gt = part.find('>', lt);
      if (gt == npos) throw unterminated("tag", lt);
      // White space before the ">" of an end tag is allowed by XML; the
      // extractor accepts it, so the scanner does too.
      std::string_view name = part.substr(lt + 2, gt - lt - 2);
      while (!name.empty() && isXMLSpace(name.back())) name.remove_suffix(1);
      if (afterPrefix(name) == "t") return {lt, gt + 1};
      pos = gt + 1;
    } else {
      std::size_t gt = part.find('>', lt);
      if (gt == npos) throw unterminated("nested tag", lt);
      pos = gt + 1;
    }
  }
}

}  // namespace

Error detail::UnterminatedMarkup(std::string_view what, std::size_t at) {
  return Error("unterminated " + std::string(what) + " at byte " + std::to_string(at));
}

std::string_view tagLocalName(std::string_view tag, bool closing) {
  std::size_t from = closing ? 2 : 1;
  // substr throws when the start lies beyond the end, so a tag too short to hold a name yields an
  // empty one.
  if (from >= tag.size()) return {};
  std::string_view rest = tag.substr(from);
  // The slash is among the stop characters so that "<w:br/>" gives "br".
  std::size_t end = rest.find_first_of(" \t\n\r/>");
  std::string_view name = end == npos ? rest : rest.substr(0, end);
  return afterPrefix(name);
}

std::vector<textRange> findTextRanges(std::string_view part, std::string* logicalText) {
  std::vector<textRange> ranges;
  int64_t counter = 0;
  if (logicalText) logicalText->clear();
  // Advances the counter and the optional text together, so offsets come out the same whether or
  // not the caller wants the text.
  auto count = [&](char c) {
    ++counter;
    if (logicalText) logicalText->push_back(c);
  };
  walkMarkup(part, [&](const Tag& tag) -> std::size_t {
    const std::string_view name = tag.localName;
    // A self-closing text element has no content, so it gets no range and adds nothing to the
    // counter.
    if (name == "t" && !tag.closing && !tag.selfClosing) {
      auto [contentEnd, after] = findTextEnd(part, tag.end, tag.start);
      std::string_view raw = part.substr(tag.end, contentEnd - tag.end);
      // The range is stored before the counter moves, making textStart the offset of its first
      // decoded byte. If a first paragraph holds "a&amp;b", its 7 raw bytes decode to 3, the
      // paragraph end adds 1, and text in the next paragraph starts at 4.
      ranges.push_back({static_cast<int64_t>(tag.end), static_cast<int64_t>(contentEnd), counter});
      if (logicalText) {
        std::string decoded = decodeXMLText(raw);
        counter += static_cast<int64_t>(decoded.size());
        logicalText->append(decoded);
      } else {
        counter += decodedXMLTextLength(raw);
      }
      // Resuming after the end tag keeps tabs or breaks nested in the text element from being
      // counted.
      return after;
    }
    // Tabs and breaks count at their opening or self-closing tag, so a pair such as
    // "<w:tab></w:tab>" counts once. Paragraphs count at their end, and an empty "<w:p/>" still
    // adds its newline.
    if (name == "tab" && !tag.closing)
      count('\t');
    else if (name == "br" && !tag.closing)
      count('\n');
    else if (name == "p" && (tag.closing || tag.selfClosing))
      count('\n');
    return tag.end;
  });
  return ranges;
}

std::vector<textRange> findElementTextRanges(std::string_view part,
                                             const std::set<std::string, std::less<>>& localNames) {
  std::vector<textRange> ranges;
  walkMarkup(part, [&](const Tag& tag) -> std::size_t {
    if (tag.closing || tag.selfClosing || !localNames.contains(tag.localName)) return tag.end;
    auto [lt, after] = findMatchingClose(part, static_cast<int64_t>(tag.end), tag.localName);
    // No logical text is tracked here, so textStart stays 0.
    ranges.push_back({static_cast<int64_t>(tag.end), lt, 0});
    return static_cast<std::size_t>(after);
  });
  return ranges;
}

std::pair<int64_t, int64_t> findMatchingClose(std::string_view part, int64_t from,
                                              std::string_view localName) {
  std::size_t pos = static_cast<std::size_t>(from);
  while (true) {
    std::size_t lt = part.find('<', pos);
    if (lt == npos) {
      // The index reported is from, where the search began, rather than the start of the element's
      // opening tag.
      throw Error("unterminated <" + std::string(localName) + "> at byte " + std::to_string(from));
    }
    std::size_t gt = part.find('>', lt);
    if (gt == npos) throw unterminated("tag", lt);
    std::string_view tag = part.substr(lt, gt + 1 - lt);
    if (tag.size() >= 2 && tag[1] == '/' && tagLocalName(tag, true) == localName) {
      return {static_cast<int64_t>(lt), static_cast<int64_t>(gt + 1)};
    }
    pos = gt + 1;
  }
}

}  // namespace ordavix::docs
