#include "app/tables.h"

namespace ordavix::app {

namespace {

std::set<std::string, std::less<>> buildReservedDeviceNames() {
  std::set<std::string, std::less<>> names{"CON", "PRN", "AUX", "NUL"};
  for (char d = '1'; d <= '9'; ++d) {
    names.insert(std::string("COM") + d);
    names.insert(std::string("LPT") + d);
  }
  return names;
}

}  // namespace

const std::set<std::string, std::less<>>& reservedDeviceNames() {
  static const std::set<std::string, std::less<>> names = buildReservedDeviceNames();
  return names;
}

const pii::Pattern& markerTokenPattern() {
  static const pii::Pattern pattern("markerTokenPattern", R"(\[\[PII_[^\[\]]+\]\])");
  return pattern;
}

// Both are built while the program starts, device names first, so that a
// pattern that does not compile stops the program before any window opens.
namespace {
const bool kTablesBuilt = (reservedDeviceNames(), markerTokenPattern(), true);
}  // namespace

}  // namespace ordavix::app
