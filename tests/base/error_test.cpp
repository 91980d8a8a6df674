#include "internal/base/error.h"

#include <gtest/gtest.h>

namespace ordavix {
namespace {

constexpr ErrorKind kSessionClosed{"session closed"};

TEST(Error, WrapsAsStepColonCauseAndKeepsKindThroughChain) {
  Error inner("onnx: session closed", kSessionClosed);
  Error outer = Error::Wrap("detect", Error::Wrap("infer", inner));
  EXPECT_EQ(outer.message(), "detect: infer: onnx: session closed");
  EXPECT_STREQ(outer.what(), "detect: infer: onnx: session closed");
  EXPECT_TRUE(outer.Is(kSessionClosed));
  EXPECT_FALSE(outer.Is(kCancelled));
  ASSERT_NE(outer.cause(), nullptr);
  EXPECT_EQ(outer.cause()->message(), "infer: onnx: session closed");
}

TEST(Error, PlainErrorHasNoKindAndNoCause) {
  Error e("boom");
  EXPECT_EQ(e.cause(), nullptr);
  EXPECT_FALSE(e.Is(ErrorKind{}));
  EXPECT_FALSE(e.Is(kCancelled));
}

TEST(Error, WrapOfLibraryText) {
  Error e = Error::Wrap("open", "permission denied", kNotExist);
  EXPECT_EQ(e.message(), "open: permission denied");
  EXPECT_TRUE(e.Is(kNotExist));
}

}  // namespace
}  // namespace ordavix
