/*
 * Supplies the callbacks that curl runs while it connects. One sets the TLS floor and, when pins
 * are configured, puts a verification callback into OpenSSL that checks the chain first and the
 * pins second. That callback reports a pin refusal through the shared TlsHook, which therefore has
 * to outlive the connection. The other callback limits sockets to loopback addresses.
 */
#include "internal/security/transport_hooks.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <string>
#include <vector>

namespace ordavix::security::detail {

namespace {

std::string toDer(X509* cert) {
  unsigned char* der = nullptr;
  // With a null output pointer OpenSSL allocates the buffer itself, hence OPENSSL_free below. A
  // failed encoding yields an empty string.
  int size = i2d_X509(cert, &der);
  if (size <= 0 || der == nullptr) return {};
  std::string out(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
  OPENSSL_free(der);
  return out;
}

// Replaces OpenSSL's certificate verification for the connection: the
// ordinary chain verification, then the pins. The untrusted stack of the
// store context is the chain as the peer sent it, leaf first.
int verifyThenCheckPins(X509_STORE_CTX* store, void* arg) {
  auto* hook = static_cast<TlsHook*>(arg);
  int verified = X509_verify_cert(store);
  // A chain that failed verification is returned as failed before the pins are looked at, so a
  // matching pin cannot rescue it.
  if (verified <= 0 || hook == nullptr || hook->pinCheck == nullptr) return verified;
  std::vector<std::string> presented;
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_untrusted(store);
  for (int i = 0; chain != nullptr && i < sk_X509_num(chain); ++i) {
    presented.push_back(toDer(sk_X509_value(chain, i)));
  }
  if (presented.empty()) {
    if (X509* leaf = X509_STORE_CTX_get0_cert(store)) presented.push_back(toDer(leaf));
  }
  bool accepted = false;
  // An exception must not unwind through OpenSSL's C frames; a check that throws counts as a
  // refusal.
  try {
    accepted = (*hook->pinCheck)(presented);
  } catch (...) {
    accepted = false;
  }
  if (accepted) return 1;
  // The flag lets the code that owns the hook tell a pin refusal from an ordinary certificate
  // failure.
  hook->pinMismatch = true;
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

bool loopbackAddress(const struct sockaddr* sa) {
  if (sa->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(sa);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (sa->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(sa);
    if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace

CURLcode configureTls(CURL*, void* sslContext, void* hook) {
  auto* ctx = static_cast<SSL_CTX*>(sslContext);
  if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1) return CURLE_SSL_CONNECT_ERROR;
  auto* tls = static_cast<TlsHook*>(hook);
  // Without pins the callback is left alone and OpenSSL's own verification stays in force.
  if (tls != nullptr && tls->pinCheck != nullptr)
    SSL_CTX_set_cert_verify_callback(ctx, verifyThenCheckPins, tls);
  return CURLE_OK;
}

curl_socket_t openLoopbackSocket(void*, curlsocktype, struct curl_sockaddr* address) {
  if (!loopbackAddress(&address->addr)) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace ordavix::security::detail
