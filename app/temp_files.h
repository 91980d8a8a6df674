// Leftover temporary files and the per-user temporary folder.
//
// Template operations keep their temporary files ("quva-...") in a folder of
// the user's own, $TMPDIR/ordavix-<uid> (mode 0700), never loose in the
// shared temporary folder, so that the start-up sweep can never touch the
// live files of another user or of a program that is not ours.
//
//   std::string dir = userTempDir();   // throws Error when the folder is not safe
//   cleanStaleTempFiles();             // at start-up: every "quva-" file, old ".ordavix-" files
//
// The sweeps never report an error: a folder that cannot be listed, an entry
// that cannot be read or removed is skipped. Directories are never removed;
// a symbolic link is removed as a link, its target untouched.
#pragma once

#include <chrono>
#include <string>

namespace ordavix::app {

// A ".ordavix-" temporary output at least this old is an orphan.
inline constexpr std::chrono::seconds kOrphanAge{3600};

// $TMPDIR (or "/tmp" when unset or empty).
std::string systemTempDir();

// $TMPDIR/ordavix-<uid>, created with mode 0700 when missing. Throws Error
// "temporary folder: ..." unless it is a real folder (not a symbolic link)
// owned by this user with mode exactly 0700.
std::string userTempDir();

// The start-up sweep: in the per-user temporary folder every "quva-" file
// whatever its age and every orphaned ".ordavix-" file; then
// sweepOrdavixOrphans in every remembered output folder, in stored order.
void cleanStaleTempFiles();

// Removes every entry of folder that is not a directory, whose name begins
// with ".ordavix-" and whose modification time is kOrphanAge or more ago.
void sweepOrdavixOrphans(const std::string& folder);

}  // namespace ordavix::app
