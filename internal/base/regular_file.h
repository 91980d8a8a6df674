// Regular files only: every reader opens its document through here, so that
// a FIFO, a device, a directory or a link to one is refused at once instead of
// blocking or reading without end; and every writer checks its destination, so
// that a save never replaces a directory, a device or a symbolic link.
//
//   std::FILE* f = OpenRegularFile(path);   // "open <path>: not a regular file (a FIFO)"
//   CheckDestination(dst);                  // "destination <dst> is a symbolic link, not a regular file"
//
// Both throw Error; the caller puts its own step in front. Thread-safe.
#pragma once

#include <cstdio>
#include <string>

namespace ordavix {

// Opens an existing regular file for reading (symbolic links followed; the
// file they lead to must be regular). The stream is the caller's to close.
// Errors: "open <path>: <strerror>" (kind kNotExist when missing),
// "open <path>: not a regular file (<kind>)".
std::FILE* OpenRegularFile(const std::string& path);

// Refuses a destination whose last component exists and is anything but a
// regular file, looked at without following a symbolic link:
// "destination <path> is a directory, not a regular file" (a symbolic link,
// a FIFO, a device, a socket). A missing destination is fine.
void CheckDestination(const std::string& path);

}  // namespace ordavix
