// Tables built once at start and only read afterwards, used by the template
// operations: the reserved device names a file name may not take, and the
// pattern of a pseudonym marker token.
#pragma once

#include <set>
#include <string>

#include "internal/pii/rules/pattern.h"

namespace ordavix::app {

// "CON", "PRN", "AUX", "NUL", "COM1".."COM9", "LPT1".."LPT9" (22 names).
const std::set<std::string, std::less<>>& reservedDeviceNames();

// \[\[PII_[^\[\]]+\]\] : "[[PII_", one or more characters that are not
// square brackets, "]]".
const pii::Pattern& markerTokenPattern();

}  // namespace ordavix::app
