// The web view's request filter: every load that is not the page's own
// (app://), a data: URI or a blob: made by the page is blocked inside the
// web engine, whatever starts it (a link, an image, fetch, a WebSocket).
// The page's content security policy says the same; this holds even if
// the policy were lost.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace ordavix::shell {

// The content-blocker rules, as WebKit's JSON rule list.
std::string_view requestFilterRules();

// Compiles the rules (stored under storeDir) and adds them to the content
// manager; waits for the compilation. Throws Error when it fails.
void addRequestFilter(WebKitUserContentManager* content, const std::string& storeDir);

}  // namespace ordavix::shell
