// The pseudonymising batch works in two phases, so that a shared key can
// cover every file before any file is written: phase 1 extracts and detects
// every file, then the shared map numbers the markers through the batch (file
// order, bodies before side parts), and phase 2 writes the documents and keys.
#include <sys/stat.h>

#include <set>
#include <utility>

#include "app/app.h"
#include "app/batch.h"
#include "app/batch_common.h"
#include "app/events.h"
#include "app/keys.h"
#include "app/model.h"
#include "app/paths.h"
#include "app/review.h"
#include "app/settings.h"
#include "internal/base/unicode.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/extract.h"
#include "internal/docs/quote.h"
#include "internal/i18n/service.h"
#include "internal/pii/pseudonym.h"
#include "internal/pii/text_key.h"
#include "internal/security/memory.h"

namespace ordavix::app {

namespace {

i18n::Service& service() { return i18n::Service::Default(); }

constexpr std::string_view kPseudonymized = "-pseudonymized";
constexpr std::string_view kFileKeySuffix = "-pseudonymized-key.json";
constexpr std::string_view kSharedKeyName = "pseudonym-key.json";

// One input of the run, between the phases.
struct FileCtx {
  std::string Path;
  std::string Body;                       // the extracted body text
  std::vector<pii::Entity> BodyEntities;  // offsets into Body
  std::vector<pii::Entity> SideEntities;  // by their texts
  std::string Failure;                    // phase 1's, if any
};

bool isDetached(const std::string& keyMode) {
  return unicode::LowerSimple(unicode::TrimWhiteSpace(keyMode)) == "detached";
}

bool blank(std::string_view text) { return unicode::TrimWhiteSpace(text).empty(); }

// Phase 1 for one file: its body text and entities, page-supplied or detected.
void prepare(App& app, pii::Detector& detector, const std::vector<pii::Entity>& supplied, FileCtx& file) {
  const std::string ext = nameParts(file.Path).Ext;
  if (ext != ".docx")
    throw Error("only .docx is supported by Bulk Pseudonymize (got " + docs::Quote(ext) + ")");
  try {
    file.Body = docs::ExtractText(file.Path);
  } catch (const Error& e) {
    throw Error::Wrap("extract", e);
  }
  if (!supplied.empty()) {
    const auto bodyLength = static_cast<int64_t>(file.Body.size());
    for (const auto& e : supplied)
      (e.Start < bodyLength ? file.BodyEntities : file.SideEntities).push_back(e);
    // The rewriter replaces body entities at their offsets: each must cover
    // exactly its text, or another text would be replaced.
    checkEntitiesAgainstText(file.Body, file.BodyEntities);
    return;
  }
  try {
    file.BodyEntities = filterAmounts(app, detector.Detect(file.Body));
  } catch (const Error& e) {
    throw Error::Wrap("detect", e);
  }
  try {
    file.SideEntities = detectAncillaryEntities(app, file.Path);
  } catch (const Error& e) {
    throw Error::Wrap("scan ancillary parts", e);
  }
}

// A side-part entity placed at offset in a list of its own, where it
// overlaps nothing.
pii::Entity placed(const pii::Entity& e, int64_t offset) {
  pii::Entity p = e;
  p.Start = offset;
  p.End = offset + static_cast<int64_t>(e.Text.size());
  return p;
}

// One file's key list: its non-overlapping body entities, then its non-blank
// side-part entities one after another from the body's end + 1.
std::vector<pii::Entity> fileList(const FileCtx& file) {
  std::vector<pii::Entity> list = pii::PickNonOverlapping(file.BodyEntities);
  int64_t offset = static_cast<int64_t>(file.Body.size()) + 1;
  for (const auto& e : file.SideEntities) {
    if (blank(e.Text)) continue;
    list.push_back(placed(e, offset));
    offset = list.back().End + 1;
  }
  return list;
}

// The whole batch's list: one entity per (label, text key), bodies first in
// file order at running offsets, then side parts.
std::vector<pii::Entity> batchList(const std::vector<FileCtx>& files) {
  std::set<std::pair<std::string, std::string>> seen;
  auto first = [&](const pii::Entity& e) {
    return seen.emplace(unicode::LowerSimple(e.Label), pii::textKey(e.Text)).second;
  };
  std::vector<pii::Entity> list;
  int64_t offset = 0;
  for (const auto& file : files) {
    if (!file.Failure.empty()) continue;
    for (pii::Entity e : pii::PickNonOverlapping(file.BodyEntities)) {
      if (!first(e)) continue;
      e.Start += offset;
      e.End += offset;
      list.push_back(std::move(e));
    }
    offset += static_cast<int64_t>(file.Body.size()) + 1;
  }
  for (const auto& file : files) {
    if (!file.Failure.empty()) continue;
    for (const auto& e : file.SideEntities) {
      if (blank(e.Text) || !first(e)) continue;
      list.push_back(placed(e, offset));
      offset += static_cast<int64_t>(e.Text.size()) + 1;
    }
  }
  return list;
}

pii::PseudonymOverrides markersOf(const pii::PseudonymMap& map) {
  return pii::PseudonymOverrides(map.Markers.begin(), map.Markers.end());
}

// The shared key after phase 2. A run that pseudonymised nothing leaves an
// existing key alone rather than add an empty one beside it.
void writeSharedKey(App& app, const std::string& outputDir, const std::vector<pii::Entity>& list,
                    const pii::PseudonymMap& map, BulkPseudoResult& result) {
  const std::string path = joinPath(outputDir, std::string(kSharedKeyName));
  struct stat info {};
  if (result.Succeeded == 0 && ::lstat(path.c_str(), &info) == 0) {
    app.emitStatus(service().Tf("status_bp_key_not_written", {{"name", baseName(path)}}), status::kInfo);
    return;
  }
  PseudonymKey key = BuildPseudonymKey(app, "", list, markersOf(map));
  key.File = baseName(outputDir) + " (bulk)";
  try {
    result.KeyFile = writePseudonymKeyFile(app, path, key, KeyWrite::NeverReplace);
  } catch (const Error& e) {
    app.emitStatus(service().Tf("status_bp_key_save_failed", {{"error", e.message()}}), status::kErr);
  }
}

}  // namespace

BulkPseudoResult BulkPseudonymizeFiles(App& app, const std::vector<std::string>& inputs,
                                       const std::string& outputDir, const std::string& keyMode,
                                       const std::vector<std::vector<pii::Entity>>& entities) {
  const std::shared_ptr<pii::Detector> detector = requireDetector(app);
  checkOutputDir(outputDir);
  const bool detached = isDetached(keyMode);
  const std::vector<std::string> fileKeys =
      detached ? std::vector<std::string>{std::string(kFileKeySuffix)} : std::vector<std::string>{};
  const BatchNames names(inputs, {std::string(kPseudonymized)}, fileKeys, {".docx"});
  const Progress progress(app, event::kBulkPseudoProgress, inputs);
  BulkPseudoResult result;
  result.OutputDir = outputDir;

  std::vector<FileCtx> files(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    progress.send(i, "detecting");
    files[i].Path = inputs[i];
    static const std::vector<pii::Entity> none;
    try {
      prepare(app, *detector, i < entities.size() ? entities[i] : none, files[i]);
      result.TotalEntitiesSeen += static_cast<int64_t>(files[i].BodyEntities.size());
    } catch (const std::exception& e) {
      files[i].Failure = e.what();
    }
  }

  std::vector<pii::Entity> shared;
  pii::PseudonymMap sharedMap;
  if (!detached) {
    shared = batchList(files);
    sharedMap = pii::BuildPseudonymMap(shared);
    result.UniquePseudonyms = static_cast<int64_t>(sharedMap.Markers.size());
  }

  int64_t uniqueInFiles = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    FileCtx& file = files[i];
    BulkRedactItemResult item = newItem(inputs[i]);
    if (!file.Failure.empty()) {
      failItem(item, result.Failed, progress, i, file.Failure);
      result.Items.push_back(std::move(item));
      continue;
    }
    item.DstPath = joinPath(outputDir, names.output(i, kPseudonymized));
    try {
      guardAgainstAll("bulk pseudonymize", item.DstPath, inputs);
    } catch (const Error& e) {
      failItem(item, result.Failed, progress, i, e.message());
      result.Items.push_back(std::move(item));
      continue;
    }
    progress.send(i, "running");

    PseudonymKey fileKey;
    pii::PseudonymMap fileMap;
    if (detached) {
      const std::vector<pii::Entity> list = fileList(file);
      fileMap = pii::BuildPseudonymMap(list);
      fileKey = BuildPseudonymKey(app, file.Path, list, {});
      uniqueInFiles += static_cast<int64_t>(fileMap.Markers.size());
    }
    try {
      docs::RedactDOCXPseudonymsWithAncillary(file.Path, item.DstPath, file.BodyEntities,
                                              markersOf(detached ? fileMap : sharedMap), file.SideEntities);
    } catch (const std::exception& e) {
      failItem(item, result.Failed, progress, i, e.what());
      result.Items.push_back(std::move(item));
      continue;
    }
    item.Entities = static_cast<int64_t>(file.BodyEntities.size());
    if (detached) {
      const std::string keyPath = joinPath(outputDir, names.fixed(i, kFileKeySuffix));
      try {
        guardAgainstAll("bulk pseudonymize", keyPath, inputs);
        item.KeyFile = writePseudonymKeyFile(app, keyPath, fileKey, KeyWrite::Replace);
      } catch (const Error& e) {
        failItem(item, result.Failed, progress, i, "key write: " + e.message(), /*keepOutput=*/true);
        result.Items.push_back(std::move(item));
        continue;
      }
    }
    ++result.Succeeded;
    progress.send(i, "ok", item.Entities);
    result.Items.push_back(std::move(item));
  }

  if (detached) {
    result.UniquePseudonyms = uniqueInFiles;
  } else {
    writeSharedKey(app, outputDir, shared, sharedMap, result);
  }
  app.emitStatus(service().Tf("status_bp_complete", {{"ok", std::to_string(result.Succeeded)},
                                                     {"fail", std::to_string(result.Failed)},
                                                     {"unique", std::to_string(result.UniquePseudonyms)}}),
                 completionKind(result.Failed));
  security::ForceGC();
  return result;
}

}  // namespace ordavix::app
