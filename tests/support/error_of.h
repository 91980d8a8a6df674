// The message of the ordavix::Error a call throws, for tests of failure paths.
//
//   EXPECT_EQ(ErrorOf([&] { ReadDocx(path); }), "zip: not a valid zip file");
//
// "" when the call throws nothing; any other exception passes through.
#pragma once

#include <string>
#include <utility>

#include "internal/base/error.h"

namespace ordavix::testing {

template <typename F>
std::string ErrorOf(F&& call) {
  try {
    std::forward<F>(call)();
  } catch (const Error& e) {
    return e.message();
  }
  return "";
}

}  // namespace ordavix::testing
