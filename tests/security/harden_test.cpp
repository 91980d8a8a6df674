/*
 * Checks which environment variables Harden() sets and when it gives way to a value already there.
 * One table drives three starting states: unset, set by the user, and set to an empty string. The
 * environment is shared by the whole process, so each test first puts every row into its own
 * starting state.
 */
#include "internal/security/harden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ordavix::security {
namespace {

// Keeps an unset variable apart from one set to an empty string, which the last test depends on.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

struct Row {
  const char* name;
  const char* value;
  // True if the value replaces whatever is there, false if it is only a default for an unset
  // variable.
  bool always;
};

const Row kRows[] = {
    {"HF_HUB_DISABLE_TELEMETRY", "1", true},
    {"HF_HUB_DISABLE_IMPLICIT_TOKEN", "1", true},
    {"HF_HUB_DISABLE_SYMLINKS_WARNING", "1", true},
    {"DISABLE_TELEMETRY", "1", true},
    {"HF_HUB_DISABLE_SYMLINKS", "1", false},
    {"TRANSFORMERS_NO_ADVISORY_WARNINGS", "1", false},
    {"TRANSFORMERS_OFFLINE", "0", false},
    {"DISABLE_MLFLOW_INTEGRATION", "TRUE", true},
    {"WANDB_DISABLED", "true", true},
    {"WANDB_MODE", "disabled", true},
    {"COMET_MODE", "DISABLED", true},
    {"HF_DATASETS_OFFLINE", "0", false},
    {"HF_DATASETS_DISABLE_PROGRESS_BARS", "1", false},
    {"TOKENIZERS_PARALLELISM", "false", false},
};

TEST(Harden, SetsEverySwitchWhenNothingIsSet) {
  for (const Row& r : kRows) ::unsetenv(r.name);
  Harden();
  for (const Row& r : kRows) EXPECT_EQ(env(r.name), std::optional<std::string>(r.value)) << r.name;
}

TEST(Harden, AlwaysRowsReplaceUserValuesConditionalRowsKeepThem) {
  for (const Row& r : kRows) ::setenv(r.name, "user", 1);
  Harden();
  for (const Row& r : kRows) {
    EXPECT_EQ(env(r.name), std::optional<std::string>(r.always ? r.value : "user")) << r.name;
  }
}

// An empty string counts as the user's choice: conditional rows keep it, and the others are still
// overwritten.
TEST(Harden, EmptyValueCountsAsSet) {
  for (const Row& r : kRows) ::setenv(r.name, "", 1);
  Harden();
  for (const Row& r : kRows) {
    EXPECT_EQ(env(r.name), std::optional<std::string>(r.always ? r.value : "")) << r.name;
  }
}

}  // namespace
}  // namespace ordavix::security
