// Test certificates made with the openssl command at test time, in a
// temporary folder that lives as long as the test process:
//   root CA -> intermediate CA -> leaf (update.test, mirror.test, evil.test,
//   localhost, 127.0.0.1), and a second, untrusted root with its own leaf for
//   the same names.
#pragma once

#include <string>

namespace ordavix::security::testing {

struct TestPki {
  std::string dir;
  std::string rootCert;  // the trusted CA (give to the client as its CA file)
  std::string chain;     // leaf + intermediate, as the server presents them
  std::string leafKey;
  std::string rogueChain;  // leaf signed by the untrusted root, + that root
  std::string rogueKey;
  // SHA-256 SPKI pins computed by the openssl command (an independent oracle).
  std::string rootPin, intermediatePin, leafPin, roguePin;
  std::string leafDerFile, intermediateDerFile;
};

// Made once per process; the folder is removed at exit.
const TestPki& Pki();

// Runs a shell command; returns its stdout. Fails the test on a non-zero exit.
std::string RunShell(const std::string& command);

// A fresh empty folder under the system's temporary folder, removed at exit.
std::string MakeTempDir();

}  // namespace ordavix::security::testing
