// Public-key pins: the lower-case hex SHA-256 digest (64 characters) of a
// certificate's DER SubjectPublicKeyInfo.
//
//   PeerCertificateCheck check = pinVerifier({"9f86d08...", "..."});
//   bool accepted = check(derCertificatesAsPresented);   // false: ErrPinMismatch
//
// Any certificate the peer presents may match (leaf or intermediate), which
// curl's own pinning does not offer: it looks at the leaf only.
//
// Thread-safety: pure functions; a check holds its own copy of the pins and
// may be called from several threads at once.
#pragma once

#include <openssl/x509.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace ordavix::security {

inline constexpr ErrorKind kPinMismatch{"tls pin mismatch"};
inline const Error ErrPinMismatch{"tls pin: no certificate in peer chain matches the configured SPKI pins",
                                  kPinMismatch};

// Answers whether the certificates the peer presented (DER, in the order
// presented) satisfy the pins.
using PeerCertificateCheck = std::function<bool(const std::vector<std::string>& derCertificates)>;

// The check for the configured pins: it refuses when no pin remains after
// normalising or no certificate was presented; otherwise it accepts at the
// first certificate whose pin equals a configured one (compared in constant
// time), skipping certificates that do not parse.
PeerCertificateCheck pinVerifier(const std::vector<std::string>& pins);

// Exposed for tests.
namespace detail {

// The pin of a certificate; "" for a null certificate.
std::string spkiPin(const X509* cert);
// The pin of a DER certificate; "" when it does not parse.
std::string spkiPinOfDer(std::string_view der);

// Configured pins trimmed and lower-cased, empty ones dropped.
std::vector<std::string> normalisePins(const std::vector<std::string>& pins);

}  // namespace detail
}  // namespace ordavix::security
