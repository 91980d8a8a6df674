// Error: the one error type of the C++ code.
//
// An Error carries a message, an optional kind (an identity that callers
// test, such as cancellation or "overwrites source") and an optional cause.
// Wrapping follows the "step: cause" form:
//
//   const Error cause("pii: tokenizer not loaded", kTokenizerNotLoaded);
//   const Error e = Error::Wrap("encode", cause);
//   e.message();                // "encode: pii: tokenizer not loaded"
//   e.Is(kTokenizerNotLoaded);  // true: the kind of any error in the chain counts
//   e.kind();                   // no kind of its own
//
// Kinds are compared by their name, so every module can declare its own
// with `inline constexpr ErrorKind kFoo{"foo"};`. Errors are immutable values
// and safe to copy between threads.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ordavix {

struct ErrorKind {
  std::string_view name;  // empty: no kind
  friend bool operator==(const ErrorKind& a, const ErrorKind& b) { return a.name == b.name; }
};

class Error : public std::exception {
 public:
  explicit Error(std::string message, ErrorKind kind = {});

  // "step: <cause's message>", keeping the cause (and its kind) in the chain.
  static Error Wrap(std::string_view step, const Error& cause);
  // "step: <message>" for a cause that is not an Error (a library's text).
  static Error Wrap(std::string_view step, std::string_view cause_message, ErrorKind kind = {});

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }
  ErrorKind kind() const noexcept { return kind_; }
  // The wrapped error, or nullptr at the end of the chain.
  const Error* cause() const noexcept { return cause_.get(); }
  // True when this error or any error it wraps has the kind.
  bool Is(ErrorKind kind) const noexcept;

 private:
  std::string message_;
  ErrorKind kind_;
  std::shared_ptr<const Error> cause_;
};

// Kinds shared by several modules.
inline constexpr ErrorKind kCancelled{"cancelled"};
inline constexpr ErrorKind kNotExist{"not exist"};
inline constexpr ErrorKind kUsage{"usage"};

// The system's text for an errno value, starting in lower case as a cause
// does ("permission denied" for EACCES).
std::string errnoText(int err);

}  // namespace ordavix
