#include "internal/security/secure_client.h"

#include <curl/curl.h>

#include <memory>
#include <string_view>

#include "internal/base/unicode.h"
#include "internal/security/transport_hooks.h"

namespace ordavix::security {

namespace {

using Clock = std::chrono::steady_clock;

struct EasyFree {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyHandle = std::unique_ptr<CURL, EasyFree>;
using HeaderList = std::unique_ptr<curl_slist, ListFree>;

bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// ASCII case-insensitive test that line starts with prefix (prefix lower-case).
bool startsWithNoCase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string_view trimLine(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

// What the header and body callbacks learn during one transfer.
struct HopState {
  CURL* easy = nullptr;
  std::size_t cap = 0;
  std::string body;
  std::string location;      // the last Location header of the final response
  bool headersDone = false;  // the final response's header block has ended
  bool redirect = false;     // a redirect status with a Location
  bool capExceeded = false;
};

size_t onHeader(char* data, size_t size, size_t count, void* arg) {
  auto* st = static_cast<HopState*>(arg);
  std::string_view line(data, size * count);
  if (startsWithNoCase(line, "http/")) {  // a new status line: a fresh header block
    st->location.clear();
  } else if (startsWithNoCase(line, "location:")) {
    st->location = std::string(trimLine(line.substr(9)));
  } else if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(st->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200) {  // 1xx blocks are interim
      st->headersDone = true;
      st->redirect = isRedirectStatus(status) && !st->location.empty();
    }
  }
  return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* arg) {
  auto* st = static_cast<HopState*>(arg);
  std::size_t n = size * count;
  if (st->redirect) return n == 0 ? 1 : 0;  // a redirect's body is not wanted: stop reading it
  if (n > st->cap - st->body.size()) {
    st->capExceeded = true;
    return n == 0 ? 1 : 0;
  }
  st->body.append(data, n);
  return n;
}

// The Location resolved against the request URL by curl's URL parser (the
// one the gate uses). When it cannot be resolved, the raw value goes on to
// the policy check, which then refuses it.
std::string resolveReference(const ParsedURL& base, const std::string& location) {
  std::unique_ptr<CURLU, void (*)(CURLU*)> copy(curl_url_dup(base.handle()), curl_url_cleanup);
  if (!copy || location.find('\0') != std::string::npos ||
      curl_url_set(copy.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return location;
  }
  char* text = nullptr;
  if (curl_url_get(copy.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr) return location;
  std::string out(text);
  curl_free(text);
  return out;
}

// Appends to a curl list; on failure the list stays as it was.
void append(HeaderList& list, const char* item) {
  if (curl_slist* head = curl_slist_append(list.get(), item)) {
    (void)list.release();
    list.reset(head);
  }
}

CURLcode setMethod(CURL* h, const ClientRequest& request) {
  if (request.body) {
    CURLcode code =
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
    if (code == CURLE_OK && request.method != "POST") {
      code = curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    return code;
  }
  if (request.method == "GET") return curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  if (request.method == "HEAD") return curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  return curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

std::string curlErrorText(CURLcode code, const char* buffer) {
  if (buffer != nullptr && buffer[0] != '\0') return buffer;
  return curl_easy_strerror(code);
}

}  // namespace

struct SecureClient::Hop {
  CURLcode code = CURLE_OK;
  std::string errorText;
  long status = 0;
  HopState state;
  bool pinMismatch = false;
  std::string redirectTarget;  // absolute, as curl resolved it against the request URL
};

SecureClient::SecureClient(std::chrono::milliseconds timeout, std::optional<PeerCertificateCheck> pinCheck,
                           TransportOverrides transport)
    : timeout_(timeout), pinCheck_(std::move(pinCheck)), transport_(std::move(transport)) {}

SecureClient::Hop SecureClient::transfer(const ClientRequest& request, Clock::time_point deadline,
                                         std::size_t bodyCap) const {
  Hop hop;
  ensureCurlInitialised();
  EasyHandle easy(curl_easy_init());
  if (!easy) {
    hop.code = CURLE_FAILED_INIT;
    hop.errorText = curl_easy_strerror(hop.code);
    return hop;
  }
  CURL* h = easy.get();
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  hop.state.easy = h;
  hop.state.cap = bodyCap;
  detail::TlsHook tls;
  tls.pinCheck = pinCheck_ ? &*pinCheck_ : nullptr;

  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) {
    hop.code = CURLE_OPERATION_TIMEDOUT;
    hop.errorText = curl_easy_strerror(hop.code);
    return hop;
  }

  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  // Every option that the gate's guarantees rest on must take; a curl that
  // refuses one (say, built without the TLS context hook) fails the request
  // instead of sending it with weaker settings.
  CURLcode setup = CURLE_OK;
  auto must = [&setup](CURLcode code) {
    if (setup == CURLE_OK) setup = code;
  };
  must(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  must(curl_easy_setopt(h, CURLOPT_CURLU, request.url.handle()));
  must(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
  must(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
  // Direct connections only: an empty proxy disables the proxy variables
  // of the environment, and "*" exempts every host from any proxy.
  must(curl_easy_setopt(h, CURLOPT_PROXY, ""));
  must(curl_easy_setopt(h, CURLOPT_NOPROXY, "*"));
  must(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left)));
  must(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(left)));
  must(curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L));
  must(curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L));
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 4096L);
  // TLS: 1.2 or later, verified peer and host name, no resumed sessions (a
  // resumed session would skip the certificate check).
  must(curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
  must(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  must(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  must(curl_easy_setopt(h, CURLOPT_SSL_SESSIONID_CACHE, 0L));
  must(curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, detail::configureTls));
  must(curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &tls));
  if (!transport_.caFile.empty()) must(curl_easy_setopt(h, CURLOPT_CAINFO, transport_.caFile.c_str()));
  HeaderList resolve;
  for (const std::string& entry : transport_.resolve) append(resolve, entry.c_str());
  if (resolve) must(curl_easy_setopt(h, CURLOPT_RESOLVE, resolve.get()));
  if (transport_.loopbackOnly) {
    must(curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, detail::openLoopbackSocket));
  }
  must(setMethod(h, request));
  HeaderList headers;
  for (const auto& [name, value] : request.headers) {
    // "Name;" is curl's form for a header with an empty value.
    append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
  }
  if (request.body) append(headers, "Expect:");
  if (headers) must(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
  must(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader));
  must(curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop.state));
  must(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody));
  must(curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop.state));
  if (setup != CURLE_OK) {
    hop.code = setup;
    hop.errorText = std::string("transport set-up: ") + curl_easy_strerror(setup);
    return hop;
  }

  hop.code = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &hop.status);
  hop.pinMismatch = tls.pinMismatch;
  if (hop.state.redirect) {
    hop.redirectTarget = resolveReference(request.url, hop.state.location);
    // Its header block is complete; whatever happened to its body (we stop
    // reading it) does not matter.
    hop.code = CURLE_OK;
  }
  if (hop.code != CURLE_OK) hop.errorText = curlErrorText(hop.code, errorBuffer);
  return hop;
}

