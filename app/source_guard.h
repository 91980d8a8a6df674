// The source guard every writing operation runs before it touches the disk:
// an output path that names one of the operation's sources (any spelling,
// symbolic links resolved, letter case ignored where a path cannot be
// examined) is refused with the overwrite error behind the operation's name.
//
//   guardNotSource("save redacted", output, {source});
//   // throws "save redacted: output would overwrite the original file: choose
//   //         a different name or folder"; e.Is(docs::kOverwritesSource) holds
//
// Reads the file system only; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/docs/same_path.h"

namespace ordavix::app {

// An empty output passes; empty sources are skipped.
void guardNotSource(std::string_view operation, const std::string& output,
                    const std::vector<std::string>& sources);

// Refuses to replace a file the user never confirmed: throws
// "<operation>: <name> already exists" (name: the path's last component)
// when something exists at path.
void refuseExistingOutput(std::string_view operation, const std::string& path);

}  // namespace ordavix::app
