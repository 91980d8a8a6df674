// Fuzz helpers: the readers take paths, so each input is written to one file
// in a folder of this process's own, replaced by every next input.
//
//   std::string path = FuzzInputFile(data, size, "input.docx");
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ordavix::fuzz {

inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ordavix-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    return pattern;
  }();
  return folder;
}

inline std::string FuzzInputFile(const uint8_t* data, size_t size, const char* name) {
  std::string path = FuzzFolder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
  return path;
}

}  // namespace ordavix::fuzz
