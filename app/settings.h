// The settings kept in the per-user preferences file.
#pragma once

#include <string>
#include <string_view>

namespace ordavix::app {

// The redaction styles; any other stored value reads as "placeholder".
inline constexpr std::string_view kStylePlaceholder = "placeholder";
inline constexpr std::string_view kStyleBlock = "block";
inline constexpr std::string_view kStyleLabel = "label";
inline constexpr std::string_view kStyleNumbered = "numbered";

// The "redaction_style" member of the preferences file when it is exactly
// one of the four styles; "placeholder" in every other case (no home
// folder, no file, invalid JSON, another type or value).
std::string loadRedactionStylePreference();

}  // namespace ordavix::app
