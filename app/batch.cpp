/*
 * Redacts or restores a list of documents one by one, gathers one file's texts, entities and key
 * maps for the preview, and turns the results into JSON. Both runs follow the same path: checks
 * that may throw, then BatchNames fixes every output name, then a loop turns each input into one
 * item and its progress events, and a status event with the counts closes the run. Items stay in
 * input order, failures included, so item i belongs to input i. The preview keeps nothing from a
 * run: it reads the files again and detects afresh.
 */
#include "app/batch.h"

#include <sys/stat.h>

#include "app/app.h"
#include "app/batch_common.h"
#include "app/events.h"
#include "app/keys.h"
#include "app/model.h"
#include "app/paths.h"
#include "app/saving.h"
#include "app/settings.h"
#include "internal/docs/docx_restore.h"
#include "internal/docs/extract.h"
#include "internal/docs/quote.h"
#include "internal/i18n/service.h"
#include "internal/security/memory.h"

namespace ordavix::app {

namespace {

i18n::Service& service() { return i18n::Service::Default(); }

constexpr std::string_view kAnonymized = "-anonymized";
constexpr std::string_view kRestored = "-restored";

// Starts as an array rather than a null value, so a run over no inputs gives the page [] and not
// null.
Json itemsJson(const std::vector<BulkRedactItemResult>& items) {
  Json j = Json::array();
  for (const auto& item : items) j.push_back(item);
  return j;
}

void emitCounts(App& app, std::string_view key, int64_t ok, int64_t failed) {
  app.emitStatus(service().Tf(key, {{"ok", std::to_string(ok)}, {"fail", std::to_string(failed)}}),
                 completionKind(failed));
}

// Follows symbolic links and is also true for a folder. Any stat failure, such as a folder that
// may not be searched, counts as absent.
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

void to_json(Json& j, const BulkRedactItemResult& r) {
  j = Json::object();
  j["src_path"] = r.SrcPath;
  j["dst_path"] = r.DstPath;
  j["filename"] = r.Filename;
  j["entities"] = r.Entities;
  j["error"] = r.Error;
  // Left out when empty, so a reader must treat the field as optional; entities and error above
  // are written even when 0 or empty.
  if (!r.KeyFile.empty()) j["key_file"] = r.KeyFile;
}

void to_json(Json& j, const BulkRedactResult& r) {
  j = Json::object();
  j["items"] = itemsJson(r.Items);
  j["succeeded"] = r.Succeeded;
  j["failed"] = r.Failed;
  j["output_dir"] = r.OutputDir;
}

void to_json(Json& j, const BulkPseudoResult& r) {
  j = Json::object();
  j["items"] = itemsJson(r.Items);
  j["succeeded"] = r.Succeeded;
  j["failed"] = r.Failed;
  j["output_dir"] = r.OutputDir;
  j["key_file"] = r.KeyFile;
  j["unique_pseudonyms"] = r.UniquePseudonyms;
  j["total_entities_seen"] = r.TotalEntitiesSeen;
}

void to_json(Json& j, const BulkRedactProgress& p) {
  j = Json::object();
  j["index"] = p.Index;
  j["total"] = p.Total;
  j["filename"] = p.Filename;
  j["status"] = p.Status;
  // Zero entities and an empty error are left out: a "running" event carries just index, total,
  // filename and status, and so does an "ok" event of a file with no entities. The page must read
  // a missing count as 0.
  if (p.Entities != 0) j["entities"] = p.Entities;
  if (!p.Error.empty()) j["error"] = p.Error;
}

void to_json(Json& j, const BulkFileDetails& d) {
  j = Json::object();
  j["src_path"] = d.SrcPath;
  j["dst_path"] = d.DstPath;
  j["filename"] = d.Filename;
  j["mode"] = d.Mode;
  j["src_text"] = d.SrcText;
  j["dst_text"] = d.DstText;
  if (!d.Entities.empty()) j["entities"] = pii::EntitiesToJson(d.Entities);
  if (!d.OriginalToPseudo.empty()) j["original_to_pseudo"] = d.OriginalToPseudo;
  if (!d.PseudoToOriginal.empty()) j["pseudo_to_original"] = d.PseudoToOriginal;
}

BulkRedactResult BulkRedactFiles(App& app, const std::vector<std::string>& inputs,
                                 const std::string& outputDir) {
  requireDetector(app);
  checkOutputDir(outputDir);
  // Names are settled for the whole batch before anything is written. For /in/a.docx and
  // /other/A.docx the outputs are "a-anonymized.docx" and "A-2-anonymized.docx"; a.docx and a.pdf
  // do not collide, because the extension is part of the compared name.
  const BatchNames names(inputs, {std::string(kAnonymized)}, {}, {".docx", ".pdf"});
  const Progress progress(app, event::kBulkRedactProgress, inputs);
  BulkRedactResult result;
  result.OutputDir = outputDir;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    BulkRedactItemResult item = newItem(inputs[i]);
    item.DstPath = joinPath(outputDir, names.output(i, kAnonymized));
    progress.send(i, "running");
    // The try covers one file, so an overwrite refusal, an unsupported type or a failed rewrite
    // becomes that item's error and the loop moves on. Catching std::exception also takes in
    // library errors such as a failed allocation.
    try {
      guardAgainstAll("bulk redact", item.DstPath, inputs);
      const std::string& ext = names.ext(i);
      if (ext == ".docx") {
        item.Entities = RedactDocxFile(app, inputs[i], item.DstPath);
      } else if (ext == ".pdf") {
        item.Entities = RedactPdfFile(app, inputs[i], item.DstPath, "placeholder");
      } else {
        throw Error("unsupported file type " + docs::Quote(ext) + " (only .pdf and .docx are supported)");
      }
      ++result.Succeeded;
      progress.send(i, "ok", item.Entities);
    } catch (const std::exception& e) {
      item.Entities = 0;
      failItem(item, result.Failed, progress, i, e.what());
    }
    result.Items.push_back(std::move(item));
  }
  emitCounts(app, "status_bulk_redact_complete", result.Succeeded, result.Failed);
  security::ForceGC();
  return result;
}

BulkPseudoResult BulkDepseudonymizeFiles(App& app, const std::vector<std::string>& inputs,
                                         const std::string& keyFile, const std::string& outputDir) {
  checkOutputDir(outputDir);
  if (keyFile.empty()) throw Error("key file is required");
  PseudonymKey key;
  try {
    key = LoadKeyFile(app, keyFile);
  } catch (const Error& e) {
    throw Error::Wrap("load key", e);
  }
  // The map is optional, so its presence is tested before it is read. Stopping here keeps a wrong
  // key from producing a folder of "restored" files in which nothing was restored.
  if (!key.PseudoToOriginal || key.PseudoToOriginal->empty()) {
    throw Error("key file contains no pseudonyms \u2014 wrong key?");
  }
  BulkPseudoResult result;
  result.OutputDir = outputDir;
  result.KeyFile = keyFile;
  // Counts the entries of the key, not the pseudonyms found in the documents: a key with 12
  // entries reports 12 even if the files use 3.
  result.UniquePseudonyms = static_cast<int64_t>(key.PseudoToOriginal->size());

  const BatchNames names(inputs, {std::string(kRestored)}, {}, {".docx"});
  const Progress progress(app, event::kBulkDepseudoProgress, inputs);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    BulkRedactItemResult item = newItem(inputs[i]);
    item.DstPath = joinPath(outputDir, names.output(i, kRestored));
    progress.send(i, "running");
    try {
      // An input of another type reserved no name in BatchNames. The path computed for it above is
      // never written, and failItem clears it from the item.
      if (names.ext(i) != ".docx") {
        throw Error("only .docx is supported by Bulk Depseudonymize (got " + docs::Quote(names.ext(i)) + ")");
      }
      // The key file joins the protected sources, so a restored document cannot overwrite the key
      // that the remaining files still need.
      guardAgainstAll("bulk depseudonymize", item.DstPath, inputs, keyFile);
      docs::DepseudonymizeDOCX(inputs[i], item.DstPath, *key.PseudoToOriginal);
      ++result.Succeeded;
      progress.send(i, "ok");
    } catch (const std::exception& e) {
      failItem(item, result.Failed, progress, i, e.what());
    }
    result.Items.push_back(std::move(item));
  }
  emitCounts(app, "status_bd_complete", result.Succeeded, result.Failed);
  security::ForceGC();
  return result;
}

