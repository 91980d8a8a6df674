#include "app/tables.h"

#include <gtest/gtest.h>

namespace ordavix::app {
namespace {

TEST(Tables, ReservedDeviceNames) {
  const auto& names = reservedDeviceNames();
  EXPECT_EQ(names.size(), 22u);
  for (const char* n : {"CON", "PRN", "AUX", "NUL", "COM1", "COM9", "LPT1", "LPT9"})
    EXPECT_TRUE(names.contains(n)) << n;
  EXPECT_FALSE(names.contains("COM0"));
  EXPECT_FALSE(names.contains("con"));
}

TEST(Tables, MarkerTokenPattern) {
  struct Case {
    const char* text;
    std::vector<std::pair<int64_t, int64_t>> spans;
  };
  const Case cases[] = {
      {"Dear [[PII_PERSON_001]],", {{5, 23}}},
      {"[[PII_A]][[PII_B_002_A]]", {{0, 9}, {9, 24}}},
      {"[[PII_]] [[PII_X] [[PII_[x]]]", {}},
      {"[[[PII_X]]]", {{1, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const auto& m : markerTokenPattern().FindAll(c.text)) got.emplace_back(m.Start, m.End);
    EXPECT_EQ(got, c.spans);
  }
}

}  // namespace
}  // namespace ordavix::app
