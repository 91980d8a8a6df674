#include "internal/base/error.h"

namespace ordavix {

Error::Error(std::string message, ErrorKind kind) : message_(std::move(message)), kind_(kind) {}

Error Error::Wrap(std::string_view step, const Error& cause) {
  Error e(std::string(step) + ": " + cause.message());
  e.cause_ = std::make_shared<const Error>(cause);
  return e;
}

Error Error::Wrap(std::string_view step, std::string_view cause_message, ErrorKind kind) {
  return Wrap(step, Error(std::string(cause_message), kind));
}

bool Error::Is(ErrorKind kind) const noexcept {
  if (kind.name.empty()) return false;
  for (const Error* e = this; e != nullptr; e = e->cause()) {
    if (e->kind_ == kind) return true;
  }
  return false;
}

}  // namespace ordavix
