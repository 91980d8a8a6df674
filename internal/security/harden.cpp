#include "internal/security/harden.h"

#include <cstdlib>

namespace ordavix::security {

namespace {

enum class How { kAlways, kWhenUnset };

struct Switch {
  const char* name;
  const char* value;
  How how;
};

// Applied top to bottom; the last row is the tokenizers library's switch.
constexpr Switch kSwitches[] = {
    {"HF_HUB_DISABLE_TELEMETRY", "1", How::kAlways},
    {"HF_HUB_DISABLE_IMPLICIT_TOKEN", "1", How::kAlways},
    {"HF_HUB_DISABLE_SYMLINKS_WARNING", "1", How::kAlways},
    {"DISABLE_TELEMETRY", "1", How::kAlways},
    {"HF_HUB_DISABLE_SYMLINKS", "1", How::kWhenUnset},
    {"TRANSFORMERS_NO_ADVISORY_WARNINGS", "1", How::kWhenUnset},
    {"TRANSFORMERS_OFFLINE", "0", How::kWhenUnset},
    {"DISABLE_MLFLOW_INTEGRATION", "TRUE", How::kAlways},
    {"WANDB_DISABLED", "true", How::kAlways},
    {"WANDB_MODE", "disabled", How::kAlways},
    {"COMET_MODE", "DISABLED", How::kAlways},
    {"HF_DATASETS_OFFLINE", "0", How::kWhenUnset},
    {"HF_DATASETS_DISABLE_PROGRESS_BARS", "1", How::kWhenUnset},
    {"TOKENIZERS_PARALLELISM", "false", How::kWhenUnset},
};

// Sets name to value, replacing any existing value.
void forceSet(const char* name, const char* value) { (void)::setenv(name, value, 1); }

// Sets name to value only when the variable is absent.
void setIfUnset(const char* name, const char* value) {
  // setenv with overwrite 0 keeps any existing value, the empty one included.
  (void)::setenv(name, value, 0);
}

}  // namespace

void Harden() {
  for (const Switch& s : kSwitches) {
    if (s.how == How::kAlways) {
      forceSet(s.name, s.value);
    } else {
      setIfUnset(s.name, s.value);
    }
  }
}

}  // namespace ordavix::security
