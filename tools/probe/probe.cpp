/*
 * Holds the command registry, the argument parser and the input and output helpers that the
 * commands share. Command objects add themselves to the registry during static initialisation, and
 * main looks one up by name. The Args getters remove what they find, so a command first takes
 * everything it knows and then calls done, which refuses the rest. Wrong arguments throw
 * UsageError and unreadable files throw Error; main turns both into exit codes.
 */
#include "tools/probe/probe.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "internal/base/error.h"

namespace ordavix::probe {

namespace {
// A local static exists as soon as the first Command constructor needs it, whichever source file
// is initialised first; a plain global map might not be built yet.
std::map<std::string, std::pair<std::string, Command::Run>>& registry() {
  static std::map<std::string, std::pair<std::string, Command::Run>> r;
  return r;
}
}  // namespace

Command::Command(std::string name, std::string usage, Run run) {
  registry()[std::move(name)] = {std::move(usage), std::move(run)};
}

const std::map<std::string, std::pair<std::string, Command::Run>>& commands() { return registry(); }

// Only the first occurrence is removed, so an option given twice is left over for done to refuse.
std::optional<std::string> Args::value(const std::string& name) {
  std::string key = "--" + name;
  for (std::size_t i = 0; i < rest_.size(); ++i) {
    if (rest_[i] == key) {
      if (i + 1 >= rest_.size()) throw UsageError(key + " needs a value");
      std::string v = rest_[i + 1];
      rest_.erase(rest_.begin() + static_cast<long>(i), rest_.begin() + static_cast<long>(i) + 2);
      return v;
    }
  }
  return std::nullopt;
}

std::string Args::require(const std::string& name) {
  auto v = value(name);
  if (!v) throw UsageError("--" + name + " is required");
  return *v;
}

bool Args::flag(const std::string& name) {
  std::string key = "--" + name;
  for (std::size_t i = 0; i < rest_.size(); ++i) {
    if (rest_[i] == key) {
      rest_.erase(rest_.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

long Args::integer(const std::string& name, long def) {
  auto v = value(name);
  if (!v) return def;
  std::size_t used = 0;
  long n = 0;
  try {
    n = std::stol(*v, &used);
  } catch (const std::exception&) {
    throw UsageError("--" + name + " needs an integer");
  }
  // stol stops at the first character that is not part of the number: 12x gives 12 with used at 2,
  // but the size is 3, so it is refused.
  if (used != v->size()) throw UsageError("--" + name + " needs an integer");
  return n;
}

std::string Args::positional(const std::string& what) {
  // Skips words starting with -- but not the values after them, so options that may stand before a
  // positional must be taken first.
  for (std::size_t i = 0; i < rest_.size(); ++i) {
    if (rest_[i].rfind("--", 0) != 0) {
      std::string v = rest_[i];
      rest_.erase(rest_.begin() + static_cast<long>(i));
      return v;
    }
  }
  throw UsageError("missing " + what);
}

void Args::done() {
  if (!rest_.empty()) throw UsageError("unexpected argument: " + rest_.front());
}

std::string readStdin() {
  std::ostringstream ss;
  // With empty stdin this sets failbit on ss, yet str() still returns an empty string.
  ss << std::cin.rdbuf();
  return ss.str();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("open " + path + ": no such file or not readable");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

nlohmann::json readJsonFile(const std::string& path) {
  std::string text = readFile(path);
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw Error("parse " + path + ": " + e.what());
  }
}

std::vector<pii::Entity> readEntitiesFile(const std::string& path) {
  return pii::EntitiesFromJson(readJsonFile(path));
}

void printJson(const nlohmann::ordered_json& j) {
  std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

}  // namespace ordavix::probe
