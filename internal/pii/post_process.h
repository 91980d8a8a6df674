// The post-processing order: one fixed sequence of steps that turns the
// span model's per-window findings into the final entity list (merge, score
// floors, false-positive filter, the rule detectors in order, the secondary
// model, expansion, the final filter).
//
//   PostProcessRun run{.Lang = "de", .SkipNumbers = true, .Ner2 = ner2};
//   auto partial = postProcessEntities(text, perWindow, starts, true, run);
//   auto final = postProcessEntities(text, perWindow, starts, false, run);
//   auto same = finishPostProcessing(text, partial, run);   // == final
//
// Offsets in and out are byte offsets into `text` (the normalised text).
// Thread-safety: reads only its arguments and read-only tables; several runs
// may post-process at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

class NER2;
class WindowMerge;

// The run's own settings, read once when the run starts.
struct PostProcessRun {
  std::string Lang;                  // "en", "de", "fr", "it", "unknown" or empty
  bool SkipNumbers = false;          // true: the number rule does not run
  std::shared_ptr<const NER2> Ner2;  // the attached secondary model, or none
  // The run's merge of its windows as they come, or none (a fresh merge).
  WindowMerge* Merge = nullptr;
};

// The per-label score floors: 57 labels, matched exactly (case-sensitive).
using LabelThresholds = std::unordered_map<std::string, double>;
// A fresh copy of the table.
LabelThresholds makeLabelThresholds();
// The process-wide table, built once on first use (thread-safe).
const LabelThresholds& labelThresholds();
// The floor of a label: its table entry, else 0.5.
double labelThreshold(const std::string& label);

// Keeps, in order, each entity whose Score is at least its label's floor.
std::vector<Entity> applyLabelThresholds(const std::vector<Entity>& entities);

// Adds each keyword entity unless an overlapping entity has a protected
// label or is at least as long; an added one replaces all it overlaps and
// goes at the end (the caller sorts).
std::vector<Entity> mergeKeywordResults(const std::vector<Entity>& entities,
                                        const std::vector<Entity>& keyword);

// The whole order; partial stops after the quoted-name rule (no secondary
// model, no expansion, no final filter). Throws "merge: ..." when the two
// per-window lists differ in length.
std::vector<Entity> postProcessEntities(std::string_view text,
                                        const std::vector<std::vector<Entity>>& chunkResults,
                                        const std::vector<int64_t>& chunkOffsets, bool partial,
                                        const PostProcessRun& run);

// The full form's remaining steps over the partial result of the same
// window results: equal to postProcessEntities(..., false, run), without
// running the partial form's steps again.
std::vector<Entity> finishPostProcessing(std::string_view text, std::vector<Entity> partialResult,
                                         const PostProcessRun& run);

// The order over results computed elsewhere: as the full form, except that
// the court rule runs before the US federal rule, and with no secondary
// model.
std::vector<Entity> postProcessChunkResults(std::string_view text,
                                            const std::vector<std::vector<Entity>>& chunkResults,
                                            const std::vector<int64_t>& chunkOffsets,
                                            const PostProcessRun& run);

}  // namespace ordavix::pii
