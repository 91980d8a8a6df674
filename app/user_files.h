// Whole-file reads and writes of the App's own small files (the glossary,
// template files, texts the page composed) and the folders that hold them.
//
//   makeFolders("/home/a/Ordavix/templates", 0755);      // missing parents too
//   std::string csv = readWholeFile(path);                // Error of kind kNotExist when missing
//   writeFileReplacing("/out/answer.txt", text, ".ordavix-text-");
//
// Writes never truncate a file in place: the bytes go to a temporary file
// (mode 0600) in the destination's folder that is renamed over the
// destination only once everything is written, so a failure or a crash
// leaves either the old file or the new one, never a part of either.
// Errors read "<call> <path>: <cause>" with the cause in lower case.
// Reentrant; calls for different paths may run at once.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ordavix::app {

// Creates path and every missing parent with mode (an existing folder is
// kept as it is). Throws Error "mkdir <folder>: <cause>".
void makeFolders(const std::string& path, mode_t mode);

// The whole file. Throws Error "open <path>: <cause>" (of kind kNotExist when
// nothing is there) or "read <path>: <cause>".
std::string readWholeFile(const std::string& path);
// At most limit bytes from the start of the file; throws as readWholeFile.
std::string readFilePrefix(const std::string& path, std::size_t limit);

// Writes bytes as the file at path (mode 0600) through a temporary file
// named prefix + random part beside it. Throws Error "create temp: ...",
// "write <path>: ...", "rename into place: ...", or the refusal of a
// destination that is a folder.
void writeFileReplacing(const std::string& path, std::string_view bytes, std::string_view prefix);

}  // namespace ordavix::app
