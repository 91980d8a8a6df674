/*
 * Runs the same checks over the write-pdf and write-docx commands, which turn text from the input
 * into a document at the given path. The answer names the written file and lists warnings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

using testing::RunProbe;

// The parameter is the command name, and each instance works in its own folder, which is removed
// afterwards.
class ProbeTextWriters : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    char name[] = "/tmp/ordavix-writers-probe-XXXXXX";
    dir_ = mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_P(ProbeTextWriters, WrittenAndWarnings) {
  const std::string command = GetParam();
  const std::string dst = dir_ + "/out." + (command == "write-pdf" ? "pdf" : "docx");
  auto r = RunProbe({command, dst}, "Name: Anna\n\nDear Sir");
  ASSERT_EQ(r.code, 0) << r.err;
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
  EXPECT_EQ(nlohmann::json::parse(r.out),
            (nlohmann::json{{"written", dst}, {"warnings", nlohmann::json::array()}}));
  EXPECT_TRUE(std::filesystem::is_regular_file(dst));

  // Characters the format cannot hold as given are reported, not silently changed.
  r = RunProbe({command, dst}, command == "write-pdf" ? "Москва" : "bad \xff");
  ASSERT_EQ(r.code, 0) << r.err;
  // All six Cyrillic letters together lead to a single warning, not one for each letter.
  EXPECT_EQ(nlohmann::json::parse(r.out)["warnings"].size(), 1u) << r.out;

  EXPECT_EQ(RunProbe({command}, "x").code, 2);
  r = RunProbe({command, dir_ + "/missing/out"}, "x");
  EXPECT_EQ(r.code, 1);
  // Only the start of the message is compared, since the part after it isn't fixed by this test.
  EXPECT_EQ(r.lastErrLine().rfind("create temp: ", 0), 0u) << r.err;
}

// The suffixes are spelled out because test names can't contain the hyphen in the command names.
INSTANTIATE_TEST_SUITE_P(Commands, ProbeTextWriters, ::testing::Values("write-pdf", "write-docx"),
                         [](const auto& info) { return info.param == "write-pdf" ? "Pdf" : "Docx"; });

}  // namespace
}  // namespace ordavix
