/*
 * Sends events to the page through a shell that may be absent, keeps zeroable copies of analysed
 * text, and runs the start-up and shutdown hooks. emit and emitStatus both end in safeEmit, which
 * reads the atomic context without taking mu. Cached text enters through cacheForWipe and leaves
 * through wipeInternal, which shutdown and WipeSession share.
 */
#include "app/app.h"

#include "app/drop.h"
#include "app/events.h"
#include "app/settings.h"
#include "app/temp_files.h"
#include "internal/security/gate.h"
#include "internal/security/memory.h"

namespace ordavix::app {

App::App(AppOptions options) : gate_(options.gate) {}

// Waits while the members still exist, since a running task may be using the mutexes or the
// caches.
App::~App() { tasks_.wait(); }

const security::NetworkGate& App::gate() const { return gate_ ? *gate_ : security::DefaultNetworkGate(); }

void App::safeEmit(std::string_view event, const Json& payload) const {
  // One load into a local, so the pointer checked is the pointer used even if ctx changes in
  // between.
  Shell* s = shell();
  if (s == nullptr) return;
  try {
    s->Emit(event, payload);
  } catch (...) {
    // An event that cannot be delivered is lost; the operation goes on.
  }
}

void App::safeEmitJson(std::string_view event, std::string payloadJson) const {
  Shell* s = shell();
  if (s == nullptr) return;
  try {
    s->EmitJson(event, std::move(payloadJson));
  } catch (...) {
    // As safeEmit: the event is lost, the operation goes on.
  }
}

void App::emit(std::string_view event, std::string_view value) const { safeEmit(event, std::string(value)); }

void App::emitStatus(std::string_view text, std::string_view kind) const {
  Json payload;
  payload["text"] = text;
  payload["kind"] = kind;
  safeEmit(event::kStatus, payload);
}

namespace {

// A copy in fresh storage, so that zeroing it never reaches a string that
// someone else still holds.
std::string privateCopy(std::string_view s) { return std::string(s.data(), s.size()); }

void zeroEntities(std::vector<pii::Entity>& entities) {
  for (auto& e : entities) {
    security::ZeroString(&e.Text);
    security::ZeroString(&e.Original);
  }
}

}  // namespace

void App::cacheForWipe(std::string_view text, const std::vector<pii::Entity>& entities) {
  std::vector<pii::Entity> copies;
  copies.reserve(entities.size());
  for (const auto& e : entities) {
    pii::Entity c = e;
    c.Text = privateCopy(e.Text);
    c.Original = privateCopy(e.Original);
    copies.push_back(std::move(c));
  }
  // Both copies are finished before mu is taken: the lock stays short, and a failed allocation
  // leaves the old cache as it was.
  std::string textCopy = privateCopy(text);
  std::lock_guard lock(mu);
  security::ZeroString(&lastText);
  zeroEntities(lastEntities);
  lastText = std::move(textCopy);
  lastEntities = std::move(copies);
}

void App::wipeInternal() {
  // Zeroing comes before clear, which would free the strings with their text still in memory.
  // Locking mu here would deadlock, as std::mutex is not recursive and the callers hold it.
  security::ZeroString(&lastText);
  zeroEntities(lastEntities);
  lastEntities.clear();
  lastEntities.shrink_to_fit();
  security::ZeroString(&modelDir);
}

std::unique_ptr<App> NewApp(AppOptions options) {
  auto app = std::make_unique<App>(options);
  app->redactStyle = loadRedactionStylePreference();
  app->roundNumbers = false;
  return app;
}

void OnStartup(App& app, Shell* shell) {
  app.ctx.store(shell);
  cleanStaleTempFiles();
  if (shell != nullptr) {
    // The handler keeps a reference to app, so the App must outlive the shell's use of it.
    shell->SetDropHandler(
        [&app](int, int, const std::vector<std::string>& paths) { HandleFileDrop(app, paths); });
  }
}

void OnShutdown(App& app) {
  std::lock_guard lock(app.mu);
  if (app.detector) {
    app.detector->Close();
    app.detector.reset();
  }
  app.wipeInternal();
  security::ForceGC();
}

void WipeSession(App& app) {
  std::lock_guard lock(app.mu);
  app.wipeInternal();
  security::ForceGC();
}

}  // namespace ordavix::app
