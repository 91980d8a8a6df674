// ordavix-probe: command-line access to the engine and the documents, for
// tests, benchmarks and reviewers.
//
// Each command lives in commands/<name>.cpp and registers itself:
//
//   static probe::Command split{"split", "split < text", [](probe::Args& a) {
//     a.done();                                   // no more flags expected
//     probe::printJson(...(probe::readStdin()));
//   }};
//
// Text comes on stdin as raw bytes, JSON goes to stdout. Exit codes: 0 on
// success; 1 when the operation throws ordavix::Error (its message is the
// last line of stderr); 2 on a usage error (probe::UsageError).
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::probe {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The command line after the command name: positional arguments and
// "--name value" / "--flag" options.
class Args {
 public:
  explicit Args(std::vector<std::string> argv) : rest_(std::move(argv)) {}
  // The value of "--name VALUE", removed from the arguments.
  std::optional<std::string> value(const std::string& name);
  std::string require(const std::string& name);
  // Whether "--name" is present (removed).
  bool flag(const std::string& name);
  // "--name N" as an integer, or the default.
  long integer(const std::string& name, long def);
  // The next positional argument.
  std::string positional(const std::string& what);
  // Refuses anything left over.
  void done();

 private:
  std::vector<std::string> rest_;
};

struct Command {
  using Run = std::function<void(Args&)>;
  Command(std::string name, std::string usage, Run run);
};

const std::map<std::string, std::pair<std::string, Command::Run>>& commands();

std::string readStdin();
std::string readFile(const std::string& path);
nlohmann::json readJsonFile(const std::string& path);
std::vector<pii::Entity> readEntitiesFile(const std::string& path);
// Prints compact JSON and a line feed; invalid UTF-8 is replaced.
void printJson(const nlohmann::ordered_json& j);

}  // namespace ordavix::probe
