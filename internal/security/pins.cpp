/*
 * Turns certificates into SHA-256 pins of their public keys and compares these with the configured
 * ones. pinVerifier normalises the configured pins once and returns a check that hashes the
 * presented certificates in turn until one matches. Failure to parse or hash yields an empty pin,
 * which the check skips, so it can never count as a match.
 */
#include "internal/security/pins.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "internal/base/unicode.h"

namespace ordavix::security {

namespace {

std::string hexDigest(const unsigned char* data, std::size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High four bits first: 0x9f gives '9', then 'f'.
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0F]);
  }
  return out;
}

bool equalInConstantTime(const std::string& a, const std::string& b) {
  // CRYPTO_memcmp reads a.size() bytes from both, so the sizes must be compared first.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string detail::spkiPin(const X509* cert) {
  if (cert == nullptr) return {};
  X509_PUBKEY* key = X509_get_X509_PUBKEY(cert);
  unsigned char* der = nullptr;
  // A null der makes OpenSSL allocate the buffer, so it must be released with OPENSSL_free.
  int size = i2d_X509_PUBKEY(key, &der);
  if (size <= 0 || der == nullptr) return {};
  std::string pin = hexDigest(der, static_cast<std::size_t>(size));
  OPENSSL_free(der);
  return pin;
}

std::string detail::spkiPinOfDer(std::string_view der) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (cert == nullptr) return {};
  std::string pin = detail::spkiPin(cert);
  X509_free(cert);
  return pin;
}

std::vector<std::string> detail::normalisePins(const std::vector<std::string>& pins) {
  std::vector<std::string> out;
  for (const std::string& pin : pins) {
    std::string_view trimmed = unicode::TrimWhiteSpace(pin);
    // hexDigest emits lower-case digits, so a pin configured in upper case would otherwise never
    // match.
    if (!trimmed.empty()) out.push_back(unicode::LowerSimple(trimmed));
  }
  return out;
}

PeerCertificateCheck pinVerifier(const std::vector<std::string>& pins) {
  return [wanted = detail::normalisePins(pins)](const std::vector<std::string>& derCertificates) {
    if (wanted.empty() || derCertificates.empty()) return false;
    for (const std::string& der : derCertificates) {
      std::string pin = detail::spkiPinOfDer(der);
      if (pin.empty()) continue;
      for (const std::string& w : wanted) {
        if (equalInConstantTime(pin, w)) return true;
      }
    }
    return false;
  };
}

}  // namespace ordavix::security
