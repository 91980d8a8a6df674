/*
 * Finds a model folder, loads a detector from it and installs that detector in the App. LoadModel
 * and TryAutoLoadModel share the path: findDefaultModelDir picks the folder, loadDetector prepares
 * a detector nobody else can see yet, and install publishes it under app.mu. Several loads may run
 * at once; the first to install wins and the others are closed. A folder the user picked is
 * remembered in a pointer file in the cache folder, which later searches consult and
 * ResetModelLocation deletes.
 */
#include "app/model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "app/app.h"
#include "app/dialogs.h"
#include "app/events.h"
#include "app/settings.h"
#include "internal/base/error.h"
#include "internal/base/files.h"
#include "internal/base/unicode.h"
#include "internal/i18n/service.h"
#include "internal/pii/ner2.h"
#include "internal/security/logs.h"

namespace ordavix::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAlreadyLoaded = "Model already loaded.";

i18n::Service& service() { return i18n::Service::Default(); }

// stat follows links, so a model file may be a symbolic link, but a dangling one counts as
// missing.
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Unset and empty variables read alike, so an empty XDG_CACHE_HOME falls back to HOME.
std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The path is tidied as text only, without touching the disk: "/opt/app/bin" and
// "../Resources/gliner_onnx" give "/opt/app/Resources/gliner_onnx".
std::string joinClean(const std::string& a, std::string_view b) {
  return (fs::path(a) / b).lexically_normal().string();
}

// The running executable's folder, or "" when /proc cannot tell.
std::string executableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path().string();
}

std::string workingDir() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return ec ? std::string() : cwd.string();
}

// write may take fewer bytes than offered, so the loop goes on from done. An interrupted call is
// repeated; any other error, or a write of 0 bytes, ends it with false.
bool writeWholeFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // close stands first so that the descriptor is released even after a failed write.
  return ::close(fd) == 0 && ok;
}

// Each progress text of a load, untranslated, as a "busy" status.
pii::LoadProgressFn busyProgress(App& app) {
  // The callback holds app by reference and must not outlive it.
  return [&app](std::string_view step) { app.emitStatus(step, status::kBusy); };
}

// Creates, configures and loads a detector from folder, with the secondary
// model when there is one. Failures are logged under component and thrown as
// "new detector: ..." or "load model: ...".
std::shared_ptr<pii::Detector> loadDetector(App& app, const std::string& folder, std::string_view component) {
  std::shared_ptr<pii::Detector> d;
  try {
    d = pii::NewDetector("", "", "");
  } catch (const Error& e) {
    security::LogError(component, "new detector failed", &e);
    throw Error::Wrap("new detector", e);
  }
  // The flag is the inverse of the setting: with round numbers on, SkipNumbers is false.
  d->SkipNumbers = !GetRoundNumbers(app);
  try {
    d->LoadModelWithProgress(folder, busyProgress(app));
  } catch (const Error& e) {
    // The caller never receives this detector when loading fails, so it has to be closed here.
    d->Close();
    security::LogError(component, "LoadModelWithProgress failed (model dir: " + folder + ")", &e);
    throw Error::Wrap("load model", e);
  }
  attachSecondaryNER(*d, folder);
  return d;
}

// Makes d the App's detector unless one was installed meanwhile, in which
// case d is closed. Returns whether d was installed.
bool install(App& app, const std::shared_ptr<pii::Detector>& d, const std::string& folder) {
  {
    // The check and the assignment share one lock; otherwise two loads finishing together could
    // both install, and the second would displace a detector already in use.
    std::lock_guard lock(app.mu);
    if (!app.detector) {
      // A round-numbers change made while this one loaded still reaches it.
      d->SkipNumbers = !app.roundNumbers;
      app.detector = d;
      app.modelDir = folder;
      return true;
    }
  }
  // Reached with the lock released, so closing the surplus detector does not hold up other users
  // of app.mu.
  d->Close();
  return false;
}

bool detectorLoaded(App& app) { return currentDetector(app) != nullptr; }

}  // namespace

