// Pure helpers of the shell: dialog globs, openable URLs, the page assets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "shell/assets.h"
#include "shell/content_filter.h"
#include "shell/csp.h"
#include "shell/gtk_shell.h"

namespace ordavix::shell {
namespace {

// Each letter becomes a lower-then-upper pair whatever its case in the input, while digits,
// punctuation and the wildcards pass through unchanged.
TEST(CaseInsensitiveGlob, LettersBecomeBracketPairs) {
  EXPECT_EQ(caseInsensitiveGlob("*.pdf"), "*.[pP][dD][fF]");
  EXPECT_EQ(caseInsensitiveGlob("*.DOCX"), "*.[dD][oO][cC][xX]");
  EXPECT_EQ(caseInsensitiveGlob("a1-_*?"), "[aA]1-_*?");
  EXPECT_EQ(caseInsensitiveGlob(""), "");
}

TEST(OpenableURL, OnlyHttpsWithAHost) {
  for (const char* ok : {"https://ordavix.app/help", "HTTPS://example.com:8443/x?y#z"})
    EXPECT_TRUE(isOpenableURL(ok)) << ok;
  // Besides other schemes, the list holds an https URL with an empty host, the empty string and a
  // bare path, none of which may be opened.
  for (const char* bad : {"http://example.com", "file:///etc/passwd", "javascript:alert(1)", "https:///x", "",
                          "mailto:a@b.c", "/home/a/x.docx", "smb://server/share"}) {
    EXPECT_FALSE(isOpenableURL(bad)) << bad;
  }
}

TEST(PageAssets, TheBuiltPageIsEmbeddedWithItsScriptStylesAndFonts) {
  const std::string_view index = pageAsset("/");
  ASSERT_FALSE(index.empty());
  EXPECT_EQ(index, pageAsset("/index.html"));
  for (const char* f : {"/assets/index.js", "/assets/style.css", "/assets/inter-latin-400-normal.woff2",
                        "/assets/inter-latin-600-normal.woff2", "/assets/inter-latin-700-normal.woff2",
                        "/assets/jetbrains-mono-latin-400-normal.woff2"}) {
    EXPECT_FALSE(pageAsset(f).empty()) << f;
  }
  // A null data() tells an unknown path from an asset that exists but is empty. The second path
  // must not be resolved to /index.html.
  EXPECT_EQ(pageAsset("/missing.js").data(), nullptr);
  EXPECT_EQ(pageAsset("/../index.html").data(), nullptr);
  EXPECT_EQ(contentTypeOf("/assets/index.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(contentTypeOf("/a.woff2"), "font/woff2");
}

// The policy is written in two places, the page's meta tag and the constant. The search needs the
// whole attribute to match character for character, so editing one alone fails here.
TEST(PageAssets, ThePagesMetaPolicyIsTheHeaderPolicy) {
  const std::string index(pageAsset("/index.html"));
  EXPECT_NE(index.find("content=\"" + std::string(kContentSecurityPolicy) + "\""), std::string::npos)
      << "frontend/index.html and shell/csp.h disagree";
}

TEST(RequestFilter, BlocksEverythingButThePage) {
  const std::string rules(requestFilterRules());
  // Compares raw rule text, so even a change of spacing in the JSON breaks it. This is the
  // catch-all block; the next check looks for the pattern of the page's own address.
  EXPECT_NE(rules.find(R"("url-filter": ".*"}, "action": {"type": "block"})"), std::string::npos);
  EXPECT_NE(rules.find("^app://ordavix/"), std::string::npos);
}

}  // namespace
}  // namespace ordavix::shell
