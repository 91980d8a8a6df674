/*
 * Pseudonym keys and the pseudonym table are built here from detected entities, and keys are saved
 * and loaded. Entities pass through PickNonOverlapping and BuildPseudonymMap, and the resulting
 * map plus the user's overrides yields either a key or sorted rows. Both paths take replacements
 * from replacementFor, so table and key agree for the same input. Saving checks the target,
 * encodes, writes and then reports a status; loading reads and then decodes, each stage with its
 * own error prefix.
 */
#include "app/keys.h"

#include <algorithm>
#include <map>

#include "app/app.h"
#include "app/events.h"
#include "app/paths.h"
#include "app/review.h"
#include "app/source_guard.h"
#include "internal/base/unicode.h"
#include "internal/i18n/service.h"
#include "internal/pii/text_key.h"

namespace ordavix::app {

namespace {

// The user's pseudonym for a text key, or "" for none.
std::string overrideFor(const pii::PseudonymOverrides& overrides, const std::string& key) {
  const auto it = overrides.find(key);
  return it == overrides.end() ? std::string() : it->second;
}

std::string replacementFor(const pii::PseudonymMap& map, const pii::PseudonymOverrides& overrides,
                           const std::string& key) {
  std::string chosen = overrideFor(overrides, key);
  if (!chosen.empty()) return chosen;
  const auto it = map.Markers.find(key);
  return it == map.Markers.end() ? std::string() : it->second;
}

// An empty result means that no surface form is recorded. Each caller has its own fallback: the
// key builder uses the text key, the table the entity's own text.
std::string surfaceFor(const pii::PseudonymMap& map, const std::string& key) {
  const auto it = map.Surfaces.find(key);
  return it == map.Surfaces.end() ? std::string() : it->second;
}

}  // namespace

// The JSON library finds this function by argument-dependent lookup, so it has to stay in the
// namespace of PseudonymRow.
void to_json(Json& j, const PseudonymRow& row) {
  j = Json::object();
  j["original"] = row.Original;
  j["key"] = row.Key;
  j["pseudo"] = row.Pseudo;
  j["label"] = row.Label;
  j["count"] = row.Count;
}

PseudonymKey buildPseudonymKeyFromMap(const std::string& file, const pii::PseudonymMap& map,
                                      const pii::PseudonymOverrides& overrides) {
  KeyMap pseudoToOriginal, originalToPseudo;
  // Markers is ordered by text key in byte order: the text that sorts first
  // keeps a replacement that several texts end up with.
  for (const auto& [key, marker] : map.Markers) {
    // Only texts with a marker are visited, so an override for any other text key never enters the
    // key.
    const std::string replacement = replacementFor(map, overrides, key);
    std::string original = surfaceFor(map, key);
    if (original.empty()) original = key;
    // emplace keeps an entry that is already there. If the keys "anna" and "bob" both have the
    // override "X", "X" maps back to Anna's text only, while originalToPseudo still lists both
    // texts with "X".
    pseudoToOriginal.emplace(replacement, original);
    originalToPseudo[original] = replacement;
  }
  // Both maps are set even when there are no markers, so the file then shows {} for them, not
  // null.
  return PseudonymKey{file, "pseudonym", std::move(pseudoToOriginal), std::move(originalToPseudo)};
}

PseudonymKey BuildPseudonymKey(App&, const std::string& file, const std::vector<pii::Entity>& entities,
                               const pii::PseudonymOverrides& overrides) {
  return buildPseudonymKeyFromMap(file, pii::BuildPseudonymMap(pii::PickNonOverlapping(entities)), overrides);
}

PseudonymKey BuildPseudonymKeyWithAncillary(App& app, const std::string& path,
                                            const std::vector<pii::Entity>& entities,
                                            const pii::PseudonymOverrides& overrides) {
  ReviewSplit split = splitReviewEntities(app, path, entities);
  // Only the body entities are filtered for overlaps. The side entities are appended afterwards,
  // so none of them can be dropped in favour of a body entity.
  std::vector<pii::Entity> list = pii::PickNonOverlapping(split.BodyEntities);
  list.insert(list.end(), split.SideEntities.begin(), split.SideEntities.end());
  return buildPseudonymKeyFromMap(path, pii::BuildPseudonymMap(list), overrides);
}

std::optional<std::vector<PseudonymRow>> BuildPseudonymRows(App&, const std::vector<pii::Entity>& entities,
                                                            const pii::PseudonymOverrides& overrides) {
  // Only an empty input gives null. A list whose entities all have empty text keys still gives a
  // table, with no rows.
  if (entities.empty()) return std::nullopt;
  const std::vector<pii::Entity> kept = pii::PickNonOverlapping(entities);
  const pii::PseudonymMap map = pii::BuildPseudonymMap(kept);

  std::vector<PseudonymRow> rows;
  std::map<std::string, std::size_t, std::less<>> rowOf;  // text key -> its row
  for (const auto& e : kept) {
    std::string key = pii::textKey(e.Text);
    if (key.empty()) continue;
    // rows.size() is the index the new row is about to get, so the push must follow at once. Text
    // keys a, b, a give the indexes 0, 1, 0 and the counts 2 and 1.
    auto [it, fresh] = rowOf.try_emplace(key, rows.size());
    if (fresh) {
      std::string original = surfaceFor(map, key);
      rows.push_back(
          {original.empty() ? e.Text : original, key, replacementFor(map, overrides, key), e.Label, 0});
    }
    ++rows[it->second].Count;
  }
  // Lower-cased once per row, not at each comparison. For "bob", "Anna", "Carl" the sorted index
  // is 1, 0, 2. The order is by bytes, so "ä" comes after "z".
  std::vector<std::string> order;
  order.reserve(rows.size());
  for (const auto& row : rows) order.push_back(unicode::LowerSimple(row.Original));
  std::vector<std::size_t> index(rows.size());
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
  std::stable_sort(index.begin(), index.end(),
                   [&](std::size_t a, std::size_t b) { return order[a] < order[b]; });
  std::vector<PseudonymRow> sorted;
  sorted.reserve(rows.size());
  for (std::size_t i : index) sorted.push_back(std::move(rows[i]));
  return sorted;
}

std::string writePseudonymKeyFile(App& app, const std::string& path, const PseudonymKey& key, KeyWrite mode) {
  // Runs before anything is encoded or written. It applies to NeverReplace as well, although that
  // mode might end up at a numbered name.
  guardNotSource("save key", path, {key.File});
  std::string bytes;
  try {
    // The catch takes std::exception because the JSON library throws its own types, not Error.
    bytes = encodeKeyFile(key);
  } catch (const std::exception& e) {
    throw Error::Wrap("encode key", e.what());
  }
  std::string written;
  try {
    written = writeKeyFileBytes(path, bytes, mode);
  } catch (const Error& e) {
    throw Error::Wrap("write key", e);
  }
  // Names the file actually written, which under NeverReplace may be a numbered variant of path.
  app.emitStatus(i18n::Service::Default().Tf("status_key_saved", {{"path", baseName(written)}}), status::kOk);
  return written;
}

void WritePseudonymKey(App& app, const std::string& path, const PseudonymKey& key) {
  writePseudonymKeyFile(app, path, key, KeyWrite::Replace);
}

PseudonymKey LoadKeyFile(App&, const std::string& path) {
  std::string bytes;
  try {
    bytes = readKeyFileBytes(path);
  } catch (const Error& e) {
    throw Error::Wrap("read key file", e);
  }
  try {
    return decodeKeyFile(bytes);
  } catch (const Error& e) {
    throw Error::Wrap("parse key file", e);
  }
}

PseudonymKey ArgCodec<PseudonymKey>::decode(const Json& j) {
  try {
    // A null argument passes as an empty key. A numeric mode gives: key: member "mode": expected a
    // string, got number.
    return keyFromJson(j);
  } catch (const Error& e) {
    throw ArgMismatch{"key: " + e.message()};
  }
}

}  // namespace ordavix::app
