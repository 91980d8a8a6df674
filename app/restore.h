// Restoring: putting the originals back into a pseudonymised text or
// document with its key. Only the key's pseudo_to_original map is used.
//
//   auto [restored, count] = depseudonymizeText(text, key);
//   DepseudonymizeResult r = DepseudonymizePreview(app, "/o/a-pseudonymized.docx", "/o/a-key.json");
//   SaveDepseudonymizedDOCX(app, "/o/a-pseudonymized.docx", "/o/a-key.json", "/o/a-restored.docx");
//
// In text a pseudonym matches literally and case-sensitively, its words
// joined by any run of Unicode white space (a line break, a no-break space,
// two blanks); longer pseudonyms first, and a restored original is never
// searched again. The DOCX restorer (docs/docx_restore.h) also matches
// across text runs and the marker letters in either case.
//
// Thread-safety: no App lock; every function works on its arguments and its
// own files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/keys.h"
#include "internal/pii/rules/pattern.h"

namespace ordavix::app {

class App;

struct DepseudonymizeResult {
  std::string Original;  // the document's extracted text
  std::string Restored;
  int64_t Replacements = 0;  // occurrences replaced
  // Only when nothing was replaced: the key's first 10 pseudonyms in byte
  // order, and the text's first 400 bytes ("…" appended when cut).
  std::optional<std::vector<std::string>> KeyPseudonyms;
  std::string TextSample;
  int64_t KeyEntries = 0;  // entries of the key's pseudo_to_original
};

void to_json(Json& j, const DepseudonymizeResult& r);

// The pattern of one pseudonym: its words (split at Unicode white space),
// each matched literally, joined by one or more Unicode white-space
// characters. None for a blank pseudonym or one that does not compile.
std::optional<pii::Pattern> buildPseudonymPattern(std::string_view pseudonym);

// The text with every pseudonym of the key replaced by its original, and the
// number of occurrences replaced. Pure.
std::pair<std::string, int64_t> depseudonymizeText(std::string_view text, const PseudonymKey& key);

// Bound: depseudonymizeText. Never fails.
std::pair<std::string, int64_t> DepseudonymizeText(App& app, const std::string& text,
                                                   const PseudonymKey& key);
// Bound: the document's plain text (a DOCX's body) restored with the key
// file, with "busy" and "ok" statuses, and diagnostics when nothing matched.
// Throws "extract: ...", or LoadKeyFile's errors.
DepseudonymizeResult DepseudonymizePreview(App& app, const std::string& document, const std::string& keyFile);
// Bound: writes text (the restored text the page shows) to output. Throws
// "save restored text: <overwrite error>" when output is the document or the
// key file, "write <output>: ...".
void SaveDepseudonymized(App& app, const std::string& document, const std::string& keyFile,
                         const std::string& output, const std::string& text);
// Bound: writes a restored copy of the DOCX with its formatting. Throws
// "save restored docx: <overwrite error>", LoadKeyFile's errors,
// "depseudonymize docx: ...".
void SaveDepseudonymizedDOCX(App& app, const std::string& document, const std::string& keyFile,
                             const std::string& output);

}  // namespace ordavix::app
