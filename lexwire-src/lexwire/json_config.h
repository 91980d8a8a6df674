// Small helpers for reading tokenizer.json entries with clear messages.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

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

}  // namespace ordavix::lexwire
