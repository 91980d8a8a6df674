// A fresh folder under the temporary folder ($TMPDIR, else /tmp) for one
// test, removed with everything in it when the object goes.
//
//   TempDir dir;
//   Write(dir.file("out.pdf"));
//   EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.pdf"});
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordavix::testing {

class TempDir {
 public:
  // Throws std::runtime_error when the folder cannot be made.
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ordavix-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp " + tmpl + " failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

}  // namespace ordavix::testing
