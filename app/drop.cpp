/*
 * Sorts dropped paths by extension, tells the page about all documents in one event, then hands
 * the first usable path to an App task. The tasks report back through events, or through an error
 * status when extraction fails.
 */
#include "app/drop.h"

#include "app/app.h"
#include "app/events.h"
#include "app/paths.h"
#include "app/review.h"
#include "internal/i18n/service.h"
#include "internal/security/logs.h"

namespace ordavix::app {

namespace {

bool isDocument(const std::string& path) {
  return hasSuffixFold(path, ".pdf") || hasSuffixFold(path, ".docx");
}
bool isKeyFile(const std::string& path) { return hasSuffixFold(path, ".json"); }

void openDroppedDocument(App& app, const std::string& path) {
  try {
    Json payload = ExtractFileText(app, path);
    // Inside the try as well, so an exception from sending is also logged rather than leaving the
    // task.
    app.safeEmit(event::kFileDropped, payload);
  } catch (const std::exception& e) {
    security::LogError("drop", "extract dropped document failed", &e);
    app.emitStatus(i18n::Service::Default().T("status_drop_load_failed"), status::kErr);
  }
}

void announceKeyFile(App& app, const std::string& path) {
  Json payload;
  payload["path"] = path;
  payload["filename"] = baseName(path);
  app.safeEmit(event::kKeyFileDropped, payload);
}

}  // namespace

void HandleFileDrop(App& app, const std::vector<std::string>& paths) {
  if (paths.empty()) return;

  Json documents = Json::array();
  for (const auto& p : paths) {
    if (isDocument(p)) documents.push_back({{"path", p}, {"name", baseName(p)}});
  }
  if (!documents.empty()) app.safeEmit(event::kBulkFilesDropped, documents);

  // Drop order decides: for "a.txt", "k.json", "b.pdf" the bulk event lists b.pdf, yet the key
  // file k.json is the one handled here.
  for (const auto& p : paths) {
    if (isDocument(p)) {
      // The path is copied because `paths` is only borrowed for this call; the App is held by
      // reference and must outlive the task.
      app.startTask([&app, p] { openDroppedDocument(app, p); });
      return;
    }
    if (isKeyFile(p)) {
      app.startTask([&app, p] { announceKeyFile(app, p); });
      return;
    }
  }
  app.emitStatus(i18n::Service::Default().T("status_drop_supported"), status::kInfo);
}

}  // namespace ordavix::app