// With HOME=/home/u and no XDG_CACHE_HOME the result is /home/u/.cache/Ordavix. A relative
// XDG_CACHE_HOME is refused, since the folder would otherwise depend on the working directory.
std::string appCacheDir() {
  std::string base = envValue("XDG_CACHE_HOME");
  if (!base.empty() && !fs::path(base).is_absolute()) {
    throw Error("user cache dir: path in $XDG_CACHE_HOME is relative");
  }
  if (base.empty()) {
    const std::string home = envValue("HOME");
    if (home.empty()) throw Error("user cache dir: neither $XDG_CACHE_HOME nor $HOME are defined");
    base = home + "/.cache";
  }
  const std::string dir = (fs::path(base) / "Ordavix").string();
  // Each missing folder on the way is made with mode 0755; existing ones keep theirs.
  try {
    makeFolders(dir, 0755);
  } catch (const Error& e) {
    throw Error::Wrap("create cache dir", e);
  }
  return dir;
}

std::string modelPointerPath() { return appCacheDir() + "/model_path.txt"; }

// Checks only that both files exist. Whether they can be used shows when the detector loads them.
bool modelDirIsValid(const std::string& folder) {
  return !folder.empty() && exists(folder + "/model.onnx") && exists(folder + "/tokenizer.json");
}

