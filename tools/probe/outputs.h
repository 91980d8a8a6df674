// Output paths of the probe's writing commands: an output that names one of
// the command's own input files (the source, an entities, map or terms file)
// is refused before anything is read or written, as the App refuses it.
//
//   refuseOutputOverInputs("redact", dst, {src, entitiesFile});
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/same_path.h"

namespace ordavix::probe {

inline void refuseOutputOverInputs(std::string_view step, const std::string& dst,
                                   const std::vector<std::optional<std::string>>& inputs) {
  for (const auto& input : inputs) {
    if (input && docs::SamePath(*input, dst)) throw Error::Wrap(step, docs::ErrOverwritesSource);
  }
}

}  // namespace ordavix::probe
