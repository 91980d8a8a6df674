// ZipReader: read-only access to a zip package (DOCX) through minizip.
//
//   ZipReader zip = ZipReader::Open(path);          // throws Error
//   CheckPackageLimits(zip.Entries());              // package_limits.h
//   if (const ZipEntry* e = zip.Find("word/document.xml")) {
//     ZipEntryStream in = zip.OpenEntry(*e);        // at most kMaxEntryUncompressed bytes
//     char buf[65536];
//     while (std::size_t n = in.Read(buf, sizeof buf)) consume(buf, n);
//   }
//
// The file is opened for reading only and closed when the reader is destroyed.
// Entries() lists the central directory in its stored order; names are the
// stored bytes, unchanged. At most one entry stream is open at a time per
// reader, and a stream must not outlive its reader. Neither type is safe to use
// from two threads at once; separate readers on one file are independent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/zip_entry.h"

namespace ordavix::docs {

// Raised by an entry stream that would deliver more bytes than its cap.
inline constexpr ErrorKind kEntryTooLarge{"entry too large"};
// That error: "entry <quoted name> exceeded <limit> byte per-entry
// decompression limit" (kind kEntryTooLarge).
Error EntryReadLimitError(std::string_view name, std::uint64_t limit);

class ZipReader;

// The decompressed bytes of one entry. Read() returns 0 at the end; it throws
// Error on a damaged entry, a checksum mismatch at the end, a stream that
// ends before its declared size ("zip: truncated entry <quoted name>"), or when more than
// `cap` bytes would be delivered ("entry <quoted name> exceeded <n> byte per-entry
// decompression limit", kind kEntryTooLarge). Never more than cap + 1 bytes
// are decompressed.
class ZipEntryStream {
 public:
  ZipEntryStream(ZipEntryStream&& other) noexcept;
  ZipEntryStream& operator=(ZipEntryStream&&) = delete;
  ZipEntryStream(const ZipEntryStream&) = delete;
  ~ZipEntryStream();

  std::size_t Read(char* buf, std::size_t size);
  // The rest of the entry as one string (same cap and errors as Read).
  std::string ReadAll();
  // Closes the entry, checking its checksum when it was read to the end.
  void Close();

 private:
  friend class ZipReader;
  ZipEntryStream(void* handle, std::string name, std::uint64_t cap, std::uint64_t declared);
  void* handle_;  // the reader's unzFile; nullptr when closed
  std::string name_;
  std::uint64_t cap_;
  std::uint64_t declared_;
  std::uint64_t delivered_ = 0;
  bool atEnd_ = false;
};

class ZipReader {
 public:
  // Opens the file and reads its central directory. Errors: "open <name>: <reason>"
  // (kind kNotExist when the file is missing; "not a regular file (a FIFO)"
  // and the like, see regular_file.h), "zip: not a valid zip file" (also for
  // a file that does not start with a zip entry), "zip: entry <quoted name> overlaps the
  // data of entry <quoted name>" (two records sharing bytes), and "zip: ..." texts for a
  // damaged directory.
  static ZipReader Open(const std::string& path);

  ZipReader(ZipReader&& other) noexcept;
  ZipReader& operator=(ZipReader&&) = delete;
  ZipReader(const ZipReader&) = delete;
  ~ZipReader();

  // Every directory record, in stored order.
  const std::vector<ZipEntry>& Entries() const { return entries_; }
  // The first entry named exactly `name` (byte-wise), or nullptr.
  const ZipEntry* Find(std::string_view name) const;
  // Opens an entry of this reader for reading, capped at `cap` bytes.
  // Errors: "zip: unsupported compression method <n>", "zip: encrypted entry",
  // "zip: ..." for a damaged local header.
  ZipEntryStream OpenEntry(const ZipEntry& entry, std::uint64_t cap);

 private:
  explicit ZipReader(void* handle) : handle_(handle) {}
  void* handle_;  // unzFile
  std::vector<ZipEntry> entries_;
};

// The text of a minizip or zlib result code in words ("zip: checksum error",
// "zip: truncated entry \"word/document.xml\"" when the entry is named).
std::string ZipErrorText(int code, std::string_view entry = {});

}  // namespace ordavix::docs
