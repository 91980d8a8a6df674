#include "app/model.h"

#include <sys/stat.h>

#include <memory>

#include "app/app.h"
#include "internal/pii/ner2.h"

namespace ordavix::app {

namespace {

bool isFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::shared_ptr<pii::Detector> currentDetector(App& app) {
  std::lock_guard lock(app.mu);
  return app.detector;
}

std::shared_ptr<pii::Detector> requireDetector(App& app) {
  std::shared_ptr<pii::Detector> d = currentDetector(app);
  if (!d) throw ErrModelNotLoaded;
  return d;
}

void installModel(App& app, const std::string& folder) {
  std::shared_ptr<pii::Detector> d = pii::NewDetector("", "", "");
  d->LoadModel(folder);
  const std::string secondary = folder + "/ner_hrl";
  if (isFile(secondary + "/model.onnx")) {
    try {
      d->SetNER2(pii::LoadNER2(secondary));
    } catch (...) {
      // Detection runs without the secondary model.
    }
  }
  std::lock_guard lock(app.mu);
  if (app.detector) {
    d->Close();
    return;
  }
  d->SkipNumbers = !app.roundNumbers;
  app.detector = std::move(d);
  app.modelDir = folder;
}

}  // namespace ordavix::app
