// Same-file guard: whether two paths name one file, so that no writer puts its
// output over one of its inputs.
//
//   if (SamePath(src, dst)) throw Error::Wrap("redact", ErrOverwritesSource);
//   ...
//   catch (const Error& e) { if (e.Is(kOverwritesSource)) ... }
//
// Symbolic links are resolved, "." and ".." segments and doubled separators
// cleaned; two existing paths are compared by device and inode (so hard links
// count as the same file); when either does not exist, the resolved paths are
// compared ignoring letter case (simple case folding), so a new output that
// differs from its source only in case is refused as well.
// Never fails; reads the file system only; safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace ordavix::docs {

inline constexpr ErrorKind kOverwritesSource{"overwrites source"};
// The refusal; callers wrap it ("redact: <cause>") and test it with Is(kOverwritesSource).
inline const Error ErrOverwritesSource{
    "output would overwrite the original file: choose a different name or folder", kOverwritesSource};

bool SamePath(std::string_view a, std::string_view b);

}  // namespace ordavix::docs
