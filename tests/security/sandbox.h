// Test helpers: a temporary home folder (so the logs land in a sandbox) and
// reading a log back.
#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_pki.h"

namespace ordavix::security::testing {

// Points HOME at a fresh temporary folder for its lifetime.
class HomeSandbox {
 public:
  HomeSandbox() : dir_(MakeTempDir()) {
    if (const char* h = std::getenv("HOME")) saved_ = h;
    ::setenv("HOME", dir_.c_str(), 1);
  }
  ~HomeSandbox() {
    if (saved_) {
      ::setenv("HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  const std::string& dir() const { return dir_; }
  std::string auditLog() const { return dir_ + "/.ordavix/audit.log"; }
  std::string errorLog() const { return dir_ + "/.ordavix/errors.log"; }

 private:
  std::string dir_;
  std::optional<std::string> saved_;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file's lines without their line feeds (a missing file has none).
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string text = ReadAll(path);
  std::size_t start = 0;
  while (start < text.size()) {
    auto nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace ordavix::security::testing
