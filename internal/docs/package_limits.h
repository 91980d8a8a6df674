// Package limits: the bounds every reader and writer of a DOCX package holds
// to, so that a small crafted file cannot make us allocate or inflate without
// end.
//
//   ZipReader zip = ZipReader::Open(path);
//   CheckPackageLimits(zip.Entries());   // throws Error, e.g.
//   // "DOCX has 1001 entries, exceeds limit of 1000"
//   ZipEntryStream in = zip.OpenEntry(entry, kMaxEntryUncompressed);
//
// Callers put their own step in front ("redact: ", "docx open: "). Entry
// streams enforce the per-entry limit on the bytes actually read (see
// zip_reader.h, EntryReadLimitError). Pure, thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "internal/docs/zip_entry.h"

namespace ordavix::docs {

inline constexpr std::size_t kMaxPackageEntries = 1000;
// One entry, declared and read: 100 MiB.
inline constexpr std::uint64_t kMaxEntryUncompressed = 104857600;
// Running sum of the declared sizes of all entries: 500 MiB.
inline constexpr std::uint64_t kMaxPackageUncompressed = 524288000;

// Checks, in this order: the entry count ("DOCX has <n> entries, exceeds limit
// of <n>"); then for each entry in directory order its declared size ("entry <quoted name>
// declares <n> bytes uncompressed, exceeds <n> byte per-entry limit") before the
// running total that includes it ("DOCX declared uncompressed total exceeds <n>
// bytes"). Limits themselves are accepted.
void CheckPackageLimits(const std::vector<ZipEntry>& entries);

}  // namespace ordavix::docs
