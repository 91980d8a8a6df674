// Process hardening: environment switches that keep machine-learning
// libraries quiet and offline-friendly (telemetry, implicit credentials and
// experiment tracking off, warnings and progress bars quiet).
//
//   int main() {
//     ordavix::security::Harden();   // the very first statement
//     ...
//   }
//
// Harden changes the process environment, so call it before any thread
// starts. Failures to set a variable are ignored.
#pragma once

namespace ordavix::security {

// Sets the switches in their fixed order: some always (replacing any value),
// the rest only when the variable does not exist at all (an empty value
// counts as existing and is kept).
void Harden();

}  // namespace ordavix::security
