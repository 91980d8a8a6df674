// Internal to the client: the callbacks that curl calls into during a
// transfer, for the TLS set-up and for opening sockets.
#pragma once

#include <curl/curl.h>

#include "internal/security/pins.h"

namespace ordavix::security::detail {

// Per-transfer TLS state handed to curl as CURLOPT_SSL_CTX_DATA.
struct TlsHook {
  const PeerCertificateCheck* pinCheck = nullptr;  // null: no pins configured
  bool pinMismatch = false;                        // set when the pin check refused the peer
};

// CURLOPT_SSL_CTX_FUNCTION: TLS 1.2 as the floor and, with pins, a
// certificate check that runs OpenSSL's ordinary verification first and
// then the pins over every certificate the peer presented.
CURLcode configureTls(CURL* easy, void* sslContext, void* hook);

// CURLOPT_OPENSOCKETFUNCTION for tests: opens sockets to loopback addresses
// only and refuses every other address.
curl_socket_t openLoopbackSocket(void* unused, curlsocktype purpose, struct curl_sockaddr* address);

}  // namespace ordavix::security::detail
