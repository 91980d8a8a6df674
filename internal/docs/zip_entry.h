// ZipEntry: one record of a zip package's central directory, as the reader
// lists it and the limits and the copier use it.
#pragma once

#include <cstdint>
#include <string>

namespace ordavix::docs {

// One central-directory record: what a copy of the entry needs besides its bytes.
struct ZipEntry {
  std::string Name;                    // as stored (no cleaning)
  std::uint64_t UncompressedSize = 0;  // declared; the content may differ
  std::uint64_t CompressedSize = 0;
  int Method = 0;             // 0 stored, 8 deflate
  unsigned Flag = 0;          // general-purpose bit flag
  std::uint32_t DosDate = 0;  // modification time, DOS format
  std::uint32_t InternalAttributes = 0;
  std::uint32_t ExternalAttributes = 0;
  std::uint32_t Crc = 0;
  std::string ExtraField;  // central-directory extra data
  std::string Comment;
  // Position of the record in the directory, for OpenEntry.
  std::uint64_t DirectoryOffset = 0;
  std::uint64_t EntryNumber = 0;
};

}  // namespace ordavix::docs
