// Whole-file reads of the App's own small files (the glossary, template
// files, key files). Writes go through writeFileReplacing
// (internal/base/temp_output.h), folders through makeFolders
// (internal/base/files.h).
//
//   std::string csv = readWholeFile(path);   // Error of kind kNotExist when missing
//
// Errors read "<call> <path>: <cause>" with the cause in lower case.
// Reentrant; calls for different paths may run at once.
#pragma once

#include <cstddef>
#include <string>

namespace ordavix::app {

// The whole file. Throws Error "open <path>: <cause>" (of kind kNotExist when
// nothing is there) or "read <path>: <cause>".
std::string readWholeFile(const std::string& path);
// At most limit bytes from the start of the file; throws as readWholeFile.
std::string readFilePrefix(const std::string& path, std::size_t limit);

}  // namespace ordavix::app
