/*
 * Stops a write before it starts, by throwing when the output is one of the sources or when its
 * name is already taken.
 */
#include "app/source_guard.h"

#include <sys/stat.h>

#include "app/paths.h"

namespace ordavix::app {

void guardNotSource(std::string_view operation, const std::string& output,
                    const std::vector<std::string>& sources) {
  if (output.empty()) return;
  for (const auto& source : sources) {
    if (source.empty()) continue;
    if (docs::SamePath(source, output)) throw Error::Wrap(operation, docs::ErrOverwritesSource);
  }
}

// Returning means only that lstat found no entry; an empty path passes too.
void refuseExistingOutput(std::string_view operation, const std::string& path) {
  struct stat info {};
  // lstat: a dangling link is an existing name too.
  if (::lstat(path.c_str(), &info) == 0) {
    throw Error(std::string(operation) + ": " + baseName(path) + " already exists");
  }
}

}  // namespace ordavix::app
