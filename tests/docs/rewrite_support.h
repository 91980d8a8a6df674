// Helpers of the DOCX rewriting tests: crafted packages written with minizip
// directly (not through the code under test), and reading a package back.
#pragma once

#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/zip_reader.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

namespace ordavix::docs::rewrite_test {

namespace fs = std::filesystem;

struct CraftedEntry {
  std::string name;
  std::string data;
  int method = Z_DEFLATED;
  // When set, the directory declares this uncompressed size (the data is
  // written raw, stored), whatever the data holds.
  std::optional<uint64_t> declaredSize = std::nullopt;
  int level = Z_DEFAULT_COMPRESSION;  // of a deflated entry
};

inline void writePackage(const std::string& path, const std::vector<CraftedEntry>& entries) {
  zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (z == nullptr) throw std::runtime_error("cannot create " + path);
  for (const auto& e : entries) {
    zip_fileinfo info{};
    info.dosDate = 0x58210000;  // 2024-01-01
    bool raw = e.declaredSize.has_value();
    int method = raw ? 0 : e.method;
    zipOpenNewFileInZip2_64(z, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                            method ? e.level : 0, raw ? 1 : 0, 0);
    zipWriteInFileInZip(z, e.data.data(), static_cast<unsigned>(e.data.size()));
    if (raw) {
      uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
      zipCloseFileInZipRaw64(z, *e.declaredSize, crc);
    } else {
      zipCloseFileInZip(z);
    }
  }
  zipClose(z, nullptr);
}

// Every entry's name and inflated bytes, in directory order.
inline std::vector<std::pair<std::string, std::string>> readPackage(const std::string& path) {
  ZipReader zip = ZipReader::Open(path);
  std::vector<std::pair<std::string, std::string>> out;
  for (const ZipEntry& e : zip.Entries()) {
    out.emplace_back(e.Name, zip.OpenEntry(e, kMaxEntryUncompressed).ReadAll());
  }
  return out;
}

inline std::string partOf(const std::string& path, const std::string& name) {
  for (auto& [n, data] : readPackage(path)) {
    if (n == name) return data;
  }
  throw std::runtime_error("no entry " + name);
}

inline std::string readFileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline const std::string kW = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

inline std::string wordDocument(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "<w:document " +
         kW + "><w:body>" + body + "</w:body></w:document>";
}

using ordavix::testing::ErrorOf;

}  // namespace ordavix::docs::rewrite_test
