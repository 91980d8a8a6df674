/*
 * Judges a package by the metadata in its directory alone, without opening an entry, and throws at
 * the first limit exceeded.
 */
#include "internal/docs/package_limits.h"

#include <string>

#include "internal/base/error.h"
#include "internal/docs/quote.h"

namespace ordavix::docs {

void CheckPackageLimits(const std::vector<ZipEntry>& entries) {
  if (entries.size() > kMaxPackageEntries) {
    throw Error("DOCX has " + std::to_string(entries.size()) + " entries, exceeds limit of " +
                std::to_string(kMaxPackageEntries));
  }
  std::uint64_t total = 0;
  for (const auto& e : entries) {
    if (e.UncompressedSize > kMaxEntryUncompressed) {
      throw Error("entry " + Quote(e.Name) + " declares " + std::to_string(e.UncompressedSize) +
                  " bytes uncompressed, exceeds " + std::to_string(kMaxEntryUncompressed) +
                  " byte per-entry limit");
    }
    total += e.UncompressedSize;  // each term is at most 100 MiB: no overflow
    // Checked inside the loop, so the scan stops at the entry that crosses the limit: five entries
    // of 104857600 bytes sum to exactly 524288000 and pass, one further byte throws.
    if (total > kMaxPackageUncompressed) {
      throw Error("DOCX declared uncompressed total exceeds " + std::to_string(kMaxPackageUncompressed) +
                  " bytes");
    }
  }
}

}  // namespace ordavix::docs
