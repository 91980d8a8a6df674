// Text key: the one normal form under which a found text is looked up — in the
// pseudonym map, the pseudonym overrides, the pseudonym table, template marker
// definitions and the round trip's markers.
//
//   textKey("  ACME AG\n") == "acme ag"
//
// Leading and trailing Unicode White_Space is removed, then every character is
// lower-cased by its simple (one-to-one) mapping, so the key may differ in byte
// length from the text. An empty key means "takes no part". Pure, thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/unicode.h"

namespace ordavix::pii {

inline std::string textKey(std::string_view text) {
  return unicode::LowerSimple(unicode::TrimWhiteSpace(text));
}

}  // namespace ordavix::pii
