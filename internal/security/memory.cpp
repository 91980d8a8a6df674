#include "internal/security/memory.h"

#include <malloc.h>
#include <openssl/crypto.h>

namespace ordavix::security {

void ZeroString(std::string* text) noexcept {
  if (text == nullptr || text->empty()) return;
  try {
    // Growing to the capacity never reallocates, and lets the wipe cover
    // bytes left from earlier, longer contents too.
    text->resize(text->capacity());
    OPENSSL_cleanse(text->data(), text->size());
  } catch (...) {
  }
  text->clear();
}

void ForceGC() noexcept { (void)::malloc_trim(0); }

}  // namespace ordavix::security
