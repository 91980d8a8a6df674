// Test helper: writes small zip packages with minizip, including forged
// declared sizes and compression methods, into a private temporary folder.
//
//   TempDir dir;
//   WriteZip(dir.file("a.docx"), {{"word/document.xml", "<w:p/>"}});
#pragma once

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "internal/base/error.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

namespace ordavix::docs::testing {

// One entry to write. The constructor lets a test give just a name and data in braces; the forged
// size and the method are optional.
struct ZipItem {
  ZipItem(std::string n, std::string d, std::optional<std::uint64_t> declared = std::nullopt,
          int m = Z_DEFLATED)
      : name(std::move(n)), data(std::move(d)), declaredSize(declared), method(m) {}
  std::string name;
  std::string data;
  std::optional<std::uint64_t> declaredSize;  // forged uncompressed size (stored raw)
  int method;                                 // other than 0 or 8: written raw, as is
};

inline std::string ReadFileBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("open " + path);
  std::string out;
  char buf[65536];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Works in two passes: minizip writes the package, then the bytes are read back and the method
// fields of entries with other methods are overwritten. The compressed data itself is never
// converted to that method.
inline void WriteZip(const std::string& path, const std::vector<ZipItem>& items) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zf == nullptr) throw std::runtime_error("zipOpen64 " + path);
  for (const auto& it : items) {
    bool raw = it.declaredSize.has_value() || (it.method != Z_DEFLATED && it.method != 0);
    // Raw entries are written as stored. One with a declared size and the default method therefore
    // stays stored, since the second pass skips methods 0 and 8.
    int method = raw ? 0 : it.method;
    zip_fileinfo info{};
    if (zipOpenNewFileInZip3_64(zf, it.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                nullptr, 0, 0) != ZIP_OK ||
        zipWriteInFileInZip(zf, it.data.data(), static_cast<unsigned>(it.data.size())) != ZIP_OK) {
      throw std::runtime_error("zip entry " + it.name);
    }
    if (raw) {
      // In raw mode minizip does not compute the checksum or the uncompressed size; both must be
      // passed when the entry is closed.
      auto crc = crc32(0, reinterpret_cast<const Bytef*>(it.data.data()), static_cast<uInt>(it.data.size()));
      zipCloseFileInZipRaw64(zf, it.declaredSize.value_or(it.data.size()), crc);
    } else {
      zipCloseFileInZip(zf);
    }
  }
  zipClose(zf, nullptr);
  // minizip writes only stored and deflated entries: patch other methods in.
  std::string bytes = ReadFileBytes(path);
  for (const auto& it : items) {
    if (it.method == 0 || it.method == Z_DEFLATED) continue;
    // The method appears in the local header and again in the central directory, at different
    // offsets, and both copies must agree. Each tuple holds the signature, then the offsets of the
    // method, the name length and the name.
    for (auto [sig, methodAt, nameLenAt, nameAt] : {std::tuple{std::string("PK\3\4", 4), 8u, 26u, 30u},
                                                    std::tuple{std::string("PK\1\2", 4), 10u, 28u, 46u}}) {
      for (std::size_t at = bytes.find(sig); at != std::string::npos; at = bytes.find(sig, at + 4)) {
        // The name length is a little-endian 16-bit field.
        auto len = static_cast<unsigned char>(bytes[at + nameLenAt]) |
                   static_cast<unsigned char>(bytes[at + nameLenAt + 1]) << 8;
        // Other entries, and signatures that merely occur inside data, are passed over by
        // comparing the name.
        if (bytes.compare(at + nameAt, static_cast<std::size_t>(len), it.name) != 0) continue;
        bytes[at + methodAt] = static_cast<char>(it.method);
        // The high byte is zeroed, so methods up to 255 can be written.
        bytes[at + methodAt + 1] = 0;
      }
    }
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The environment variable wins over the path compiled in, and the current directory is the last
// resort.
inline std::string FixturePath(const std::string& name) {
  const char* d = std::getenv("ORDAVIX_SOURCE_DIR");
#ifdef ORDAVIX_SOURCE_DIR
  if (!d) d = ORDAVIX_SOURCE_DIR;
#endif
  return std::string(d ? d : ".") + "/tests/fixtures/docs/" + name;
}

using ordavix::testing::ErrorOf;
using ordavix::testing::TempDir;

}  // namespace ordavix::docs::testing
