// The asset server of the embedded page: app://ordavix/<path> answers with
// the file of the built page (frontend/dist) compiled into the program, its
// content type, and the page's content security policy as a header.
// Nothing is read from disk.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace ordavix::shell {

// The embedded file for a request path ("/" is "index.html"); empty when
// there is none.
std::string_view pageAsset(std::string_view path);

// The content type for a file name's extension.
std::string_view contentTypeOf(std::string_view name);

// Registers the "app" scheme on the context, as a secure, CORS-enabled
// scheme whose only host is the page's.
void registerAssetScheme(WebKitWebContext* context);

}  // namespace ordavix::shell
