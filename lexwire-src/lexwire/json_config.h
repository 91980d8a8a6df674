// Small helpers for reading tokenizer.json entries with clear messages.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "internal/base/error.h"

namespace ordavix::lexwire {

// The "type" member of a pipeline entry; `what` names the entry in messages.
inline std::string TypeOf(const nlohmann::json& config, const char* what) {
  if (!config.is_object() || !config.contains("type") || !config.at("type").is_string())
    throw Error(std::string(what) + " without a \"type\"");
  return config.at("type").get<std::string>();
}

inline const nlohmann::json& ArrayAt(const nlohmann::json& config, const char* key, const char* what) {
  if (!config.contains(key) || !config.at(key).is_array())
    throw Error(std::string(what) + ": \"" + key + "\" must be an array");
  return config.at(key);
}

// An id, a length or a count: a JSON integer from 0 to the largest T. A
// fraction, an exponent form, a negative or too large number, or any other
// value is refused by name, never converted.
template <typename T>
T CountFrom(const nlohmann::json& v, const std::string& what) {
  constexpr uint64_t kMax = std::numeric_limits<T>::max();
  if (v.is_number_unsigned() && v.get<uint64_t>() <= kMax) return static_cast<T>(v.get<uint64_t>());
  if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= 0 &&
      static_cast<uint64_t>(v.get<int64_t>()) <= kMax)
    return static_cast<T>(v.get<int64_t>());
  throw Error(what + " must be an integer from 0 to " + std::to_string(kMax) + ", not " +
              v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The member `key` of an object read as CountFrom, or `fallback` when it is absent.
template <typename T>
T CountAt(const nlohmann::json& config, const char* key, T fallback, const std::string& what) {
  if (!config.is_object() || !config.contains(key)) return fallback;
  return CountFrom<T>(config.at(key), what + " \"" + key + "\"");
}

}  // namespace ordavix::lexwire
