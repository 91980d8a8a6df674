// ordavix-probe detect, rules and lang.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"
#include "tests/support/test_models.h"

namespace ordavix {
namespace {

using nlohmann::json;
using testing::RunProbe;
using testing::SourceDir;

// The keys and the model folder have to use this same file, or the token ids in the rules would
// not match those the model is fed.
std::string spanTokenizer() { return SourceDir() + "/tests/fixtures/tokenizers/span.json"; }

// The generated model's key of a text: sum of id_r * (r + 1)^2 over its
// tokens, taken from the probe's own tokenizer.
int64_t key(const std::string& text) {
  // Squared positions make the order of tokens count: ids 5 and 7 give 5 * 1 + 7 * 4 = 33, swapped
  // they give 7 * 1 + 5 * 4 = 27. EXPECT is used because ASSERT cannot return from a function with
  // a result.
  auto r = RunProbe({"tokenize", "--tokenizer", spanTokenizer()}, text);
  EXPECT_EQ(r.code, 0) << r.err;
  const json encoded = json::parse(r.out);
  int64_t k = 0, pos = 1;
  for (const auto& id : encoded["ids"]) {
    k += id.get<int64_t>() * pos * pos;
    ++pos;
  }
  return k;
}

// A model folder that scores "Jürgen Weiß" as a person and "Genève" as a location.
class ProbeDetect : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; the tests share the folder and must not change
  // it.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    json rules = json::array();
    // The width counts the words after the first, so "Jürgen Weiß" has 1 and the single word
    // "Genève" 0. The value 10 comes out as the score 0.88 checked below.
    rules.push_back(json::object({{"start", key("Jürgen")},
                                  {"end", key("Weiß")},
                                  {"width", 1},
                                  {"label", key("person")},
                                  {"value", 10}}));
    rules.push_back(
        json::object({{"start", key("Genève")}, {"width", 0}, {"label", key("location")}, {"value", 8.5}}));
    testing::MakeSpanModel(dir_->path(), json{{"rules", rules}}.dump());
    std::filesystem::copy_file(spanTokenizer(), dir_->path() + "/tokenizer.json");
  }
  // The suite owns the folder through a raw pointer, so it is deleted here after the last test.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static testing::TempDir* dir_;
};
testing::TempDir* ProbeDetect::dir_ = nullptr;

TEST_F(ProbeDetect, OffsetsAreExactInTheInputBytes) {
  // Windows end at the last line break before their last words, so the
  // name's line break is followed by another one.
  const std::string text =
      "\xEF\xBB\xBF"
      "Herr Jürgen\r\nWeiß wohnt in Genève.\r\nGruß\r\n";
  auto r = RunProbe({"detect", "--model", dir_->path(), "--labels", "person,location"}, text);
  ASSERT_EQ(r.code, 0) << r.err;
  json out = json::parse(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  // Offsets have to count the three bytes of the byte order mark and both bytes of each line
  // break. "Herr Jürgen" starts at 3 and, with two bytes for the "ü", ends at 15.
  for (const auto& e : out) {
    auto start = e["start"].get<std::size_t>(), end = e["end"].get<std::size_t>();
    EXPECT_EQ(e["text"].get<std::string>(), text.substr(start, end - start));
  }
  // The filter keeps the name's first line and takes in the title before it.
  EXPECT_EQ(out[0]["text"], "Herr Jürgen");
  EXPECT_EQ(out[0]["label"], "person");
  // The comparison is exact, so the output has to hold the rounded 0.88 itself.
  EXPECT_EQ(out[0]["score"], 0.88);
  EXPECT_EQ(out[1]["text"], "Genève");
  EXPECT_EQ(out[1]["start"].get<std::size_t>(), text.find("Genève"));
}

TEST_F(ProbeDetect, ProgressEventsOnStderr) {
  auto r = RunProbe({"detect", "--model", dir_->path(), "--labels", "person,location", "--progress"},
                    "Jürgen Weiß in Genève");
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<json> events;
  std::size_t from = 0;
  // Takes one newline-terminated line at a time. json::parse throws on a line that is not JSON, so
  // stderr may hold nothing but events here.
  for (std::size_t nl; (nl = r.err.find('\n', from)) != std::string::npos; from = nl + 1) {
    events.push_back(json::parse(r.err.substr(from, nl - from)));
  }
  // The short text makes one unit of work: progress 0 of 1, then 1 of 1, then a partial result
  // that equals the final output.
  ASSERT_EQ(events.size(), 3u) << r.err;
  EXPECT_EQ(events[0], json::parse(R"({"event":"progress","done":0,"total":1})"));
  EXPECT_EQ(events[1], json::parse(R"({"event":"progress","done":1,"total":1})"));
  EXPECT_EQ(events[2]["event"], "partial");
  EXPECT_EQ(events[2]["entities"], json::parse(r.out));
}

TEST_F(ProbeDetect, DefaultLabelsAndErrors) {
  // The default prompt holds "person" and "location" too.
  auto r = RunProbe({"detect", "--model", dir_->path()}, "Jürgen Weiß in Genève");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out).size(), 2u);

  // A folder without a model is a run-time failure with code 1, and the message names the missing
  // file; leaving out --model is a usage error with code 2.
  testing::TempDir empty;
  r = RunProbe({"detect", "--model", empty.path()}, "text");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lastErrLine(), "model.onnx missing in " + empty.path() + ": stat " + empty.path() +
                                 "/model.onnx: No such file or directory");
  EXPECT_EQ(RunProbe({"detect"}, "text").code, 2);
}

TEST(ProbeRules, GivenEntitiesMeetTheFloors) {
  testing::TempDir dir;
  // The person at 0.44 falls below its floor and is dropped; the location at 0.9 stays but loses
  // its given source in the output.
  testing::WriteFile(dir.path() + "/e.json", R"([
      {"label":"person","text":"Anna","start":0,"end":4,"score":0.44},
      {"label":"location","text":"Roma","start":5,"end":9,"score":0.9,"source":"x"}])");
  auto r = RunProbe({"rules", "--lang", "it", "--entities", dir.path() + "/e.json"}, "Anna Roma");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out),
            json::parse(R"([{"label":"location","text":"Roma","start":5,"end":9,"score":0.9}])"));
  // Both options may be left out, and finding nothing prints an empty array.
  r = RunProbe({"rules"}, "nothing here");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), json::array());
}

TEST(ProbeLang, AnswersOneOfFiveCodes) {
  struct Case {
    const char* text;
    const char* lang;
  } cases[] = {
      {"Le contrat est conclu pour une durée indéterminée entre les parties.", "fr"},
      {"Il contratto è concluso a tempo indeterminato tra le parti.", "it"},
      {"short", "unknown"},
  };
  // The answer is a JSON string, and a text too short to judge gives "unknown" with exit code 0.
  for (const auto& c : cases) {
    auto r = RunProbe({"lang"}, c.text);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(json::parse(r.out), c.lang) << c.text;
  }
}

}  // namespace
}  // namespace ordavix
