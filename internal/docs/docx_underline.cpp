#include "internal/docs/docx_underline.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "internal/base/error.h"
#include "internal/docs/package_copy.h"
#include "internal/docs/text_runs.h"
#include "internal/docs/xml_content.h"

namespace ordavix::docs {
namespace {

constexpr std::string_view kUnderline = "<w:u w:val=\"single\"/>";
constexpr std::string_view kRunProperties = "<w:rPr><w:u w:val=\"single\"/></w:rPr>";
constexpr std::string_view kEmptyRunProperties = "<w:rPr/>";
constexpr std::string_view kRunPropertiesEnd = "</w:rPr>";
constexpr std::size_t kRunStartLen = 5;  // "<w:r " and "<w:r>"
constexpr std::string_view kRunEnd = "</w:r>";

// The run properties that the WordprocessingML schema orders before the
// underline; everything else (effect, bdr, shd, ..., lang, rPrChange and
// extension elements) follows it.
const std::set<std::string_view>& propertiesBeforeUnderline() {
  static const std::set<std::string_view> names = {
      "w:rStyle",    "w:rFonts",     "w:b",       "w:bCs",       "w:i",        "w:iCs",     "w:caps",
      "w:smallCaps", "w:strike",     "w:dstrike", "w:outline",   "w:shadow",   "w:emboss",  "w:imprint",
      "w:noProof",   "w:snapToGrid", "w:vanish",  "w:webHidden", "w:color",    "w:spacing", "w:w",
      "w:kern",      "w:position",   "w:sz",      "w:szCs",      "w:highlight"};
  return names;
}

// Where the run starts and ends lie, found once per part so that each lookup
// is a binary search instead of a backward scan.
class RunLocator {
 public:
  explicit RunLocator(std::string_view part) {
    for (std::size_t at = part.find("<w:r"); at != std::string_view::npos; at = part.find("<w:r", at + 1)) {
      if (at + 4 < part.size() && (part[at + 4] == ' ' || part[at + 4] == '>'))
        starts_.push_back(static_cast<int64_t>(at));
    }
    for (std::size_t at = part.find(kRunEnd); at != std::string_view::npos; at = part.find(kRunEnd, at + 1)) {
      ends_.push_back(static_cast<int64_t>(at));
    }
  }

  int64_t enclosingRunStart(int64_t index) const {
    std::optional<int64_t> start = lastWhollyBefore(starts_, kRunStartLen, index);
    if (!start) return -1;
    std::optional<int64_t> end = lastWhollyBefore(ends_, kRunEnd.size(), index);
    if (end && *end > *start) return -1;
    return *start;
  }

 private:
  static std::optional<int64_t> lastWhollyBefore(const std::vector<int64_t>& at, std::size_t len,
                                                 int64_t index) {
    auto it = std::upper_bound(at.begin(), at.end(), index - static_cast<int64_t>(len));
    if (it == at.begin()) return std::nullopt;
    return *std::prev(it);
  }

