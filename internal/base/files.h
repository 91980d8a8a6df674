// Paths and folders shared by every library: the folder of a path, the
// user's home folder, and making a folder with its missing parents.
//
//   folderOf("/home/a/out.pdf");            // "/home/a"
//   makeFolders(homeDir() + "/.ordavix", 0700);
//
// Paths are byte strings split at "/" only; nothing is resolved against the
// file system except by makeFolders. Reentrant; thread-safe.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace ordavix {

// The folder that holds the last component of path: everything before the
// last "/", without the slashes that end it ("/a/b.docx" -> "/a",
// "a//b" -> "a", "/a/b/" -> "/a/b"); "/" when only slashes come before it;
// "." when there is no "/" at all (also for "").
std::string folderOf(std::string_view path);

// The user's home folder: HOME when set and not empty, else USERPROFILE when
// set and not empty. Throws Error "home directory: does not exist" (kind
// kNotExist) when neither is.
std::string homeDir();

// Creates path and every missing parent with mode (existing folders keep
// theirs). Throws Error "mkdir <folder>: <cause>" (cause in lower case), also
// when path exists and is no folder.
void makeFolders(const std::string& path, mode_t mode);

}  // namespace ordavix
