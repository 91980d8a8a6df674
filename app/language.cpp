/*
 * Thin adapters between the page and the one shared translation service; only SetLanguage uses its
 * App argument.
 */
#include "app/language.h"

#include "app/app.h"
#include "app/events.h"
#include "internal/i18n/service.h"
#include "internal/security/logs.h"

namespace ordavix::app {

namespace {
i18n::Service& service() { return i18n::Service::Default(); }
}  // namespace

std::map<std::string, std::string> AvailableLanguages(App&) { return service().AvailableLanguages(); }

void SetLanguage(App& app, const std::string& code) {
  // Must come before the event: an unknown code throws here, so the page is never told of a
  // language that was not set.
  service().SetLanguage(code);
  app.emit(event::kLanguage, code);
}

std::string GetLanguage(App&) { return service().GetLanguage(); }

std::map<std::string, std::string> Translations(App&, const std::string& code) {
  const i18n::Messages messages = service().Catalogue(code);
  return {messages.begin(), messages.end()};
}

std::string T(App&, const std::string& key) { return service().T(key); }

std::string LogPath(App&) { return security::ErrorsLogPath(); }

}  // namespace ordavix::app
