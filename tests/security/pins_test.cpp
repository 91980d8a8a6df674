/*
 * Checks how a pin is computed from a DER certificate and how a list of configured pins is matched
 * against a presented chain. Certificates and expected pins both come from the shared test PKI.
 * One match between list and chain is enough, and the verifier answers with a plain bool;
 * ErrPinMismatch is the error value tested for the failing case.
 */
#include "internal/security/pins.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include "sandbox.h"
#include "test_pki.h"

namespace ordavix::security {
namespace {

using testing::Pki;
using testing::ReadAll;

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

TEST(SpkiPin, MatchesTheOpensslCommand) {
  const auto& pki = Pki();
  EXPECT_EQ(detail::spkiPinOfDer(ReadAll(pki.leafDerFile)), pki.leafPin);
  EXPECT_EQ(detail::spkiPinOfDer(ReadAll(pki.intermediateDerFile)), pki.intermediatePin);
  EXPECT_EQ(pki.leafPin.size(), 64u);
  // Input that yields no certificate gives an empty string, so callers have to tell an empty
  // result from a real pin.
  EXPECT_EQ(detail::spkiPinOfDer("not a certificate"), "");
  EXPECT_EQ(detail::spkiPin(nullptr), "");
}

TEST(PinVerifier, TableOfPinsAndPresentedChains) {
  const auto& pki = Pki();
  const std::string leaf = ReadAll(pki.leafDerFile);
  const std::string inter = ReadAll(pki.intermediateDerFile);
  struct Case {
    const char* name;
    std::vector<std::string> pins;
    std::vector<std::string> chain;
    bool want;
  };
  // A list of nothing but blanks accepts no chain, so it does not switch pinning off. The
  // 63-character row shows that a prefix of the right pin is no match.
  const Case cases[] = {
      {"leaf pin", {pki.leafPin}, {leaf, inter}, true},
      {"intermediate pin", {pki.intermediatePin}, {leaf, inter}, true},
      {"second of several pins", {std::string(64, 'a'), pki.intermediatePin}, {leaf, inter}, true},
      {"upper case and blanks", {"  " + upper(pki.leafPin) + "\t"}, {leaf, inter}, true},
      {"unparsable certificate skipped", {pki.intermediatePin}, {"garbage", inter}, true},
      {"wrong pin", {std::string(64, '0')}, {leaf, inter}, false},
      {"root not presented", {pki.rootPin}, {leaf, inter}, false},
      {"pin one character short", {pki.leafPin.substr(0, 63)}, {leaf, inter}, false},
      {"blank pins only", {" ", ""}, {leaf, inter}, false},
      {"no certificate presented", {pki.leafPin}, {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pinVerifier(c.pins)(c.chain), c.want) << c.name;
}

TEST(PinVerifier, NormalisePins) {
  // Blank entries vanish and the others keep their order: of four entries two remain, trimmed and
  // in lower case.
  EXPECT_EQ(detail::normalisePins({" AbC ", "", "\t", "def"}), (std::vector<std::string>{"abc", "def"}));
}

TEST(PinVerifier, MismatchErrorText) {
  EXPECT_EQ(ErrPinMismatch.message(),
            "tls pin: no certificate in peer chain matches the configured SPKI pins");
  EXPECT_TRUE(ErrPinMismatch.Is(kPinMismatch));
}

}  // namespace
}  // namespace ordavix::security
