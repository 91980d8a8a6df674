// The inference sessions on the real ONNX Runtime with generated models.
#include "internal/pii/onnx_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "internal/base/error.h"
#include "internal/pii/engine_errors.h"
#include "tests/support/test_models.h"

namespace ordavix::pii {
namespace {

using ::testing::HasSubstr;
using testing::MakeSpanModel;
using testing::MakeTestModel;
using ::testing::StartsWith;
using testing::TempDir;

const std::vector<std::string> kSpanInputs = {"input_ids",    "attention_mask", "words_mask",
                                              "text_lengths", "span_idx",       "span_mask"};

// A window of three words encoded by hand: prompt of two labels (tokens
// [500] and [600]), words [10], [11 99], [12]; the model's word keys are
// 10, 11 + 4 * 99 = 407 and 12.
modelInputs threeWords() {
  modelInputs in;
  in.inputIDs = {1, 250103, 500, 250103, 600, 250104, 10, 11, 99, 12, 2};
  in.attentionMask.assign(in.inputIDs.size(), 1);
  in.wordsMask = {0, 0, 0, 0, 0, 0, 1, 2, 0, 3, 0};
  in.seqLen = static_cast<int64_t>(in.inputIDs.size());
  in.W = 3;
  in.maxWidth = 12;
  in.K = 2;
  in.textLengths = {3};
  for (int64_t k = 0; k < in.W; ++k) {
    for (int64_t a = 0; a < in.maxWidth; ++a) {
      in.spanIdx.push_back(k);
      in.spanIdx.push_back(k + a);
      in.spanMask.push_back(k + a < in.W ? 1 : 0);
    }
  }
  return in;
}

float at(const std::vector<float>& v, int i, int k, int l) {
  return v[static_cast<std::size_t>((i * 12 + k) * 2 + l)];
}

TEST(OnnxSession, SpanRunScoresFollowTheRulesAndMasks) {
  TempDir dir;
  auto model = MakeSpanModel(dir.path(), R"({"rules":[
      {"start":10,"end":407,"label":500,"value":10},
      {"start":12,"width":0,"value":8.5}]})");
  auto s = NewSession(model, kSpanInputs, {"logits"});
  std::vector<float> out = s->Infer(threeWords());
  ASSERT_EQ(out.size(), 3u * 12 * 2);
  EXPECT_FLOAT_EQ(at(out, 0, 1, 0), 2.0f);   // words 0..1, first label
  EXPECT_FLOAT_EQ(at(out, 0, 1, 1), -8.0f);  // same span, other label
  EXPECT_FLOAT_EQ(at(out, 0, 0, 0), -8.0f);
  EXPECT_FLOAT_EQ(at(out, 2, 0, 0), 0.5f);  // word 2 alone, any label
  EXPECT_FLOAT_EQ(at(out, 2, 0, 1), 0.5f);
  EXPECT_FLOAT_EQ(at(out, 2, 1, 0), 9.0f);  // masked: past the last word
  EXPECT_FLOAT_EQ(at(out, 0, 3, 1), 9.0f);
}

TEST(OnnxSession, OneWordWindowHasTwelveSpanPairs) {
  TempDir dir;
  auto s = NewSession(MakeSpanModel(dir.path()), kSpanInputs, {"logits"});
  modelInputs in;
  in.inputIDs = {1, 250103, 500, 250104, 10, 2};
  in.attentionMask.assign(6, 1);
  in.wordsMask = {0, 0, 0, 0, 1, 0};
  in.seqLen = 6;
  in.W = 1;
  in.maxWidth = 12;
  in.K = 1;
  in.textLengths = {1};
  for (int64_t a = 0; a < 12; ++a) {
    in.spanIdx.insert(in.spanIdx.end(), {0, a});
    in.spanMask.push_back(a == 0);
  }
  std::vector<float> out = s->Infer(in);
  ASSERT_EQ(out.size(), 12u);
  EXPECT_FLOAT_EQ(out[0], -8.0f);
  for (std::size_t a = 1; a < 12; ++a) EXPECT_FLOAT_EQ(out[a], 9.0f) << a;
}

