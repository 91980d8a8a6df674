// Preview HTML: a text and its entities as one HTML fragment, every entity in
// a <mark> element whose class and data attributes let the page colour it by
// label, show its score, find its byte offsets again and show what a
// replacement stands for.
//
//   std::string html = HighlightHTML("Anna wrote.", {{"person", "Anna", 0, 4, 0.873}},
//                                    /*wrap=*/true, /*showPseudonyms=*/false);
//   // <pre class="pii-preview"><mark class="pii pii-person" data-label="person"
//   //   data-score="0.87" data-start="0" data-end="4">Anna</mark> wrote.</pre>
//
// Entity offsets are byte offsets into the text. Every text and attribute value
// taken from the input is escaped; the label's class has no quote, angle
// bracket, ampersand, white space or control character, so no input can
// inject markup or further classes.
//
// Thread-safety: pure functions; any number of threads may call them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::preview {

// The fragment; wrapped in <pre class="pii-preview"> when `wrap`; with the
// pseudonym marker of each highlighted text as a superscript when
// `showPseudonyms`. Never fails.
std::string HighlightHTML(std::string_view text, const std::vector<pii::Entity>& entities, bool wrap,
                          bool showPseudonyms);

// The score as shown: "0" at 0 or below (and for NaN), "1.00" from 0.995 on,
// otherwise "0." and two digits, rounded half up (0.005 -> "0.01").
std::string formatScore(double score);

// Exposed for tests.
namespace detail {

// s with & ' < > " escaped ("&amp;", "&#39;", "&lt;", "&gt;", "&#34;"); every
// other byte is copied unchanged.
std::string escapeHTML(std::string_view s);

}  // namespace detail
}  // namespace ordavix::preview
