#include "internal/pii/entity.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "internal/base/error.h"

namespace ordavix::pii {

nlohmann::ordered_json EntityToJson(const Entity& e) {
  // The members go straight into the object's storage in their order: the
  // keys are distinct, so the keyed insert's search would find nothing.
  nlohmann::ordered_json::object_t members;
  members.reserve(7);
  members.emplace_back("label", e.Label);
  members.emplace_back("text", e.Text);
  members.emplace_back("start", e.Start);
  members.emplace_back("end", e.End);
  members.emplace_back("score", e.Score);
  if (!e.Original.empty()) members.emplace_back("original", e.Original);
  if (!e.Source.empty()) members.emplace_back("source", e.Source);
  return nlohmann::ordered_json(std::move(members));
}

nlohmann::ordered_json EntitiesToJson(const std::vector<Entity>& entities) {
  nlohmann::ordered_json::array_t items;
  items.reserve(entities.size());
  for (const auto& e : entities) items.push_back(EntityToJson(e));
  return nlohmann::ordered_json(std::move(items));
}

namespace {
template <typename T>
void readField(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  try {
    out = it->get<T>();
  } catch (const nlohmann::json::exception&) {
    throw Error(std::string("entity: field \"") + key + "\" has the wrong type");
  }
}
}  // namespace

Entity EntityFromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw Error("entity: not a JSON object");
  Entity e;
  readField(j, "label", e.Label);
  readField(j, "text", e.Text);
  readField(j, "start", e.Start);
  readField(j, "end", e.End);
  readField(j, "score", e.Score);
  readField(j, "original", e.Original);
  readField(j, "source", e.Source);
  return e;
}

std::vector<Entity> EntitiesFromJson(const nlohmann::json& j) {
  if (j.is_null()) return {};
  if (!j.is_array()) throw Error("entities: not a JSON array");
  std::vector<Entity> out;
  out.reserve(j.size());
  for (const auto& item : j) out.push_back(EntityFromJson(item));
  return out;
}

std::vector<Entity> sortEntitiesByStart(std::vector<Entity> entities) {
  auto byStart = [](const Entity& a, const Entity& b) { return a.Start < b.Start; };
  // The rules mostly hand back a sorted list with their additions at the
  // end: only those are sorted, then merged in (stably, the list's first).
  auto unsorted = std::is_sorted_until(entities.begin(), entities.end(), byStart);
  if (unsorted == entities.end()) return entities;
  if (!std::is_sorted(unsorted, entities.end(), byStart)) std::stable_sort(unsorted, entities.end(), byStart);
  std::inplace_merge(entities.begin(), unsorted, entities.end(), byStart);
  return entities;
}

std::vector<Entity> PickNonOverlapping(const std::vector<Entity>& entities) {
  if (entities.empty()) return {};
  std::vector<const Entity*> order;
  order.reserve(entities.size());
  for (const auto& e : entities) {
    if (e.Start >= 0 && e.Start < e.End) order.push_back(&e);
  }
  // A reviewed list rarely overlaps: then every non-empty span is kept, and
  // ordering them by start is all the pick does.
  std::stable_sort(order.begin(), order.end(),
                   [](const Entity* a, const Entity* b) { return a->Start < b->Start; });
  bool overlaps = false;
  for (std::size_t i = 1; i < order.size() && !overlaps; ++i) overlaps = order[i - 1]->End > order[i]->Start;
  if (!overlaps) {
    std::vector<Entity> out;
    out.reserve(order.size());
    for (const Entity* e : order) out.push_back(*e);
    return out;
  }
  std::stable_sort(order.begin(), order.end(), [](const Entity* a, const Entity* b) {
    int64_t la = a->End - a->Start, lb = b->End - b->Start;
    if (la != lb) return la > lb;
    if (a->Score != b->Score) return a->Score > b->Score;
    return a->Start < b->Start;
  });
  // Kept spans never overlap, so ordered by start they are also ordered by
  // end: only the nearest kept span on either side can overlap a candidate.
  std::map<int64_t, const Entity*> kept;
  for (const Entity* e : order) {
    auto after = kept.lower_bound(e->Start);
    if (after != kept.end() && after->first < e->End) continue;
    if (after != kept.begin() && std::prev(after)->second->End > e->Start) continue;
    kept.emplace(e->Start, e);
  }
  std::vector<Entity> out;
  out.reserve(kept.size());
  for (const auto& [start, e] : kept) out.push_back(*e);
  return out;
}

}  // namespace ordavix::pii