SecureResponse SecureClient::Do(ClientRequest request, std::size_t bodyCap,
                                const RedirectCheck& checkRedirect) const {
  SecureResponse out;
  const std::string step = unicode::LowerSimple(request.method);
  const Clock::time_point deadline = Clock::now() + timeout_;
  for (;;) {
    Hop hop = transfer(request, deadline, bodyCap);
    if (hop.state.capExceeded) {
      out.error = Error("response body exceeded " + std::to_string(bodyCap) + " byte cap");
      return out;
    }
    if (hop.code != CURLE_OK) {
      if (hop.pinMismatch) {
        out.error = Error::Wrap(step, ErrPinMismatch);
      } else if (hop.state.headersDone) {
        out.error = Error::Wrap("read response body", hop.errorText);
      } else {
        out.error = Error::Wrap(step, hop.errorText);
      }
      return out;
    }
    if (!hop.state.redirect) {
      out.status = hop.status;
      out.body = std::move(hop.state.body);
      return out;
    }

    std::optional<ParsedURL> next;
    if (auto refusal = checkRedirect(hop.redirectTarget, next)) {
      out.error = Error::Wrap(step, refusal->ToError());
      out.policy = std::move(*refusal);
      return out;
    }
    if (!next) {  // a check that allows must hand back the target
      out.error = Error::Wrap(step, "redirect target not parsed");
      return out;
    }
    // 301, 302 and 303 turn a request other than GET or HEAD into a GET
    // without body; 307 and 308 repeat it as it was.
    if ((hop.status == 301 || hop.status == 302 || hop.status == 303) && request.method != "GET" &&
        request.method != "HEAD") {
      request.method = "GET";
      request.body.reset();
    }
    // Credentials never follow a redirect to another host.
    if (next->host() != request.url.host()) {
      std::erase_if(request.headers, [](const auto& header) {
        return header.first == "Authorization" || header.first == "Www-Authenticate" ||
               header.first == "Cookie" || header.first == "Cookie2";
      });
    }
    request.url = std::move(*next);
  }
}

SecureClient SecureClientPinned(std::chrono::milliseconds timeout, const std::vector<std::string>& pins,
                                const TransportOverrides& transport) {
  std::optional<PeerCertificateCheck> check;
  if (!pins.empty()) check = pinVerifier(pins);
  return SecureClient(timeout, std::move(check), transport);
}

}  // namespace ordavix::security
