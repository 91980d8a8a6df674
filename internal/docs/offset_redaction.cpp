#include "internal/docs/offset_redaction.h"

#include <algorithm>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/text_runs.h"
#include "internal/docs/xml_content.h"
#include "internal/docs/xml_escape.h"

namespace ordavix::docs {
namespace {

// What redacting one element needs besides its content, kept between the
// elements of a part so that its buffers are reused.
struct Scratch {
  std::vector<localSpan> pieces;
  std::vector<int64_t> raw;           // decoded to raw offsets, for contents with references or CR
  std::vector<std::string> replaced;  // per piece, the replacement (written where isStart)
};

// The pieces of the entities in one element of decoded length d at logical
// offset t; offsets start at the first entity that may reach into it.
void piecesIn(std::vector<localSpan>& pieces, int64_t t, int64_t d, std::span<const pii::Entity> offsets,
              int64_t priorTextEnd) {
  pieces.clear();
  for (const pii::Entity& e : offsets) {
    if (e.End <= t) continue;
    if (e.Start >= t + d) break;
    int64_t s = std::clamp<int64_t>(std::max<int64_t>(e.Start - t, 0), 0, d);
    int64_t x = std::clamp<int64_t>(std::min<int64_t>(e.End - t, d), 0, d);
    if (s < x) pieces.push_back({s, x, &e, e.Start >= priorTextEnd});
  }
}

// Appends the redacted form of one element's raw content to out.
void appendRedacted(std::string& out, std::string_view content, int64_t t, int64_t d,
                    std::span<const pii::Entity> offsets, const ReplacementFunc& replacement,
                    int64_t priorTextEnd, Scratch& scratch) {
  std::vector<localSpan>& pieces = scratch.pieces;
  piecesIn(pieces, t, d, offsets, priorTextEnd);
  if (pieces.empty()) {
    out.append(content);
    return;
  }
  // A content without references or CR decodes to itself: offsets stay.
  const bool plain = !needsXMLDecoding(content);
  if (!plain) scratch.raw = decodedToRawOffsets(content);
  auto rawAt = [&](int64_t decoded) {
    return plain ? decoded : scratch.raw[static_cast<std::size_t>(decoded)];
  };
  // The replacement function is called from the last piece to the first;
  // the writes are then laid out front to back.
  if (scratch.replaced.size() < pieces.size()) scratch.replaced.resize(pieces.size());
  for (std::size_t k = pieces.size(); k-- > 0;)
    scratch.replaced[k] = replacementFor(replacement, *pieces[k].entity);
  int64_t copied = 0;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    int64_t from = rawAt(pieces[k].start);
    int64_t to = rawAt(pieces[k].end);
    out.append(content.substr(static_cast<std::size_t>(copied), static_cast<std::size_t>(from - copied)));
    if (pieces[k].isStart) out += escapeXMLText(scratch.replaced[k]);
    copied = to;
  }
  out.append(content.substr(static_cast<std::size_t>(copied)));
}

// Fails when an entity's offsets do not select its own text in the logical
// text: writing there would redact bytes that were never reviewed.
void checkEntitiesMatch(std::string_view logical, std::span<const pii::Entity> offsets) {
  for (const pii::Entity& e : offsets) {
    bool inside = e.Start >= 0 && e.Start < e.End && e.End <= static_cast<int64_t>(logical.size());
    if (inside && logical.substr(static_cast<std::size_t>(e.Start),
                                 static_cast<std::size_t>(e.End - e.Start)) == e.Text) {
      continue;
    }
    throw Error("scan document.xml: entity \"" + e.Label + "\" at bytes " + std::to_string(e.Start) + "-" +
                std::to_string(e.End) + " does not match the document text");
  }
}

}  // namespace

std::string applyRedactions(std::string_view content, int64_t textStart, std::span<const pii::Entity> offsets,
                            const ReplacementFunc& replacement, int64_t priorTextEnd) {
  std::string out;
  out.reserve(content.size());
  Scratch scratch;
  appendRedacted(out, content, textStart, decodedXMLTextLength(content), offsets, replacement, priorTextEnd,
                 scratch);
  return out;
}

std::string rewriteDocumentXMLBytes(std::string_view part, std::span<const pii::Entity> offsets,
                                    const ReplacementFunc& replacement) {
  std::string logical;
  std::vector<textRange> ranges;
  try {
    ranges = findTextRanges(part, &logical);
  } catch (const Error& e) {
    throw Error::Wrap("scan document.xml", e);
  }
  checkEntitiesMatch(logical, offsets);
  std::string out;
  out.reserve(part.size() + part.size() / 8);
  std::size_t copied = 0;
  Scratch scratch;
  std::size_t first = 0;     // first entity that may still reach a later element
  int64_t priorTextEnd = 0;  // end of the last non-empty element's text
  for (const textRange& r : ranges) {
    while (first < offsets.size() && offsets[first].End <= r.textStart) ++first;
    auto begin = static_cast<std::size_t>(r.byteStart);
    auto end = static_cast<std::size_t>(r.byteEnd);
    out.append(part.substr(copied, begin - copied));
    std::string_view content = part.substr(begin, end - begin);
    int64_t d = decodedXMLTextLength(content);
    appendRedacted(out, content, r.textStart, d, offsets.subspan(first), replacement, priorTextEnd, scratch);
    if (d > 0) priorTextEnd = r.textStart + d;
    copied = end;
  }
  out.append(part.substr(copied));
  return out;
}

std::string blankElementText(std::string_view part, const std::set<std::string, std::less<>>& localNames) {
  std::vector<textRange> ranges = findElementTextRanges(part, localNames);
  if (ranges.empty()) return std::string(part);
  std::string out;
  out.reserve(part.size());
  std::size_t copied = 0;
  for (const textRange& r : ranges) {
    out.append(part.substr(copied, static_cast<std::size_t>(r.byteStart) - copied));
    copied = static_cast<std::size_t>(r.byteEnd);
  }
  out.append(part.substr(copied));
  return out;
}

}  // namespace ordavix::docs
