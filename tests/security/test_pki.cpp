/*
 * Builds the throwaway certificates and temporary folders the tests share. The first call of Pki()
 * runs makePki, which writes extension files into a new folder, has openssl issue two hierarchies
 * there through RunShell, and keeps the resulting paths and pins in a static that later calls
 * return. MakeTempDir records its folders in one mutex-guarded list, whose destructor deletes them
 * at process exit. Failures are reported as gtest failures rather than exceptions, so execution
 * goes on with whatever strings came back.
 */
#include "test_pki.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace ordavix::security::testing {

namespace {

struct TempDirs {
  std::mutex lock;
  std::vector<std::string> dirs;
  // Runs during static destruction, where an escaping exception would end the process; the
  // error_code overload keeps a folder that can't be removed from throwing.
  ~TempDirs() {
    for (const auto& d : dirs) {
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  }
};

TempDirs& tempDirs() {
  static TempDirs dirs;
  return dirs;
}

// Returns void because ASSERT_NE needs it. A failed open leaves this function but not its caller.
void writeFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// Hashes the DER public key, not the whole certificate, and keeps what follows the last "= ":
// "(stdin)= 3fa1\n" has it at 7, so substr(9) and the trimming give "3fa1".
std::string pinOf(const std::string& certFile) {
  std::string out =
      RunShell("openssl x509 -in '" + certFile +
               "' -pubkey -noout | openssl pkey -pubin -outform DER | openssl dgst -sha256 -hex");
  auto eq = out.rfind("= ");
  std::string pin = eq == std::string::npos ? out : out.substr(eq + 2);
  while (!pin.empty() && (pin.back() == '\n' || pin.back() == ' ')) pin.pop_back();
  return pin;
}

const char* kNewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

TestPki makePki() {
  TestPki p;
  p.dir = MakeTempDir();
  const std::string d = p.dir + "/";
  writeFile(d + "ca.ext",
            "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
            "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n");
  // pathlen:0 lets the intermediate sign leaves but no further CA.
  writeFile(d + "inter.ext",
            "basicConstraints=critical,CA:TRUE,pathlen:0\nkeyUsage=critical,keyCertSign,cRLSign\n"
            "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n");
  writeFile(d + "leaf.ext",
            "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
            "extendedKeyUsage=serverAuth\n"
            "subjectAltName=DNS:update.test,DNS:mirror.test,DNS:evil.test,DNS:localhost,IP:127.0.0.1\n"
            "authorityKeyIdentifier=keyid\n");
  auto selfSigned = [&](const std::string& name, const std::string& cn) {
    RunShell("cd '" + d + "' && openssl req -x509 -new " + kNewKey + " -keyout " + name + ".key -out " +
             name + ".pem -days 2 -subj '/CN=" + cn +
             "' -addext basicConstraints=critical,CA:TRUE"
             " -addext keyUsage=critical,keyCertSign,cRLSign 2>&1");
  };
  // Signs with the .pem and .key of ca, so that CA must have been made earlier: root, then inter,
  // then leaf. The 2>&1 brings openssl's messages into the output RunShell prints on failure.
  auto issued = [&](const std::string& name, const std::string& cn, const std::string& ca,
                    const std::string& ext) {
    RunShell("cd '" + d + "' && openssl req -new " + kNewKey + " -keyout " + name + ".key -out " + name +
             ".csr -subj '/CN=" + cn + "' 2>&1 && openssl x509 -req -in " + name + ".csr -CA " + ca +
             ".pem -CAkey " + ca + ".key -CAcreateserial -out " + name + ".pem -days 2 -extfile " + ext +
             " 2>&1");
  };
  selfSigned("root", "Test Root CA");
  issued("inter", "Test Intermediate CA", "root", "inter.ext");
  issued("leaf", "update.test", "inter", "leaf.ext");
  selfSigned("rogue-root", "Untrusted Root CA");
  issued("rogue-leaf", "update.test", "rogue-root", "leaf.ext");
  // The leaf goes first in both bundles, the order in which SSL_CTX_use_certificate_chain_file
  // expects them.
  RunShell("cd '" + d +
           "' && cat leaf.pem inter.pem > chain.pem && cat rogue-leaf.pem rogue-root.pem > rogue.pem"
           " && openssl x509 -in leaf.pem -outform DER -out leaf.der"
           " && openssl x509 -in inter.pem -outform DER -out inter.der");
  p.rootCert = d + "root.pem";
  p.chain = d + "chain.pem";
  p.leafKey = d + "leaf.key";
  p.rogueChain = d + "rogue.pem";
  p.rogueKey = d + "rogue-leaf.key";
  p.rootPin = pinOf(d + "root.pem");
  p.intermediatePin = pinOf(d + "inter.pem");
  p.leafPin = pinOf(d + "leaf.pem");
  p.roguePin = pinOf(d + "rogue-leaf.pem");
  p.leafDerFile = d + "leaf.der";
  p.intermediateDerFile = d + "inter.der";
  return p;
}

}  // namespace

std::string RunShell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "popen failed: " << command;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = ::pclose(pipe);
  // A command killed by a signal has no exit code, so WIFEXITED is checked first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ADD_FAILURE() << "command failed: " << command << "\n" << out;
  return out;
}

std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ordavix-sec-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern itself then holds the real folder name.
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return {};
  }
  std::lock_guard<std::mutex> hold(tempDirs().lock);
  tempDirs().dirs.push_back(pattern);
  return pattern;
}

const TestPki& Pki() {
  static const TestPki pki = makePki();
  return pki;
}

}  // namespace ordavix::security::testing