std::string loadRememberedModelDir() {
  std::string path;
  try {
    path = modelPointerPath();
  } catch (const Error&) {
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Trimmed so that a line break at the end of the file does not become part of the folder name.
  const std::string folder(unicode::TrimWhiteSpace(bytes));
  if (folder.empty()) return {};
  // A folder that fails this check is forgotten, not just skipped: the pointer file is deleted
  // below.
  if (modelDirIsValid(folder)) return folder;
  ::unlink(path.c_str());
  return {};
}

// Failures are logged and not thrown, because LoadModel calls this after the model is installed
// and a lost pointer must not turn that into an error.
void saveRememberedModelDir(const std::string& folder) {
  std::string path;
  try {
    path = modelPointerPath();
  } catch (const Error& e) {
    security::LogError("model_pointer", "resolve model-pointer path failed", &e);
    return;
  }
  if (!writeWholeFile(path, folder)) {
    const Error e("write " + path + ": " + std::strerror(errno));
    security::LogError("model_pointer", "write model-pointer file failed", &e);
  }
}

// The first valid folder wins, in this order: the App's current folder, the remembered one,
// "model" in the cache folder, two places relative to the executable, then the working directory.
// An empty result means none was found.
std::string findDefaultModelDir(App& app) {
  std::string loaded;
  {
    std::lock_guard lock(app.mu);
    // Copied under the lock so that the file checks that follow run without it.
    loaded = app.modelDir;
  }
  if (modelDirIsValid(loaded)) return loaded;
  if (std::string remembered = loadRememberedModelDir(); !remembered.empty()) return remembered;
  std::vector<std::string> candidates;
  try {
    candidates.push_back(appCacheDir() + "/model");
  } catch (const Error&) {
    // No cache folder: the places beside the program remain.
  }
  if (const std::string exeDir = executableDir(); !exeDir.empty()) {
    candidates.push_back(joinClean(exeDir, "../Resources/gliner_onnx"));
    candidates.push_back(joinClean(exeDir, "gliner_onnx"));
  }
  if (const std::string cwd = workingDir(); !cwd.empty()) candidates.push_back(joinClean(cwd, "gliner_onnx"));
  for (const auto& c : candidates) {
    if (modelDirIsValid(c)) return c;
  }
  return {};
}

// The secondary model is optional. When its folder has no model.onnx nothing happens, and a failed
// load is logged, leaving the detector with its main model alone.
void attachSecondaryNER(pii::Detector& detector, const std::string& folder) {
  const std::string secondary = folder + "/ner_hrl";
  if (!exists(secondary + "/model.onnx")) return;
  try {
    detector.SetNER2(pii::LoadNER2(secondary));
  } catch (const std::exception& e) {
    security::LogError("load_model", "secondary NER cross-check load failed (non-fatal)", &e);
  } catch (...) {
    const Error e("unknown failure");
    security::LogError("load_model", "secondary NER cross-check load failed (non-fatal)", &e);
  }
}

std::string LoadModel(App& app) {
  if (detectorLoaded(app)) return std::string(kAlreadyLoaded);
  app.emitStatus(service().T("status_model_searching_files"), status::kBusy);
  std::string folder = findDefaultModelDir(app);
  const bool picked = folder.empty();
  if (picked) {
    app.emitStatus(service().T("status_model_choose_dir"), status::kBusy);
    try {
      folder = requireShell(app).OpenFolder({service().T("dlg_pick_model_dir_title"), "", {}});
    } catch (const Error& e) {
      throw Error::Wrap("dialog", e);
    }
    // An empty answer from the dialog means no choice was made and ends the load with an error.
    if (folder.empty()) throw Error("no directory selected");
    if (!modelDirIsValid(folder)) {
      throw Error("selected directory is missing model.onnx or tokenizer.json: " + folder);
    }
  }
  const std::shared_ptr<pii::Detector> d = loadDetector(app, folder, "load_model");
  // Another load may have installed its detector while this one ran. This one is then closed, and
  // neither the pointer file nor the status changes.
  if (!install(app, d, folder)) return std::string(kAlreadyLoaded);
  // Saved only after loading and installing succeeded, so a folder whose model fails to load is
  // never remembered. A folder found by the search needs no pointer.
  if (picked) saveRememberedModelDir(folder);
  app.emitStatus(service().T("status_model_loaded"), status::kOk);
  return "Model loaded from " + folder;
}

// False means only that no model folder was found; a failed load throws. Losing the race to
// another load still returns true, since a detector is then in place.
bool TryAutoLoadModel(App& app) {
  if (detectorLoaded(app)) return true;
  const std::string folder = findDefaultModelDir(app);
  if (folder.empty()) return false;
  const std::shared_ptr<pii::Detector> d = loadDetector(app, folder, "auto_load");
  if (install(app, d, folder)) app.emitStatus(service().T("status_model_loaded"), status::kOk);
  return true;
}

void ResetModelLocation(App& app) {
  const std::string path = modelPointerPath();
  // A pointer file that is already gone is fine, so a repeated reset succeeds.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw Error("remove " + path + ": " + std::strerror(errno));
  }
  {
    std::lock_guard lock(app.mu);
    // Without this the next search would return the same folder first. The installed detector
    // stays in use.
    app.modelDir.clear();
  }
  app.emitStatus(service().T("status_model_location_cleared"), status::kInfo);
}

std::string AppCacheDir(App&) { return appCacheDir(); }

void SetLabels(App& app, const std::vector<std::string>& labels) {
  std::lock_guard lock(app.mu);
  if (!app.detector) throw Error("model not loaded");
  app.detector->SetLabels(labels);
}

std::vector<std::string> AvailableLabels(App&) { return pii::defaultLabels(); }

// The returned shared_ptr keeps the detector object alive after the lock is released, so callers
// can work with it without holding app.mu.
std::shared_ptr<pii::Detector> currentDetector(App& app) {
  std::lock_guard lock(app.mu);
  return app.detector;
}

std::shared_ptr<pii::Detector> requireDetector(App& app) {
  std::shared_ptr<pii::Detector> d = currentDetector(app);
  if (!d) throw ErrModelNotLoaded;
  return d;
}

// Loads without status messages, logging of a main load failure or added error prefixes. If a
// detector is already installed, the new one is closed and the call still returns normally.
void installModel(App& app, const std::string& folder) {
  std::shared_ptr<pii::Detector> d = pii::NewDetector("", "", "");
  d->SkipNumbers = !GetRoundNumbers(app);
  d->LoadModel(folder);
  attachSecondaryNER(*d, folder);
  install(app, d, folder);
}

}  // namespace ordavix::app
