// PackageWriter: writes a zip package (a DOCX) into an open file through
// minizip, entry by entry, either from uncompressed bytes (deflated or stored)
// or from the raw compressed bytes of a source entry, which are copied without
// being inflated and deflated again.
//
//   PackageWriter zip(tmp.file());              // the FILE* stays the caller's
//   zip.Add(header, transformedBytes);
//   zip.BeginRaw(header, method, level);
//   zip.WriteRaw(chunk); ...
//   zip.EndRaw(uncompressedSize, crc);
//   zip.Finish();                               // central directory; no archive comment
//
// The writer never closes the FILE*. Errors throw Error in words ("zip: write
// failed: no space left on device").
// A writer destroyed without Finish abandons the archive (its file is the
// caller's to remove). Not thread-safe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace ordavix::docs {

// What a new entry takes over from its source: everything but sizes and checksum.
struct EntryHeader {
  std::string Name;
  int Method = 8;  // 0 stored, 8 deflate
  unsigned Flag = 0;
  uint32_t DosDate = 0;
  uint32_t InternalAttributes = 0;
  uint32_t ExternalAttributes = 0;
  unsigned VersionMadeBy = 0;
  std::string LocalExtra;   // extra data of the local header
  std::string GlobalExtra;  // extra data of the directory record
  std::string Comment;
};

class PackageWriter {
 public:
  explicit PackageWriter(std::FILE* file);
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;
  ~PackageWriter();

  // One entry from its uncompressed bytes, compressed by the header's method.
  void Add(const EntryHeader& header, std::string_view data);
  // One entry from raw compressed bytes of the given method and level flags.
  void BeginRaw(const EntryHeader& header, int method, int level);
  void WriteRaw(std::string_view chunk);
  void EndRaw(uint64_t uncompressedSize, uint32_t crc);
  // Writes the central directory. Throws on failure.
  void Finish();
  // Closes the archive ignoring every error (after a failure).
  void Abandon();

 private:
  void open(const EntryHeader& header, int method, int level, bool raw);
  void* zip_;           // zipFile; nullptr once finished
  int writeErrno_ = 0;  // why the file refused a write, when it did
};

}  // namespace ordavix::docs
