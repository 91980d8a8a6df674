// Pseudonym keys: building a key from the entities that a pseudonymising
// writer receives (so its replacements are exactly the markers written),
// writing and reading key files, and the pseudonym table the page shows
// while the user reviews and edits pseudonyms.
//
//   PseudonymKey key = BuildPseudonymKey(app, "/in/a.docx", entities, overrides);
//   WritePseudonymKey(app, "/out/a-pseudonymized-key.json", key);   // "status_key_saved"
//   PseudonymKey back = LoadKeyFile(app, "/out/a-pseudonymized-key.json");
//
// Texts are grouped by text key (pii/text_key.h); entities with an empty
// text key take no part. An override is the user's pseudonym for a text key;
// an empty one means none.
//
// Thread-safety: every function works on its arguments only and takes no
// App lock, except the fresh side-part detection of
// BuildPseudonymKeyWithAncillary, which fetches the detector under `mu` and
// runs without it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/binding.h"
#include "app/key_file.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/entity.h"
#include "internal/pii/pseudonym.h"

namespace ordavix::app {

class App;

struct PseudonymRow {
  std::string Original;  // the first surface form of the text
  std::string Key;       // its text key
  std::string Pseudo;    // the override when non-empty, else the marker
  std::string Label;     // the label of its first entity
  int64_t Count = 0;     // how many kept entities have this text key
};

void to_json(Json& j, const PseudonymRow& row);

// The common builder: replacement (override, else marker) -> surface form
// (the text key itself when empty), in byte order of the text keys, the
// first text key keeping a replacement that several texts share; and every
// surface form -> its replacement.
PseudonymKey buildPseudonymKeyFromMap(const std::string& file, const pii::PseudonymMap& map,
                                      const pii::PseudonymOverrides& overrides);

// Bound: the key over the non-overlapping entities. Never fails.
PseudonymKey BuildPseudonymKey(App& app, const std::string& file, const std::vector<pii::Entity>& entities,
                               const pii::PseudonymOverrides& overrides);
// Bound: the key of a reviewed document whose entities cover its review text:
// the non-overlapping body entities, then the side-part entities as given
// (fresh ones for a DOCX whose list holds none), as the pseudonymising save
// writes them. Throws the review split's errors ("extract: ...", "invalid
// entity ...", "scan ancillary parts: ...").
PseudonymKey BuildPseudonymKeyWithAncillary(App& app, const std::string& path,
                                            const std::vector<pii::Entity>& entities,
                                            const pii::PseudonymOverrides& overrides);
// Bound: the pseudonym table, rows sorted by their lower-cased originals
// (stable). An empty entity list gives no table (null to the page).
std::optional<std::vector<PseudonymRow>> BuildPseudonymRows(App& app,
                                                            const std::vector<pii::Entity>& entities,
                                                            const pii::PseudonymOverrides& overrides);

// Bound: writes the key file at path (replacing one there) and emits "ok"
// "status_key_saved" naming the file. Throws "save key: <overwrite error>"
// when path is the key's own File, "encode key: ...", "write key: ...".
void WritePseudonymKey(App& app, const std::string& path, const PseudonymKey& key);
// WritePseudonymKey's work with a choice of replacing; returns the path
// written (see KeyWrite) and emits the same status.
std::string writePseudonymKeyFile(App& app, const std::string& path, const PseudonymKey& key, KeyWrite mode);

// Bound: the key as read; nothing in it is checked. Throws "read key file:
// ..." (also for a file over 64 MiB), "parse key file: ...".
PseudonymKey LoadKeyFile(App& app, const std::string& path);

}  // namespace ordavix::app

template <>
struct ordavix::app::ArgCodec<ordavix::app::PseudonymKey> {
  static PseudonymKey decode(const Json& j);
};

template <>
struct ordavix::app::ResultCodec<ordavix::app::PseudonymKey> {
  static Json encode(const PseudonymKey& key) { return keyToJson(key); }
};

// An absent result is null to the page.
template <typename T>
struct ordavix::app::ResultCodec<std::optional<T>> {
  static Json encode(const std::optional<T>& v) { return v ? ResultCodec<T>::encode(*v) : Json(nullptr); }
};