TEST(OnnxSession, CloseTwiceThenRunsFail) {
  TempDir dir;
  auto s = NewSession(MakeSpanModel(dir.path()), kSpanInputs, {"logits"});
  s->Close();
  s->Close();
  EXPECT_TRUE(s->closed());
  try {
    s->Infer(threeWords());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "onnx: session closed");
    EXPECT_TRUE(e.Is(kSessionClosed));
  }
  EXPECT_THROW(s->RunTokenClassification({1}, {1}, 1, 7), Error);
}

TEST(OnnxSession, MissingModelFileFailsAsNewSession) {
  TempDir dir;
  try {
    NewSession(dir.path() + "/absent.onnx", kSpanInputs, {"logits"});
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.message(), StartsWith("new session: "));
    EXPECT_THAT(e.message(), HasSubstr("absent.onnx"));
  }
}

TEST(OnnxSession, RunFailureLeavesSessionUsable) {
  TempDir dir;
  auto s = NewSession(MakeSpanModel(dir.path()), kSpanInputs, {"logits"});
  modelInputs bad = threeWords();
  bad.K = 3;  // the model finds two labels: the output buffer has the wrong shape
  try {
    s->Infer(bad);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.message(), StartsWith("session.Run: "));
  }
  EXPECT_EQ(s->Infer(threeWords()).size(), 72u);
}

TEST(OnnxSession, TensorOverTooSmallBufferFailsWithItsName) {
  TempDir dir;
  auto s = NewSession(MakeSpanModel(dir.path()), kSpanInputs, {"logits"});
  modelInputs bad = threeWords();
  bad.wordsMask.pop_back();
  try {
    s->Infer(bad);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.message(), StartsWith("words_mask tensor: "));
  }
}

TEST(OnnxSession, TokenClassificationScoresFollowTheRules) {
  TempDir dir;
  auto model = MakeTestModel("token", dir.path() + "/model.onnx",
                             R"({"labels":["O","B-PER","I-PER"],"bias":[1,0,0],
                                 "rules":[{"token":42,"label":1,"value":5},{"token":43,"label":2,"value":3}]})");
  auto s = NewSession(model, {"input_ids", "attention_mask"}, {"logits"});
  std::vector<float> out = s->RunTokenClassification({0, 42, 43, 2}, {1, 1, 1, 1}, 4, 3);
  EXPECT_THAT(out, ::testing::ElementsAre(1, 0, 0, 1, 5, 0, 1, 0, 3, 1, 0, 0));
}

// Creates a session twice with ORT_LIBRARY_PATH pointing nowhere (then
// unset); exits 0 when both fail alike with the loader's error.
[[noreturn]] void createTwiceWithoutRuntime(const std::string& model) {
  setenv("ORT_LIBRARY_PATH", "/nonexistent/libonnxruntime.so.1", 1);
  std::vector<std::string> messages;
  for (int i = 0; i < 2; ++i) {
    try {
      NewSession(model, kSpanInputs, {"logits"});
      messages.push_back("created");
    } catch (const Error& e) {
      messages.push_back(e.message());
    }
    // The variable is read once: unsetting it (so the library beside the
    // executable would be found) changes nothing until restart.
    unsetenv("ORT_LIBRARY_PATH");
  }
  fprintf(stderr, "%s\n", messages[1].c_str());
  bool ok = messages[0].rfind("init onnxruntime: /nonexistent/libonnxruntime.so.1: ", 0) == 0 &&
            messages[0] == messages[1];
  std::exit(ok ? 0 : 1);
}

// The runtime is initialised once per process, so the missing-library case
// runs in a fresh child process of its own (a re-executed test binary).
TEST(OnnxSessionDeathTest, MissingRuntimeLibraryFailsEveryCreation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  std::string model = MakeSpanModel(dir.path());
  EXPECT_EXIT(
      createTwiceWithoutRuntime(model), ::testing::ExitedWithCode(0),
      HasSubstr("init onnxruntime: /nonexistent/libonnxruntime.so.1: cannot open shared object file"));
}

}  // namespace
}  // namespace ordavix::pii
