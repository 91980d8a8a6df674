#include "internal/pii/startup_hooks.h"

namespace ordavix::pii {

void buildLabelThresholds() {}

void buildLabelSlugs() {}

}  // namespace ordavix::pii