BulkFileDetails LoadBulkFileDetails(App& app, const std::string& srcPath, const std::string& dstPath,
                                    const std::string& keyFile, const std::string& mode) {
  if (srcPath.empty()) throw Error("src path is required");
  BulkFileDetails d;
  d.SrcPath = srcPath;
  d.DstPath = dstPath;
  d.Filename = baseName(srcPath);
  d.Mode = mode;
  try {
    d.SrcText = docs::ExtractText(srcPath);
  } catch (const Error& e) {
    throw Error::Wrap("extract src", e);
  }
  // A run that failed for this file leaves an empty dstPath, and an output may have been deleted
  // since; both cases leave DstText empty.
  if (!dstPath.empty() && exists(dstPath)) {
    try {
      d.DstText = docs::ExtractText(dstPath);
    } catch (const Error&) {
      // An output that cannot be read shows no text.
    }
  }
  if (mode == "anonymize" || mode == "pseudonymize") {
    // Holding a shared_ptr keeps the detector object alive through Detect without holding mu. The
    // entity offsets refer to SrcText as extracted here, so the two must be shown together.
    if (const std::shared_ptr<pii::Detector> detector = currentDetector(app)) {
      try {
        d.Entities = filterAmounts(app, detector->Detect(d.SrcText));
      } catch (const Error&) {
        // The preview goes on without entities.
      }
    }
  }
  if (!keyFile.empty()) {
    try {
      const PseudonymKey key = LoadKeyFile(app, keyFile);
      // A map missing from the key becomes an empty one, which to_json then leaves out.
      d.OriginalToPseudo = key.OriginalToPseudo.value_or(KeyMap{});
      d.PseudoToOriginal = key.PseudoToOriginal.value_or(KeyMap{});
    } catch (const Error&) {
      // A key that cannot be read shows no maps.
    }
  }
  return d;
}

}  // namespace ordavix::app
