/*
 * Runs the probe's anonymize, pseudonym-map and preview commands and checks their exit codes and
 * the JSON they print. Entities and overrides go in through temporary JSON files, while the
 * document text is passed to RunProbe as its second argument. Code 2 stands for wrong usage and
 * code 1 for input that cannot be read or used.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

using testing::RunProbe;

// A file in the test's temporary folder holding `content`; removed at exit.
class TempFile {
 public:
  // mkstemp fills in the X's in place, so the name has to be a writable array and is copied to
  // path_ only afterwards. The content is then written by path, and the stream closes at the end
  // of that statement, before a probe can read the file.
  explicit TempFile(const std::string& content) {
    char name[] = "/tmp/ordavix-anonymize-probe-XXXXXX";
    int fd = mkstemp(name);
    path_ = name;
    if (fd >= 0) close(fd);
    std::ofstream(path_, std::ios::binary) << content;
  }
  // The file goes when the object leaves its scope, so it has to outlive each probe run that is
  // given its path.
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const char* kText = "Anna wrote to Bob. ANNA paid 1234.56.";
// "ANNA" at bytes 19 to 23 is left out on purpose of the list, which lets the tests see whether
// repeats are found. The amount carries an original, so its text 1234.56 is replaced by 1200 and
// not by a placeholder.
const char* kEntities = R"([{"label":"person","text":"Anna","start":0,"end":4,"score":0.873},
  {"label":"person","text":"Bob","start":14,"end":17,"score":0.5},
  {"label":"amount","text":"1234.56","start":29,"end":36,"score":1,"original":"1200"}])";

TEST(ProbeAnonymize, PlaceholderWithMarks) {
  TempFile ents(kEntities);
  auto r = RunProbe({"anonymize", "--entities", ents.path()}, kText);
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["text"], "[REDACTED] wrote to [REDACTED]. [REDACTED] paid 1200.");
  // Three given entities plus the swept "ANNA" make four marks in text order, which puts the sweep
  // at index 2.
  ASSERT_EQ(j["marks"].size(), 4u);
  EXPECT_EQ(j["marks"][2]["source"], "sweep");
  EXPECT_EQ(j["marks"][2]["original"], "ANNA");
  EXPECT_EQ(j["marks"][3]["text"], "1200");
}

TEST(ProbeAnonymize, PseudonymsWithOverrides) {
  TempFile ents(kEntities);
  // Override keys are lower case although the text has "Bob". The empty value for "anna" does not
  // blank the name: both spellings keep their common marker.
  TempFile overrides(R"({"bob":"Mr B","anna":""})");
  auto r =
      RunProbe({"anonymize", "--entities", ents.path(), "--pseudo", "--overrides", overrides.path()}, kText);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["text"],
            "[[PII_PERSON_001]] wrote to Mr B. [[PII_PERSON_001]] paid 1200.");
}

TEST(ProbeAnonymize, Errors) {
  TempFile ents(kEntities);
  TempFile notObject("[1]");
  TempFile badValue(R"({"anna":3})");
  EXPECT_EQ(RunProbe({"anonymize"}, kText).code, 2);
  // The overrides file is bad as well, but without --pseudo the option itself is a usage error, so
  // the code is 2; with --pseudo the same file gives 1.
  EXPECT_EQ(RunProbe({"anonymize", "--entities", ents.path(), "--overrides", notObject.path()}, kText).code,
            2);
  EXPECT_EQ(RunProbe({"anonymize", "--entities", "/nonexistent/e.json"}, kText).code, 1);
  auto r =
      RunProbe({"anonymize", "--entities", ents.path(), "--pseudo", "--overrides", notObject.path()}, kText);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.lastErrLine().find("overrides must be a JSON object"), std::string::npos) << r.err;
  EXPECT_EQ(
      RunProbe({"anonymize", "--entities", ents.path(), "--pseudo", "--overrides", badValue.path()}, kText)
          .code,
      1);
}

TEST(ProbePseudonymMap, MarkersAndSurfaces) {
  // Keys are trimmed and lower-cased, so " JOHN " becomes "john", while surfaces keep the case.
  // "john" gets letter B although "Smith" comes earlier in the input. No text is passed, so the
  // offsets have nothing to match.
  TempFile ents(R"([{"label":"person","text":"John Smith","start":0,"end":10,"score":0.9},
    {"label":"person","text":"Smith","start":40,"end":45,"score":0.9},
    {"label":"person","text":" JOHN ","start":60,"end":66,"score":0.9}])");
  auto r = RunProbe({"pseudonym-map", "--entities", ents.path()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(R"({
    "markers":{"john smith":"[[PII_PERSON_001_A]]","john":"[[PII_PERSON_001_B]]","smith":"[[PII_PERSON_001_C]]"},
    "surfaces":{"john smith":"John Smith","john":"JOHN","smith":"Smith"}})"));
}

TEST(ProbePreview, WrappedWithPseudonyms) {
  TempFile ents(R"([{"label":"person","text":"Anna","start":0,"end":4,"score":0.873}])");
  auto r = RunProbe({"preview", "--entities", ents.path()}, "Anna <3");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(
      nlohmann::json::parse(r.out)["html"],
      "<pre class=\"pii-preview\"><mark class=\"pii pii-person\" data-label=\"person\" data-score=\"0.87\" "
      "data-start=\"0\" data-end=\"4\">Anna</mark> &lt;3</pre>");
  // A lone name gets a marker without a letter, unlike the related names above.
  r = RunProbe({"preview", "--entities", ents.path(), "--pseudo"}, "Anna <3");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(nlohmann::json::parse(r.out)["html"].get<std::string>().find(
                "Anna<sup class=\"pii-pseudo\">[[PII_PERSON_001]]</sup></mark>"),
            std::string::npos);
  EXPECT_EQ(RunProbe({"preview"}, "x").code, 2);
}

}  // namespace
}  // namespace ordavix
