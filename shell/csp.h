// The page's content security policy. The page carries it in a meta element
// too; the asset server sends it as a header with every file, so that it
// holds even before the page's head is parsed.
#pragma once

#include <string_view>

namespace ordavix::shell {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; font-src 'self'; "
    "connect-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The page's address under the custom scheme.
inline constexpr std::string_view kScheme = "app";
inline constexpr std::string_view kPageHost = "ordavix";
inline constexpr std::string_view kPageOrigin = "app://ordavix";
inline constexpr std::string_view kPageURL = "app://ordavix/index.html";

}  // namespace ordavix::shell
