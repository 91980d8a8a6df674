// Batch runs: one operation over a list of documents, one output per
// document in a chosen output folder. Anonymise DOCX and PDF files,
// pseudonymise DOCX files with one key over the whole batch or one key per
// file, restore pseudonymised DOCX files with a key; and the texts, entities
// and key maps of one batch file for the page's per-file preview.
//
//   BulkPseudoResult r = BulkPseudonymizeFiles(app, {"/in/a.docx", "/in/b.docx"}, "/out", "shared", {});
//   // "/out/a-pseudonymized.docx", "/out/b-pseudonymized.docx", r.KeyFile == "/out/pseudonym-key.json"
//
// Each file succeeds or fails on its own and reports "<run>.progress" events
// ("detecting", "running", "ok", "error"); only the checks before the loop
// fail the whole call. Within one batch no output replaces another: a later
// input whose names collide with an earlier one's (letter case ignored)
// takes the stem "<stem>-2", "<stem>-3", ... for all its names, and no
// output may be any input of the batch. A shared key never replaces a file:
// it takes "pseudonym-key.json" or the first free "pseudonym-key-<n>.json".
//
// Thread-safety: the detector is fetched once under `mu`; nothing is held
// while a run extracts, detects or writes. Two runs may go at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/key_file.h"
#include "app/shell.h"
#include "internal/pii/entity.h"

namespace ordavix::app {

class App;

struct BulkRedactItemResult {
  std::string SrcPath;
  std::string DstPath;  // the output written; empty when the file failed (but kept after a failed key write)
  std::string Filename;
  int64_t Entities = 0;  // entities of the body; 0 for a restore or a failure
  std::string Error;
  std::string KeyFile;  // the per-file key written for this document
};

struct BulkRedactResult {
  std::vector<BulkRedactItemResult> Items;
  int64_t Succeeded = 0;
  int64_t Failed = 0;
  std::string OutputDir;
};

struct BulkPseudoResult {
  std::vector<BulkRedactItemResult> Items;
  int64_t Succeeded = 0;
  int64_t Failed = 0;
  std::string OutputDir;
  std::string KeyFile;  // the shared key written, or for a restore the key used
  int64_t UniquePseudonyms = 0;
  int64_t TotalEntitiesSeen = 0;
};

struct BulkRedactProgress {
  int64_t Index = 0;  // zero-based position in the input list
  int64_t Total = 0;
  std::string Filename;
  std::string Status;  // "detecting", "running", "ok", "error"
  int64_t Entities = 0;
  std::string Error;
};

struct BulkFileDetails {
  std::string SrcPath;
  std::string DstPath;
  std::string Filename;
  std::string Mode;
  std::string SrcText;
  std::string DstText;
  std::vector<pii::Entity> Entities;
  KeyMap OriginalToPseudo;
  KeyMap PseudoToOriginal;
};

void to_json(Json& j, const BulkRedactItemResult& r);
void to_json(Json& j, const BulkRedactResult& r);
void to_json(Json& j, const BulkPseudoResult& r);
void to_json(Json& j, const BulkRedactProgress& p);
void to_json(Json& j, const BulkFileDetails& d);

// Bound: redacts each DOCX (rewritten) or PDF (a new PDF of its redacted
// text) into "<stem>-anonymized<ext>" in the current style.
BulkRedactResult BulkRedactFiles(App& app, const std::vector<std::string>& inputs,
                                 const std::string& outputDir);
// Bound: pseudonymises each DOCX into "<stem>-pseudonymized.docx". keyMode
// "detached" (trimmed, any case) writes "<stem>-pseudonymized-key.json" per
// file; anything else one shared key. A non-empty entity list at an input's
// position (offsets into its review text) replaces detection for it.
BulkPseudoResult BulkPseudonymizeFiles(App& app, const std::vector<std::string>& inputs,
                                       const std::string& outputDir, const std::string& keyMode,
                                       const std::vector<std::vector<pii::Entity>>& entities);
// Bound: restores each DOCX with the key file into "<stem>-restored.docx".
BulkPseudoResult BulkDepseudonymizeFiles(App& app, const std::vector<std::string>& inputs,
                                         const std::string& keyFile, const std::string& outputDir);
// Bound: the source's and output's texts, the source's entities (mode
// "anonymize" or "pseudonymize" with a model loaded) and the key's maps. Only
// a source that cannot be read fails ("src path is required", "extract src: ...").
BulkFileDetails LoadBulkFileDetails(App& app, const std::string& srcPath, const std::string& dstPath,
                                    const std::string& keyFile, const std::string& mode);

}  // namespace ordavix::app