  std::vector<int64_t> starts_;
  std::vector<int64_t> ends_;
};

struct edit {
  int64_t start;
  int64_t end;
  std::string_view insert;
};

// The index of the ">" that ends the tag opened at `lt`, quoted attribute
// values skipped; npos when it does not end before `limit`.
std::size_t tagEnd(std::string_view part, std::size_t lt, std::size_t limit) {
  char quote = 0;
  for (std::size_t i = lt + 1; i < limit; ++i) {
    char c = part[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string_view qualifiedName(std::string_view tag) {
  std::size_t end = tag.find_first_of(" \t\r\n/>", 1);
  return tag.substr(1, (end == std::string_view::npos ? tag.size() : end) - 1);
}

// The underline of run properties: whether they hold one among their own
// children, and the index at which a new one belongs.
struct UnderlinePlace {
  bool present = false;
  int64_t at = -1;
};

// Walks the children of the run properties whose "<w:rPr" starts at `open`;
// nothing when they do not end before `limit`.

std::optional<UnderlinePlace> placeInRunProperties(std::string_view part, std::size_t open,
                                                   std::size_t limit) {
  std::size_t gt = tagEnd(part, open, limit);
  if (gt == std::string_view::npos) return std::nullopt;
  UnderlinePlace place;
  int depth = 0;
  for (std::size_t p = gt + 1;;) {
    std::size_t lt = part.find('<', p);
    if (lt == std::string_view::npos || lt >= limit) return std::nullopt;
    std::string_view rest = part.substr(lt, limit - lt);
    if (rest.starts_with("<!--") || rest.starts_with("<?")) {
      std::string_view close = rest[1] == '!' ? "-->" : "?>";
      std::size_t end = rest.find(close);
      if (end == std::string_view::npos) return std::nullopt;
      p = lt + end + close.size();
      continue;
    }
    gt = tagEnd(part, lt, limit);
    if (gt == std::string_view::npos) return std::nullopt;
    std::string_view tag = part.substr(lt, gt + 1 - lt);
    if (tag[1] == '/') {
      if (depth == 0) {  // the end of the run properties
        if (place.at < 0) place.at = static_cast<int64_t>(lt);
        return place;
      }
      --depth;
    } else {
      if (depth == 0) {
        std::string_view name = qualifiedName(tag);
        if (name == "w:u") place.present = true;
        if (place.at < 0 && !propertiesBeforeUnderline().contains(name)) place.at = static_cast<int64_t>(lt);
      }
      if (tag[tag.size() - 2] != '/') ++depth;
    }
    p = gt + 1;
  }
}

// The first "<w:rPr" start tag (not "<w:rPrChange") in [from, to).
std::size_t findRunPropertiesStart(std::string_view part, std::size_t from, std::size_t to) {
  for (std::size_t at = part.find("<w:rPr", from); at != std::string_view::npos && at < to;
       at = part.find("<w:rPr", at + 1)) {
    char next = at + 6 < part.size() ? part[at + 6] : '\0';
    if (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n') return at;
  }
  return std::string_view::npos;
}

// The edit that underlines the run whose start tag ends just before `r`, for
// the text element whose content begins at `textStart`.
std::optional<edit> underlineEdit(std::string_view part, std::size_t r, std::size_t textStart) {
  std::string_view region = part.substr(r, textStart - r);
  std::size_t propsEnd = region.find(kRunPropertiesEnd);
  if (propsEnd == std::string_view::npos) {
    std::size_t empty = region.find(kEmptyRunProperties);
    if (empty != std::string_view::npos) {
      auto at = static_cast<int64_t>(r + empty);
      return edit{at, at + static_cast<int64_t>(kEmptyRunProperties.size()), kRunProperties};
    }
    return edit{static_cast<int64_t>(r), static_cast<int64_t>(r), kRunProperties};
  }
  std::size_t open = findRunPropertiesStart(part, r, r + propsEnd);
  if (open != std::string_view::npos) {
    if (auto place = placeInRunProperties(part, open, textStart)) {
      if (place->present) return std::nullopt;
      return edit{place->at, place->at, kUnderline};
    }
  }
  // Properties that cannot be walked: before their first end tag.
  if (region.substr(0, propsEnd).find("<w:u") != std::string_view::npos) return std::nullopt;
  auto at = static_cast<int64_t>(r + propsEnd);
  return edit{at, at, kUnderline};
}

bool holdsTerm(std::string_view text, const std::vector<std::string>& terms) {
  return std::any_of(terms.begin(), terms.end(), [&](const std::string& t) {
    return !t.empty() && text.find(t) != std::string_view::npos;
  });
}

}  // namespace

int64_t findEnclosingRunStart(std::string_view part, int64_t index) {
  return RunLocator(part).enclosingRunStart(index);
}

std::string addUnderlineToTerms(std::string_view part, const std::vector<std::string>& terms) {
  std::vector<textRange> ranges;
  try {
    ranges = findTextRanges(part);
  } catch (const Error&) {
    return std::string(part);  // left as it is: underlining is a help, not a must
  }
  std::optional<RunLocator> runs;
  std::map<int64_t, edit> edits;  // by start; the first edit at a start wins
  for (const textRange& range : ranges) {
    auto start = static_cast<std::size_t>(range.byteStart);
    std::string text = decodeXMLText(part.substr(start, static_cast<std::size_t>(range.byteEnd) - start));
    if (!holdsTerm(text, terms)) continue;
    if (!runs) runs.emplace(part);
    int64_t run = runs->enclosingRunStart(range.byteStart);
    if (run < 0) continue;
    std::size_t gt = part.find('>', static_cast<std::size_t>(run));
    if (gt == std::string_view::npos || gt + 1 > start) continue;
    if (auto e = underlineEdit(part, gt + 1, start)) edits.emplace(e->start, *e);
  }
  std::string out(part);
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
    const edit& e = it->second;
    out.replace(static_cast<std::size_t>(e.start), static_cast<std::size_t>(e.end - e.start), e.insert);
  }
  return out;
}

void UnderlineTermsInDOCX(const std::string& path, const std::vector<std::string>& terms) {
  if (terms.empty()) return;
  const PartTransform underline = [&terms](std::string_view part) {
    return addUnderlineToTerms(part, terms);
  };
  CopyPackage(path, path, {"underline", "open", kUnderlineTempPrefix, false}, [&](std::string_view name) {
    return name == "word/document.xml" ? underline : PartTransform{};
  });
}

}  // namespace ordavix::docs
