/*
 * Joins the step and the cause's text when wrapping, and links the cause behind the new error so
 * that its kind can still be found.
 */
#include "internal/base/error.h"

#include <cstring>

namespace ordavix {

Error::Error(std::string message, ErrorKind kind) : message_(std::move(message)), kind_(kind) {}

Error Error::Wrap(std::string_view step, const Error& cause) {
  Error e(std::string(step) + ": " + cause.message());
  // The chain owns a copy, so cause may go out of scope after the call.
  e.cause_ = std::make_shared<const Error>(cause);
  return e;
}

Error Error::Wrap(std::string_view step, std::string_view cause_message, ErrorKind kind) {
  return Wrap(step, Error(std::string(cause_message), kind));
}

bool Error::Is(ErrorKind kind) const noexcept {
  // Errors without a kind hold an empty name, which would otherwise match here.
  if (kind.name.empty()) return false;
  for (const Error* e = this; e != nullptr; e = e->cause()) {
    if (e->kind_ == kind) return true;
  }
  return false;
}

std::string errnoText(int err) {
  std::string s = std::strerror(err);
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

}  // namespace ordavix
