// Generates the small ONNX test models (scripts/make_test_models.py) into a
// temporary folder for a test, with scoring rules given as JSON.
//
//   TempDir dir;
//   std::string model = MakeSpanModel(dir.path(), R"({"rules":[{"start":17,"value":10}]})");
//
// Each call runs /usr/bin/python3 once; the folder is removed with TempDir.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/probe_runner.h"
#include "tests/support/temp_dir.h"

namespace ordavix::testing {

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
  if (!f) throw std::runtime_error("cannot write " + path);
}

// Runs the generator; `kind` is "span" or "token". Returns `out`.
inline std::string MakeTestModel(const std::string& kind, const std::string& out,
                                 const std::string& rulesJson, const std::string& configPath = "") {
  std::string rulesPath = out + ".rules.json";
  WriteFile(rulesPath, rulesJson);
  std::vector<std::string> args = {SourceDir() + "/scripts/make_test_models.py", kind, out, "--rules",
                                   rulesPath};
  if (!configPath.empty()) {
    args.push_back("--config");
    args.push_back(configPath);
  }
  ProbeResult r = RunProgram("/usr/bin/python3", args, "");
  if (r.code != 0) throw std::runtime_error("make_test_models.py failed: " + r.err);
  return out;
}

inline std::string MakeSpanModel(const std::string& dir, const std::string& rulesJson = "{}") {
  return MakeTestModel("span", dir + "/model.onnx", rulesJson);
}

}  // namespace ordavix::testing
