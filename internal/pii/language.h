// Language guess: which of the four rule languages a text is written in.
//
//   std::string lang = DetectLanguage(text);   // "en", "de", "fr", "it" or "unknown"
//
// Only the first 2000 bytes are examined (cut back to a character start); a
// text under 20 bytes gives "unknown" without a guess. Lengths are bytes.
//
// Thread-safety: the identifier is built once, on first use, guarded; after
// that every call only reads it and may run concurrently.
#pragma once

#include <string>
#include <string_view>

namespace ordavix::pii {

// The statistical identifier restricted to English, German, French and
// Italian (in that order of preference when scores tie).
class LangDetector {
 public:
  LangDetector();
  // The best of the four languages among the identifier's top candidates,
  // as a lower-case ISO 639-1 code, or "unknown".
  std::string Detect(std::string_view text) const;
};

// The one identifier of the process, built on the first call.
const LangDetector& getLangDetector();

std::string DetectLanguage(std::string_view text);

// Exposed for tests.
namespace detail {

// The part of a text that DetectLanguage examines: at most the first 2000
// bytes, the cut moved back to the start of a character.
std::string_view languageSample(std::string_view text);

}  // namespace detail

}  // namespace ordavix::pii
