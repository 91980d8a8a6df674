/*
 * Answers WebKit's requests for the page's address from files compiled into the program.
 * registerAssetScheme installs serve as the scheme's handler; serve asks pageAsset for the bytes
 * and contentTypeOf for the type, then finishes the request once, with an error or with a
 * response. No state is kept between requests.
 */
#include "shell/assets.h"

#include <libsoup/soup.h>

#include "page_embedded.h"
#include "shell/csp.h"

namespace ordavix::shell {

namespace {

struct Type {
  std::string_view ext, mime;
};
// The order of the rows does not matter, because no extension here is the ending of another:
// "a.json" does not end with ".js".
constexpr Type kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".woff2", "font/woff2"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".json", "application/json"},
};

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  const bool ourHost = parsed != nullptr && g_uri_get_host(parsed) != nullptr &&
                       std::string_view(g_uri_get_host(parsed)) == kPageHost;
  // Copied, because the GUri owns the path and is freed on the next line.
  const std::string path = parsed != nullptr ? g_uri_get_path(parsed) : "";
  if (parsed != nullptr) g_uri_unref(parsed);

  // A foreign host is treated like a missing file: both give a view whose data is null.
  const std::string_view body = ourHost ? pageAsset(path) : std::string_view{};
  // Tests the pointer, not the size, so an empty file with a non-null pointer is still answered
  // with 200.
  if (body.data() == nullptr) {
    GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri);
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  // The stream reads these bytes in place and gets no function to free them, so they must stay
  // valid for as long as WebKit reads.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // WebKit takes this as the bare MIME type: with a charset behind it, a style
  // sheet under "nosniff" no longer counts as "text/css" and is dropped. The
  // header keeps the full type.
  const std::string type(contentTypeOf(path));
  // "text/css; charset=utf-8" is cut to "text/css"; without a ';', find returns npos and substr
  // keeps the whole type.
  webkit_uri_scheme_response_set_content_type(response, type.substr(0, type.find(';')).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(kContentSecurityPolicy).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

// Both "" and "/" become "index.html", and "//a.js" becomes "a.js". The result is a view of the
// embedded bytes, not a copy.
std::string_view pageAsset(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  const std::string_view file = page_file(path);
  return file.data() == nullptr ? std::string_view{} : file;
}

std::string_view contentTypeOf(std::string_view name) {
  for (const auto& t : kTypes) {
    if (name.ends_with(t.ext)) return t.mime;
  }
  return "application/octet-stream";
}

void registerAssetScheme(WebKitWebContext* context) {
  const std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace ordavix::shell
