// The rule pipeline over arbitrary text, then anonymisation (plain and
// pseudonymised) and the preview of what it found.
#include <string>

#include "internal/pii/anonymize.h"
#include "internal/pii/language.h"
#include "internal/pii/post_process.h"
#include "internal/preview/highlight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ordavix;
  std::string text(reinterpret_cast<const char*>(data), size);
  pii::PostProcessRun run;
  run.Lang = pii::DetectLanguage(text);
  run.SkipNumbers = size % 2 == 0;
  std::vector<pii::Entity> found = pii::postProcessEntities(text, {{}}, {0}, false, run);
  pii::Anonymize(text, found);
  pii::AnonymizeWithPseudonyms(text, found);
  preview::HighlightHTML(text, found, true, size % 3 == 0);
  return 0;
}
