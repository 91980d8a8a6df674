// EntryCopier: the data side of copying a zip package. For a directory record
// listed by ZipReader it gives the entry's full header (local extra data
// included), its bytes inflated through a cap, or copies its raw compressed
// bytes into a PackageWriter without recompressing them.
//
//   ZipReader zip = ZipReader::Open(src);              // the directory
//   EntryCopier data = EntryCopier::Open(src);         // a second read-only handle
//   for (const ZipEntry& e : zip.Entries()) {
//     EntryHeader h = data.Header(e, cleanedName);
//     if (transform) out.Add(h, f(data.ReadAll(e, cleanedName, kMaxEntryUncompressed)));
//     else data.CopyRaw(e, h, out, kMaxEntryUncompressed);
//   }
//
// A raw copy still inflates the data on the side, so the per-entry limit holds
// on the bytes actually stored and a damaged entry (bad checksum, truncated
// stream) fails as it would when read. Only stored and deflated entries are
// supported; encrypted ones are refused. The file is opened read-only and
// closed when the copier is destroyed. Not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/docs/package_writer.h"
#include "internal/docs/zip_reader.h"

namespace ordavix::docs {

// An entry name made safe to write: "\" becomes "/", empty and ".." segments
// are dropped ("../../word/document.xml" -> "word/document.xml"); may be empty.
std::string sanitizeZipEntryName(std::string_view name);

class EntryCopier {
 public:
  // Errors as ZipReader::Open.
  static EntryCopier Open(const std::string& path);
  EntryCopier(EntryCopier&& other) noexcept;
  EntryCopier& operator=(EntryCopier&&) = delete;
  EntryCopier(const EntryCopier&) = delete;
  ~EntryCopier();

  // The entry's header with `name` in place of the stored name.
  EntryHeader Header(const ZipEntry& entry, std::string_view name);
  // The inflated bytes; more than cap bytes fail with EntryReadLimitError(name, cap).
  std::string ReadAll(const ZipEntry& entry, std::string_view name, uint64_t cap);
  // Copies the compressed bytes as a new entry with the given header.
  void CopyRaw(const ZipEntry& entry, const EntryHeader& header, PackageWriter& out, uint64_t cap);

 private:
  explicit EntryCopier(void* handle) : handle_(handle) {}
  void seek(const ZipEntry& entry);
  void* handle_;  // unzFile
};

}  // namespace ordavix::docs
