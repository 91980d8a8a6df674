/*
 * Defines a start-up hook that returns without doing anything.
 */
#include "internal/pii/startup_hooks.h"

namespace ordavix::pii {

void buildLabelThresholds() {}

}  // namespace ordavix::pii
