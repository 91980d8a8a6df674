/*
 * Gives the batch runs their output names, folder check, overwrite guard and failure bookkeeping.
 * BatchNames is built once per run and then only read by input index, so the names do not depend
 * on which files later fail. Failures pass through failItem, which keeps the item, the failed
 * count and the progress event in step.
 */
#include "app/batch_common.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "app/app.h"
#include "app/output_dirs.h"
#include "app/paths.h"
#include "app/source_guard.h"
#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "internal/docs/quote.h"

namespace ordavix::app {

// The dot is searched for only in the last path element, so a dot in a folder name is never taken
// for an extension. "/in.d/Report.v2.DOCX" gives "Report.v2" and ".docx"; "/in.d/notes" gives
// "notes" and "".
NameParts nameParts(std::string_view path) {
  const auto separator = path.find_last_of("/\\");
  const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {std::string(name), ""};
  return {std::string(name.substr(0, dot)), unicode::LowerSimple(name.substr(dot))};
}

BatchNames::BatchNames(const std::vector<std::string>& inputs, const std::vector<std::string>& suffixes,
                       const std::vector<std::string>& fixedNames, const std::set<std::string>& writes) {
  std::set<std::string> taken;  // lower-cased
  auto namesOf = [&](const std::string& stem, const std::string& ext) {
    std::vector<std::string> names;
    for (const auto& s : suffixes) names.push_back(unicode::LowerSimple(stem + s + ext));
    for (const auto& f : fixedNames) names.push_back(unicode::LowerSimple(stem + f));
    return names;
  };
  for (const auto& input : inputs) {
    NameParts parts = nameParts(input);
    if (writes.contains(parts.Ext)) {
      const std::string stem = parts.Stem;
      // A candidate is taken only if all its names are free, so a document and its key share one
      // stem. Numbers are added to the original stem: a third "a.docx" tries "a-2", then "a-3",
      // not "a-2-3". An input really named "a-2.docx" that comes after two of them becomes
      // "a-2-2".
      for (int n = 2;; ++n) {
        const std::vector<std::string> names = namesOf(parts.Stem, parts.Ext);
        const bool free =
            std::none_of(names.begin(), names.end(), [&](const auto& x) { return taken.contains(x); });
        if (free) {
          taken.insert(names.begin(), names.end());
          break;
        }
        parts.Stem = stem + "-" + std::to_string(n);
      }
    }
    // Inputs that reserved nothing are stored too, so that parts_[i] matches input i.
    parts_.push_back(std::move(parts));
  }
}

std::string BatchNames::output(std::size_t i, std::string_view suffix) const {
  return parts_[i].Stem + std::string(suffix) + parts_[i].Ext;
}

std::string BatchNames::fixed(std::size_t i, std::string_view name) const {
  return parts_[i].Stem + std::string(name);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  // Works on the text alone: "/out/./" and "a.docx" give "/out/a.docx", and symbolic links are not
  // resolved.
  return (std::filesystem::path(folder) / name).lexically_normal().string();
}

void checkOutputDir(const std::string& outputDir) {
  if (outputDir.empty()) throw Error("output directory is required");
  struct stat info {};
  std::string cause;
  if (::stat(outputDir.c_str(), &info) != 0) {
    // Saved first, because building the message below may change errno.
    const int err = errno;
    cause = "stat " + outputDir + ": " + errnoText(err);
  } else if (!S_ISDIR(info.st_mode)) {
    cause = "not a directory";
  }
  if (!cause.empty())
    throw Error("output directory " + docs::Quote(outputDir) + " is not accessible: " + cause);
  // Reached only by a folder that passed the checks, so a mistyped path is not remembered.
  recordOutputDir(outputDir);
}

void guardAgainstAll(std::string_view operation, const std::string& output,
                     const std::vector<std::string>& inputs, const std::string& extra) {
  std::vector<std::string> sources = inputs;
  if (!extra.empty()) sources.push_back(extra);
  guardNotSource(operation, output, sources);
}

void Progress::send(std::size_t i, std::string_view status, int64_t entities, std::string_view error) const {
  BulkRedactProgress p{static_cast<int64_t>(i),
                       static_cast<int64_t>(inputs_.size()),
                       baseName(inputs_[i]),
                       std::string(status),
                       entities,
                       std::string(error)};
  Json payload;
  to_json(payload, p);
  // Delivery goes through safeEmit, so a lost event does not turn a finished file into a failed
  // one.
  app_.safeEmit(event_, payload);
}

void failItem(BulkRedactItemResult& item, int64_t& failed, const Progress& progress, std::size_t i,
              const std::string& error, bool keepOutput) {
  item.Error = error;
  // keepOutput is for a document that was written before its key failed: the item then still says
  // where it is.
  if (!keepOutput) item.DstPath.clear();
  ++failed;
  progress.send(i, "error", 0, error);
}

BulkRedactItemResult newItem(const std::string& path) {
  BulkRedactItemResult item;
  item.SrcPath = path;
  item.Filename = baseName(path);
  return item;
}

std::string_view completionKind(int64_t failed) { return failed == 0 ? "ok" : "err"; }

}  // namespace ordavix::app
