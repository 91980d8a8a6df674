// What the three batch runs share: output names, the checks before the loop,
// per-file progress and item bookkeeping.
//
//   checkOutputDir(dir);                                   // or the run's error
//   BatchNames names(inputs, {"-anonymized"}, {".docx", ".pdf"});
//   std::string out = joinPath(dir, names.output(i, "-anonymized"));
//
// Name parts of an input: the extension runs from the last "." of its last
// path element ("/" and "\" both separate), lower-cased in output names;
// the stem is the element without it, letter case kept.
//
// Not shared between threads: each run keeps its own.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch.h"

namespace ordavix::app {

class App;

struct NameParts {
  std::string Stem;
  std::string Ext;  // lower-cased, with its dot; "" when the name has none
};

NameParts nameParts(std::string_view path);

// The output stems of one batch. Every input whose extension is one of
// `writes` reserves the names stem + suffix + ext for each of `suffixes` and
// stem + each of `fixedNames` (per-file keys); when any of them is taken
// (letter case ignored) it takes "<stem>-2", "<stem>-3", ... instead.
class BatchNames {
 public:
  BatchNames(const std::vector<std::string>& inputs, const std::vector<std::string>& suffixes,
             const std::vector<std::string>& fixedNames, const std::set<std::string>& writes);

  // The extension of input i (lower-cased).
  const std::string& ext(std::size_t i) const { return parts_[i].Ext; }
  // stem(i) + suffix + ext(i).
  std::string output(std::size_t i, std::string_view suffix) const;
  // stem(i) + name.
  std::string fixed(std::size_t i, std::string_view name) const;

 private:
  std::vector<NameParts> parts_;  // the stems as assigned
};

// The folder joined with a name, cleaned lexically.
std::string joinPath(const std::string& folder, const std::string& name);

// Checks before the loop: a non-empty, accessible folder, which is then
// remembered for the start-up sweep. Throws "output directory is required",
// "output directory \"...\" is not accessible: ...".
void checkOutputDir(const std::string& outputDir);

// Refuses an output that is any of the sources ("<operation>: <overwrite error>").
void guardAgainstAll(std::string_view operation, const std::string& output,
                     const std::vector<std::string>& inputs, const std::string& extra = {});

// Sends one progress event of a run.
class Progress {
 public:
  Progress(App& app, std::string_view event, const std::vector<std::string>& inputs)
      : app_(app), event_(event), inputs_(inputs) {}
  void send(std::size_t i, std::string_view status, int64_t entities = 0, std::string_view error = {}) const;

 private:
  App& app_;
  std::string_view event_;
  const std::vector<std::string>& inputs_;
};

// Records a failure in the item and the counts, and reports it.
void failItem(BulkRedactItemResult& item, int64_t& failed, const Progress& progress, std::size_t i,
              const std::string& error, bool keepOutput = false);

// An item for input path, its name filled in.
BulkRedactItemResult newItem(const std::string& path);

// "ok" when nothing failed, else "err".
std::string_view completionKind(int64_t failed);

}  // namespace ordavix::app
