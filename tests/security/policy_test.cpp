/*
 * Exercises the decisions the network gate takes before a request leaves: which hosts count as
 * loopback, which hosts the environment variable allows, and which URL and category pairs are
 * refused. A gate is built from policySettings() and reads the variable at that moment, so the
 * tests set or clear it first. Refusals come back as an optional value, and some of them also
 * append a net.blocked line to the audit log in the sandboxed home. The last tests cover the
 * defaults of the process-wide gate and the spelling of header names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "internal/security/gate.h"
#include "sandbox.h"

namespace ordavix::security {
namespace {

using testing::HomeSandbox;
using testing::ReadLines;

constexpr const char* kVar = "ORDAVIX_TEST_POLICY_HOSTS";
constexpr const char* kUpdate = "update-check";

// The host is in mixed case on purpose: the URL rows and the allow-list results below match only
// if the gate compares hosts in lower case.
NetworkSettings policySettings() {
  NetworkSettings s;
  s.allowListVariable = kVar;
  s.updateCategory = kUpdate;
  s.updateHost = "Updates.Example.ORG";
  return s;
}

TEST(IsLoopback, TableOfHosts) {
  struct Case {
    const char* host;
    bool want;
  };
  const Case cases[] = {
      {"127.0.0.1", true},
      {"127.255.255.254", true},
      {"127.0.1.2", true},
      {"::1", true},
      {"0:0:0:0:0:0:0:1", true},
      {"localhost", true},
      {"::ffff:127.0.0.1", true},
      {"::ffff:127.9.9.9", true},
      {"128.0.0.1", false},
      {"126.255.255.255", false},
      {"::2", false},
      {"::", false},
      {"::ffff:10.0.0.1", false},
      {"localhost.", false},
      {"localhost.evil.test", false},
      {"127.0.0.1.evil.test", false},
      {"0x7f.0.0.1", false},
      {"", false},
      {"10.0.0.1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLoopback(c.host), c.want) << c.host;
}

TEST(EnvHosts, SplitsTrimsLowerCasesAndFallsBackToTheDefault) {
  struct Case {
    const char* value;  // nullptr: variable absent
    std::set<std::string> want;
  };
  const std::vector<std::string> defaults = {"Updates.Example.ORG"};
  // An empty value counts as absent and brings back the default, but a value made only of
  // separators gives an empty set, which allows no host.
  const Case cases[] = {
      {nullptr, {"updates.example.org"}},
      {"", {"updates.example.org"}},
      {"a.test", {"a.test"}},
      {" A.test , b.TEST ,,c ", {"a.test", "b.test", "c"}},
      {" , ,, ", {}},
      {",", {}},
  };
  for (const Case& c : cases) {
    if (c.value)
      ::setenv(kVar, c.value, 1);
    else
      ::unsetenv(kVar);
    EXPECT_EQ(envHosts(kVar, defaults), c.want) << (c.value ? c.value : "(absent)");
  }
  ::unsetenv(kVar);
}

TEST(EnvHosts, ReadOnceWhenTheGateIsBuilt) {
  ::setenv(kVar, "first.test", 1);
  NetworkGate gate(policySettings());
  ::setenv(kVar, "second.test", 1);
  // The second setenv comes after construction and must have no effect, so a running gate cannot
  // have its list changed through the environment.
  EXPECT_EQ(gate.hostAllowList(), std::set<std::string>{"first.test"});
  ::unsetenv(kVar);
}

TEST(NetworkPolicy, AllowListVariableReplacesTheDefault) {
  HomeSandbox home;
  ::setenv(kVar, "mirror.example.net", 1);
  NetworkGate gate(policySettings());
  ::unsetenv(kVar);
  EXPECT_FALSE(gate.EnforceURLPolicy("https://mirror.example.net/x", kUpdate).has_value());
  // The variable replaces the list and does not extend it: the configured update host is refused
  // once another host is named.
  auto refusal = gate.EnforceURLPolicy("https://updates.example.org/x", kUpdate);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->Reason, "host not in allow-list");
}

TEST(NetworkPolicy, TableOfUrlsAndCategories) {
  HomeSandbox home;
  ::unsetenv(kVar);
  NetworkGate gate(policySettings());
  struct Case {
    // A std::string and not a const char*, because the last row has a NUL inside: 16 characters
    // before it, the NUL and 11 after it make the length 28. A C string would end at the NUL and
    // look like plain loopback.
    std::string url;
    std::string category;
    std::string reason;  // "": allowed
    std::string audit;   // the "reason" of the net.blocked line; "": no line
  };
  // The rows also fix the order of the checks. Loopback passes with an empty category, so it is
  // decided before the category; plain http to example.org under "other" reports plaintext, so
  // that comes before the category as well.
  const Case cases[] = {
      // loopback: any category, plain http allowed
      {"http://127.0.0.1/x", "other", "", ""},
      {"http://localhost:8080/x", "other", "", ""},
      {"http://[::1]:9/x", "other", "", ""},
      {"http://127.5.6.7/", "", "", ""},
      {"http://[::ffff:127.0.0.1]/", "other", "", ""},
      {"https://localhost/", kUpdate, "", ""},
      {"http://0x7f.1/", "other", "", ""},  // read as 127.0.0.1, as the transfer reads it
      // the update host
      {"https://updates.example.org/api/version", kUpdate, "", ""},
      {"https://UPDATES.Example.ORG:443/api", kUpdate, "", ""},
      {"HTTPS://updates.example.org/", kUpdate, "", ""},
      {"http://updates.example.org/", kUpdate, "plaintext http only allowed for loopback", "plaintext"},
      {"http://example.org/", "other", "plaintext http only allowed for loopback", "plaintext"},
      // look-alike hosts
      {"https://evilupdates.example.org/", kUpdate, "host not in allow-list", "host"},
      {"https://updates.example.org.evil.test/", kUpdate, "host not in allow-list", "host"},
      {"https://updates.example.org@evil.test/", kUpdate, "host not in allow-list", "host"},
      {"https://127.0.0.1.evil.test/", kUpdate, "host not in allow-list", "host"},
      {"https://localhost.evil.test/", kUpdate, "host not in allow-list", "host"},
      {"https://[::2]/", kUpdate, "host not in allow-list", "host"},
      // another category may not leave the machine, and is not audited
      {"https://updates.example.org/", "other", "unknown category", ""},
      {"https://updates.example.org/", "", "unknown category", ""},
      // schemes
      {"ftp://updates.example.org/", kUpdate, "scheme not allowed", "scheme"},
      {"file:///etc/passwd", kUpdate, "scheme not allowed", "scheme"},
      {"updates.example.org/api", kUpdate, "scheme not allowed", "scheme"},
      {"mailto:a@updates.example.org", kUpdate, "scheme not allowed", "scheme"},
      {"javascript:alert(1)", "other", "scheme not allowed", "scheme"},
      {"", kUpdate, "scheme not allowed", "scheme"},
      // unreadable
      {"http://[::1", "other", "url parse failed", "parse"},
      {"https://exa mple.org/", kUpdate, "url parse failed", "parse"},
      {"https://updates.example.org:99999/", kUpdate, "url parse failed", "parse"},
      {std::string("http://127.0.0.1\0.evil.test/", 28), "other", "url parse failed", "parse"},
  };
  for (const Case& c : cases) {
    // The log grows across the cases, so each case compares with the count taken just before its
    // own call.
    std::size_t before = ReadLines(home.auditLog()).size();
    auto refusal = gate.EnforceURLPolicy(c.url, c.category);
    auto lines = ReadLines(home.auditLog());
    SCOPED_TRACE(c.url + " / " + c.category);
    if (c.reason.empty()) {
      // The streamed part is evaluated only when the expectation fails, which is when the optional
      // holds a value, so the dereference is valid.
      EXPECT_FALSE(refusal.has_value()) << refusal->Reason;
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->Reason, c.reason);
      EXPECT_EQ(refusal->URL, c.url);
      EXPECT_EQ(refusal->Message(), "network policy: " + c.reason + " (" + c.url + ")");
      EXPECT_TRUE(refusal->ToError().Is(kNetworkPolicy));
    }
    // No line is expected in two situations: the URL was allowed, or the category was unknown.
    if (c.audit.empty()) {
      EXPECT_EQ(lines.size(), before);
    } else {
      ASSERT_EQ(lines.size(), before + 1);
      auto record = nlohmann::json::parse(lines.back());
      EXPECT_EQ(record["event"], "net.blocked");
      EXPECT_EQ(record["reason"], c.audit);
      EXPECT_EQ(record["category"], c.category);
      EXPECT_EQ(record["url"], c.url);
    }
  }
}

TEST(NetworkPolicy, ProcessGateUsesTheDefaults) {
  NetworkSettings defaults;
  // The test environment does not set the variable, so the update host is the list.
  if (std::getenv(defaults.allowListVariable.c_str()) == nullptr) {
    EXPECT_EQ(hostAllowList(), std::set<std::string>{defaults.updateHost});
  }
  EXPECT_EQ(DefaultNetworkGate().settings().defaultTimeout, std::chrono::seconds(10));
  // 1 MiB, 1024 * 1024 bytes.
  EXPECT_EQ(DefaultNetworkGate().settings().defaultBodyCap, 1048576u);
  EXPECT_EQ(EnforceURLPolicy("http://127.0.0.1/", "anything"), std::nullopt);
}

TEST(CanonicalHeaderKey, Table) {
  // The first letter and each letter after a hyphen become upper case, the others lower case. A
  // name with a space is not a valid header name and comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"user-agent", "User-Agent"},
      {"CONTENT-TYPE", "Content-Type"},
      {"x-api-key", "X-Api-Key"},
      {"a", "A"},
      {"-x", "-X"},
      {"bad header", "bad header"},
      {"User-Agent", "User-Agent"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(canonicalHeaderKey(in), want) << in;
}

}  // namespace
}  // namespace ordavix::security
