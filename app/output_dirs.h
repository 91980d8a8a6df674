// Remembered output folders: "output-dirs.json" in the per-user folder
// ".ordavix", one compact JSON array of absolute folder paths, most recently
// used first, no two entries byte-identical, at most 64. Start-up sweeps
// orphaned ".ordavix-" temporary files in every folder it lists.
//
//   recordOutputFileDir("/home/a/out/letter-anonymized.docx");  // remembers /home/a/out
//   for (const std::string& dir : loadOutputDirs()) sweepOrdavixOrphans(dir);
//
// Nothing here reports an error: a corrupt file reads as empty and is
// replaced by a one-entry list at the next record.
//
// Thread-safety: every function may run on any thread; one process-wide
// lock serialises the whole read-modify-write of a record.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ordavix::app {

inline constexpr std::size_t kMaxOutputDirs = 64;

// $HOME/.ordavix/output-dirs.json; the folder is created (mode 0700) on
// every call. Throws Error without a home folder or when it cannot be made.
std::string outputDirsPath();

// The stored list in order; empty on any failure.
std::vector<std::string> loadOutputDirs();

// Moves folder (made absolute) to the front of the list. "" does nothing.
void recordOutputDir(const std::string& folder);
// Remembers the folder of a file path. "" does nothing.
void recordOutputFileDir(const std::string& path);

}  // namespace ordavix::app
