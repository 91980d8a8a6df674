#include "app/settings.h"

#include "internal/i18n/preferences.h"

namespace ordavix::app {

std::string loadRedactionStylePreference() {
  const std::string path = i18n::PreferencesPath();
  if (path.empty()) return std::string(kStylePlaceholder);
  const std::string style = i18n::ReadPreferenceString(path, "redaction_style");
  for (std::string_view known : {kStyleBlock, kStyleLabel, kStyleNumbered, kStylePlaceholder}) {
    if (style == known) return style;
  }
  return std::string(kStylePlaceholder);
}

}  // namespace ordavix::app
