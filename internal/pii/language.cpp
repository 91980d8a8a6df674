#include "internal/pii/language.h"

#include <cld2/public/compact_lang_det.h>

#include <array>

#include "internal/base/unicode.h"

namespace ordavix::pii {
namespace {

constexpr std::size_t kMinBytes = 20;
constexpr std::size_t kMaxBytes = 2000;

struct Known {
  CLD2::Language lang;
  const char* code;
};
constexpr std::array<Known, 4> kKnown{
    {{CLD2::ENGLISH, "en"}, {CLD2::GERMAN, "de"}, {CLD2::FRENCH, "fr"}, {CLD2::ITALIAN, "it"}}};

const char* knownCode(CLD2::Language l) {
  for (const auto& k : kKnown) {
    if (k.lang == l) return k.code;
  }
  return nullptr;
}

}  // namespace

// CLD2's tables are compiled into the library, so there is nothing to load;
// the object stands for the identifier restricted to the four languages.
LangDetector::LangDetector() = default;

std::string LangDetector::Detect(std::string_view text) const {
  // CLD2 refuses a whole text for one invalid byte; replace such bytes so
  // that one stray byte does not hide the language of the rest.
  std::string valid = unicode::IsValidUtf8(text) ? std::string(text) : unicode::ToValidUtf8(text);
  CLD2::Language top3[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE};
  int percent3[3] = {0, 0, 0};
  int textBytes = 0;
  bool reliable = false;
  CLD2::Language best = CLD2::ExtDetectLanguageSummary(valid.data(), static_cast<int>(valid.size()), true,
                                                       top3, percent3, &textBytes, &reliable);
  if (const char* code = knownCode(best)) return code;
  for (int i = 0; i < 3; ++i) {
    if (percent3[i] <= 0) continue;
    if (const char* code = knownCode(top3[i])) return code;
  }
  return "unknown";
}

const LangDetector& getLangDetector() {
  static const LangDetector detector;  // thread-safe one-time construction
  return detector;
}

std::string_view detail::languageSample(std::string_view text) {
  if (text.size() <= kMaxBytes) return text;
  std::size_t cut = kMaxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string DetectLanguage(std::string_view text) {
  if (text.size() < kMinBytes) return "unknown";
  return getLangDetector().Detect(detail::languageSample(text));
}

}  // namespace ordavix::pii
