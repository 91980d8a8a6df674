/*
 * Runs the shared detector over text, either given directly or extracted from a file, and reports
 * progress as translated statuses and events. Plain detections go through one helper that detects,
 * filters and caches. The cancellable run instead registers a stop source and a generation number
 * under `detectMu`, passes its token to the detector and closes itself with finishRun. The
 * generation decides who may clear the shared stop source, so a finished run cannot disarm its
 * successor.
 */
#include "app/detection.h"

#include <stop_token>

#include "app/app.h"
#include "app/events.h"
#include "app/model.h"
#include "app/paths.h"
#include "app/settings.h"
#include "internal/docs/extract.h"
#include "internal/i18n/service.h"
#include "internal/preview/highlight.h"
#include "internal/security/logs.h"
#include "internal/security/memory.h"

namespace ordavix::app {

namespace {

i18n::Service& service() { return i18n::Service::Default(); }

void emitDetecting(App& app) { app.emitStatus(service().T("status_detecting_pii"), status::kBusy); }

void emitFound(App& app, std::size_t count) {
  app.emitStatus(service().Tc("status_found_entities", static_cast<int64_t>(count)), status::kOk);
}

// Extracts with the "busy" status that names the file; a failure is passed on.
std::string extractNamed(App& app, const std::string& path) {
  app.emitStatus(service().Tf("status_extracting_from", {{"name", baseName(path)}}), status::kBusy);
  return docs::ExtractText(path);
}

// Detects, filters and caches (the text also when detection fails); a
// detection failure is passed on unchanged.
std::vector<pii::Entity> detectFilteredCached(App& app, pii::Detector& detector, const std::string& text) {
  std::vector<pii::Entity> found;
  try {
    found = filterAmounts(app, detector.Detect(text));
  } catch (...) {
    app.cacheForWipe(text, {});
    throw;
  }
  app.cacheForWipe(text, found);
  return found;
}

// Ends a cancellable run: its cancel function is forgotten unless a newer
// run or a cancellation has replaced it.
void finishRun(App& app, int64_t gen, std::stop_source& own) {
  {
    std::lock_guard lock(app.detectMu);
    // With run 4 superseded by run 5, detectGen is 5 when run 4 ends, so run 5's stop source stays
    // in place and can still be cancelled. CancelDetection raises the number too, which makes this
    // test fail for the run it stopped.
    if (app.detectGen == gen) app.detectCancel = std::stop_source(std::nostopstate);
  }
  // Touches only this run's stop state; a newer run made its own, so it is not stopped here.
  own.request_stop();
}

}  // namespace

// nlohmann finds this by argument-dependent lookup, which is how ResultCodec's plain Json(v) can
// convert a preview.
void to_json(Json& j, const FilePreview& p) {
  Json o;
  o["path"] = p.Path;
  o["filename"] = p.Filename;
  o["text"] = p.Text;
  o["entities"] = pii::EntitiesToJson(p.Entities);
  o["html"] = p.HTML;
  j = std::move(o);
}

std::vector<pii::Entity> DetectPIIInText(App& app, const std::string& text) {
  // The local shared_ptr keeps this detector alive until the call ends, even if the App drops its
  // own reference meanwhile.
  const std::shared_ptr<pii::Detector> detector = requireDetector(app);
  emitDetecting(app);
  std::vector<pii::Entity> found;
  try {
    found = detectFilteredCached(app, *detector, text);
  } catch (const Error& e) {
    security::LogError("detect", "Detector.Detect failed (DetectPIIInText)", &e);
    app.emitStatus(service().T("status_detection_failed_short"), status::kErr);
    throw;
  }
  emitFound(app, found.size());
  return found;
}

std::vector<pii::Entity> DetectPIIInFile(App& app, const std::string& path) {
  const std::shared_ptr<pii::Detector> detector = requireDetector(app);
  std::string text;
  try {
    text = extractNamed(app, path);
  } catch (const Error& e) {
    security::LogError("extract", "docs.ExtractText failed", &e);
    app.emitStatus(service().Tf("status_extract_failed_from", {{"name", baseName(path)}}), status::kErr);
    // Leaves before the detector runs, so no text is cached after a failed extraction.
    throw Error::Wrap("extract", e);
  }
  emitDetecting(app);
  std::vector<pii::Entity> found = detectFilteredCached(app, *detector, text);
  emitFound(app, found.size());
  return found;
}

std::vector<pii::Entity> DetectInTextWithProgress(App& app, const std::string& text) {
  const std::shared_ptr<pii::Detector> detector = requireDetector(app);
  int64_t gen = 0;
  std::stop_source own;
  {
    // Stopping the old run, taking the next number and storing the new source form one step under
    // the lock; two runs starting together therefore cannot share a number or leave each other
    // unregistered.
    std::lock_guard lock(app.detectMu);
    if (app.detectCancel.stop_possible()) app.detectCancel.request_stop();
    gen = ++app.detectGen;
    // Copies of a stop_source share one state, so a stop requested through detectCancel reaches
    // the token taken from `own`.
    app.detectCancel = own;
  }

  emitDetecting(app);
  app.safeEmit(event::kDetectStarted, Json{{"gen", gen}});
  const auto progress = [&app, gen](int done, int total) {
    app.safeEmit(event::kDetectProgress, Json{{"done", done}, {"total", total}, {"gen", gen}});
  };
  // The partial lists run to thousands of entities and are written on the
  // detection thread: their text is written directly, not built as a Json.
  const auto partial = [&app, gen](const std::vector<pii::Entity>& soFar) {
    std::string payload = "{\"gen\":" + std::to_string(gen) + ",\"entities\":";
    // Partial lists pass the same filter as the final one, so the page is not shown entities that
    // the result would drop for their amounts.
    pii::AppendEntitiesJson(payload, filterAmounts(app, soFar));
    payload += '}';
    app.safeEmitJson(event::kDetectPartial, std::move(payload));
  };

  std::vector<pii::Entity> found;
  try {
    // The token comes from `own`, not from detectCancel, which a newer run may already have
    // replaced.
    found = detector->DetectWithEntityProgressCtx(own.get_token(), text, progress, partial);
  } catch (const Error& e) {
    // Cancellation is an ordinary end: no log line, no error status, nothing cached.
    if (e.Is(kCancelled)) {
      finishRun(app, gen, own);
      return {};
    }
    security::LogError("detect", "Detector.Detect failed (DetectInTextWithProgress)", &e);
    app.emitStatus(service().T("status_detection_failed_short"), status::kErr);
    finishRun(app, gen, own);
    throw;
  } catch (...) {
    finishRun(app, gen, own);
    throw;
  }
  // Filtered before counting, so the status, the cache and the returned list agree.
  found = filterAmounts(app, found);
  emitFound(app, found.size());
  app.cacheForWipe(text, found);
  security::ForceGC();
  finishRun(app, gen, own);
  return found;
}

void CancelDetection(App& app) {
  std::lock_guard lock(app.detectMu);
  if (app.detectCancel.stop_possible()) {
    app.detectCancel.request_stop();
    app.detectCancel = std::stop_source(std::nostopstate);
  }
  const int64_t gen = ++app.detectGen;
  // Sent while the lock is held, so no new run can take a number before this event is out.
  app.safeEmit(event::kDetectCancelled, Json{{"gen", gen}});
}

FilePreview LoadFileForPreview(App& app, const std::string& path) {
  const std::shared_ptr<pii::Detector> detector = requireDetector(app);
  FilePreview p;
  p.Path = path;
  p.Filename = baseName(path);
  try {
    p.Text = extractNamed(app, path);
  } catch (const Error& e) {
    throw Error::Wrap("extract", e);
  }
  emitDetecting(app);
  try {
    p.Entities = detectFilteredCached(app, *detector, p.Text);
  } catch (const Error& e) {
    throw Error::Wrap("detect", e);
  }
  // Highlights the already filtered list, so the marks in the HTML match `Entities`.
  p.HTML = preview::HighlightHTML(p.Text, p.Entities, /*wrap=*/true, /*showPseudonyms=*/false);
  app.emitStatus(service().Tf("status_preview_ready_count", {{"count", std::to_string(p.Entities.size())}}),
                 status::kOk);
  return p;
}

}  // namespace ordavix::app
