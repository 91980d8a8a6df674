// Small path helpers shared by the App's operations.
#pragma once

#include <string>
#include <string_view>

namespace ordavix::app {

// The last component of a path: trailing "/" dropped, then the part after
// the last "/" ("/a/b.docx" -> "b.docx"; "" -> "."; "/" -> "/").
std::string baseName(std::string_view path);

// The folder of a path is folderOf (internal/base/files.h).

// Whether path ends in suffix, comparing ASCII letters without case
// (".PDF" ends in ".pdf"). Suffixes are ASCII.
bool hasSuffixFold(std::string_view path, std::string_view suffix);

// path made absolute against the working folder and cleaned ("." and ".."
// resolved lexically, no trailing "/"); on failure the path as given.
std::string absolutePath(std::string_view path);

}  // namespace ordavix::app
