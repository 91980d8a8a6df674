// Building entities for rule tests from the text they point into.
//
//   Entity e = entityAt(text, "person", "Hans Muster");   // offsets of its first occurrence
//   expectOffsetsRoundTrip(text, result);                 // Text == bytes Start..End
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "tests/support/entities.h"

namespace ordavix::pii::testing {

using ordavix::testing::entityAt;
using ordavix::testing::expectOffsetsRoundTrip;

inline std::vector<std::string> texts(const std::vector<Entity>& entities) {
  std::vector<std::string> out;
  for (const Entity& e : entities) out.push_back(e.Text);
  return out;
}

}  // namespace ordavix::pii::testing
