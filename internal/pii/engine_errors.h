// The detection engine's fixed errors, each with a kind so that callers can
// recognise them inside any wrapping ("encode: pii: tokenizer not loaded").
//
//   catch (const Error& e) { if (e.Is(kInputTooLong)) halve(window); }
#pragma once

#include "internal/base/error.h"

namespace ordavix::pii {

inline constexpr ErrorKind kTokenizerNotLoaded{"tokenizer not loaded"};
inline constexpr ErrorKind kInputTooLong{"input too long"};
inline constexpr ErrorKind kSessionClosed{"session closed"};

inline Error tokenizerNotLoadedError() { return Error("pii: tokenizer not loaded", kTokenizerNotLoaded); }
inline Error inputTooLongError() {
  return Error("pii: encoded input exceeds model max length", kInputTooLong);
}
// The error of a run whose stop token was triggered (kind kCancelled).
inline Error cancelledError() { return Error("context canceled", kCancelled); }
inline Error sessionClosedError() { return Error("onnx: session closed", kSessionClosed); }

}  // namespace ordavix::pii
