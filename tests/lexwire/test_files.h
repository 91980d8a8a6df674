// Paths of the tokenizer fixtures, and small definitions written by tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ordavix::lexwire::testing {

inline std::string Fixture(const std::string& name) {
  return std::string(ORDAVIX_SOURCE_DIR) + "/tests/fixtures/tokenizers/" + name;
}

// A tiny Unigram definition without unknown token: any character outside
// "abc" and the space marker makes encoding fail.
inline const char* kNoUnkJson = R"({"version":"1.0","added_tokens":[],"normalizer":null,
  "pre_tokenizer":{"type":"Metaspace","replacement":"\u2581","prepend_scheme":"always","split":true},
  "post_processor":null,"decoder":null,
  "model":{"type":"Unigram","unk_id":null,"vocab":[["\u2581",-1.0],["a",-2.0],["b",-2.0],["c",-2.0],["ab",-1.5]]}})";

// Writes text to a file in the temporary folder and removes it again.
struct TempFile {
  std::filesystem::path path;
  explicit TempFile(const std::string& name, const std::string& text) {
    path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << text;
  }
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

}  // namespace ordavix::lexwire::testing
