// The build's version and the check for a newer one.
#pragma once

#include <string>

namespace ordavix::app {

class App;

// Bound: AppVersion ("1.0.1").
std::string GetVersion(App& app);

// Bound: GET <update server>/api/version through the network gate (the
// update category, "User-Agent: Ordavix", the gate's default time-out and
// cap, the update server's pins) and the string member "version" of the
// JSON object it answers. Never fails: any failure, a refusal of the gate
// included, gives "".
std::string CheckLatestVersion(App& app);

}  // namespace ordavix::app
