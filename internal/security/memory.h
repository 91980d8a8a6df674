// Forgetting personal data: wiping a text's storage and handing freed heap
// memory back to the system.
//
//   std::string cached = ...;            // a document's text
//   ZeroString(&cached);                 // storage zeroed, cached now empty
//   ForceGC();                           // freed pages returned at once
//
// Thread-safety: ZeroString must not run on a text another thread reads;
// ForceGC may be called from any thread.
#pragma once

#include <string>

namespace ordavix::security {

// Overwrites every byte of the text's storage (its whole capacity) with zero
// in a way the compiler may not drop as a dead store, then empties the text.
// A null pointer or an empty text is left alone. Never throws.
void ZeroString(std::string* text) noexcept;

// Returns all freed heap memory to the system before it returns, so that
// released copies of personal data do not linger in the allocator's cache.
void ForceGC() noexcept;

}  // namespace ordavix::security
