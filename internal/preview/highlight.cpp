/*
 * Renders a text as HTML in one pass from left to right, with a mark element around each entity it
 * shows. HighlightHTML drops entities with unusable offsets, sorts the rest and moves a byte
 * cursor through the text: the gap before an entity is escaped and copied, then appendMark writes
 * the entity itself. Entities that overlap one already written are skipped, so marks do not nest
 * and each byte of the text appears once.
 */
#include "internal/preview/highlight.h"

#include <algorithm>

#include "internal/base/unicode.h"
#include "internal/pii/pseudonym.h"
#include "internal/pii/text_key.h"

namespace ordavix::preview {

namespace u = ordavix::unicode;
using pii::Entity;

namespace {

// Appends s with & ' < > " escaped; every other byte is copied unchanged.
void appendEscapedHTML(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      default:
        out += c;
    }
  }
}

// The label's class suffix: lower-cased, each space and apostrophe turned into
// "-" ("driver's license number" -> "driver-s-license-number"), and likewise
// every double quote, "&", "<", ">", other white space, control character and
// invalid byte; every other character is kept ("case no." -> "case-no.").
std::string labelClass(std::string_view label) {
  const std::string lower = u::LowerSimple(label);
  std::string out;
  out.reserve(lower.size());
  for (std::size_t i = 0; i < lower.size();) {
    // Decoding character by character keeps multi-byte letters whole, while an invalid byte
    // becomes a hyphen.
    u::Decoded d = u::DecodeAt(lower, i);
    // Spaces and apostrophes become hyphens; so does whatever could end the
    // attribute or split the value into further classes.
    const bool kept = d.valid && d.cp != U' ' && d.cp != U'\'' && d.cp != U'"' && d.cp != U'&' &&
                      d.cp != U'<' && d.cp != U'>' && !u::IsWhiteSpace(d.cp) && !u::IsControl(d.cp);
    if (kept) {
      out.append(lower, i, d.len);
    } else {
      out += '-';
    }
    i += d.len;
  }
  return out;
}

}  // namespace

std::string detail::escapeHTML(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  appendEscapedHTML(out, s);
  return out;
}

std::string formatScore(double score) {
  // Written as a negation because a comparison with NaN is false, so NaN also ends here.
  if (!(score > 0)) return "0";
  if (score >= 0.995) return "1.00";
  // Adding 0.5 before the cut to int rounds half up: 0.873 gives 87.8, so 87 and "0.87"; 0.05
  // gives 5 and "0.05".
  const int m = static_cast<int>(score * 100 + 0.5);
  // Floating-point rounding can lift a score just under 0.995 to 100, and m / 10 would then be 10,
  // which is no single digit.
  if (m >= 100) return "1.00";
  return std::string{'0', '.', static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
}

namespace {

// Needs offsets already checked against the text, as HighlightHTML does, because the slice below
// casts them to unsigned. A null marker leaves out the superscript.
void appendMark(std::string& out, std::string_view text, const Entity& e, const std::string* marker) {
  out += "<mark class=\"pii pii-";
  out += labelClass(e.Label);
  if (e.Source == "user") out += " pii-user";
  out += "\" data-label=\"";
  appendEscapedHTML(out, e.Label);
  out += "\" data-score=\"";
  out += formatScore(e.Score);
  out += "\" data-start=\"";
  out += std::to_string(e.Start);
  out += "\" data-end=\"";
  out += std::to_string(e.End);
  out += '"';
  if (!e.Source.empty()) {
    out += " data-source=\"";
    appendEscapedHTML(out, e.Source);
    out += '"';
  }
  if (!e.Original.empty()) {
    out += " data-original=\"";
    appendEscapedHTML(out, e.Original);
    out += "\" title=\"Redacted: ";
    appendEscapedHTML(out, e.Original);
    out += '"';
  }
  out += '>';
  // The visible content is cut from the text by offset, not taken from the entity's own Text, so
  // the preview shows the input's exact bytes.
  appendEscapedHTML(
      out, text.substr(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.End - e.Start)));
  if (marker) {
    out += "<sup class=\"pii-pseudo\">";
    appendEscapedHTML(out, *marker);
    out += "</sup>";
  }
  out += "</mark>";
}

}  // namespace

std::string HighlightHTML(std::string_view text, const std::vector<Entity>& entities, bool wrap,
                          bool showPseudonyms) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 64);
  if (wrap) out += "<pre class=\"pii-preview\">";
  if (entities.empty()) {
    appendEscapedHTML(out, text);
    if (wrap) out += "</pre>";
    return out;
  }

  const auto length = static_cast<int64_t>(text.size());
  std::vector<const Entity*> kept;
  for (const Entity& e : entities) {
    // Empty, reversed, negative and out-of-range spans are left out here, which makes the later
    // substr calls and casts valid.
    if (e.Start >= 0 && e.Start < e.End && e.End <= length) kept.push_back(&e);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Entity* a, const Entity* b) {
    // At the same start the longer entity comes first and wins: of 0-4 and 0-10, the loop renders
    // 0-10 and skips 0-4. For identical spans the stable sort lets the first in the input win.
    return a->Start != b->Start ? a->Start < b->Start : a->End > b->End;
  });

  pii::PseudonymMap markers;
  // Built from the full entity list, including entities that are not rendered.
  if (showPseudonyms) markers = pii::BuildPseudonymMap(entities);

  int64_t cursor = 0;
  for (const Entity* e : kept) {
    if (e->Start < cursor) continue;  // overlaps one already rendered
    appendEscapedHTML(
        out, text.substr(static_cast<std::size_t>(cursor), static_cast<std::size_t>(e->Start - cursor)));
    const std::string* marker = nullptr;
    if (showPseudonyms) {
      // Looked up by text key, so spellings that differ only in case or outer white space share a
      // marker; without an entry the mark has no superscript. The pointer stays valid because the
      // map is not changed during the loop.
      if (auto it = markers.Markers.find(pii::textKey(e->Text)); it != markers.Markers.end())
        marker = &it->second;
    }
    appendMark(out, text, *e, marker);
    cursor = e->End;
  }
  appendEscapedHTML(out, text.substr(static_cast<std::size_t>(cursor)));
  if (wrap) out += "</pre>";
  return out;
}

}  // namespace ordavix::preview
