/*
 * Checks the restore-docx and underline commands, both of which read one document and write
 * another. The tests build their JSON inputs in a temporary folder, run the probe, and compare
 * either the extracted text or the raw bytes. The restore test depends on redact-docx to produce
 * its pseudonymised input. The error tests also check that the source is unchanged and that
 * nothing new is left in its place or beside it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

namespace fs = std::filesystem;
using testing::RunProbe;

class RestoreUnderlineProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array is needed because mkdtemp replaces the X characters in place with the name
    // it chose.
    char tmpl[] = "/tmp/ordavix-probe-restore-XXXXXX";
    // A fatal failure in SetUp keeps the test body from running without a folder.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::copy_file(fs::path(testing::SourceDir()) / "tests/fixtures/docs/lo-letter.docx", dir_ / "in.docx");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string p(const std::string& name) const { return (dir_ / name).string(); }
  std::string write(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path goes to the probe.
    std::ofstream(dir_ / name) << text;
    return p(name);
  }
  // Used where the file itself has to be identical. Equal extracted text wouldn't show a change in
  // formatting.
  std::string bytes(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string textOf(const std::string& name) const {
    auto r = RunProbe({"extract", p(name)});
    EXPECT_EQ(r.code, 0) << r.err;
    return nlohmann::json::parse(r.out)["text"];
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to make two listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(RestoreUnderlineProbe, RestoresWhatRedactDocxPseudonymised) {
  std::string body = textOf("in.docx");
  nlohmann::json entities = nlohmann::json::array();
  for (const char* text : {"Hans Köhler", "Zürich"}) {
    auto at = body.find(text);
    ASSERT_NE(at, std::string::npos);
    // std::strlen counts bytes, as find does: "Zürich" ends 7 after its start, not 6.
    entities.push_back(
        {{"label", "person"}, {"text", text}, {"start", at}, {"end", at + std::strlen(text)}, {"score", 1}});
  }
  write("entities.json", entities.dump());
  auto r =
      RunProbe({"redact-docx", p("in.docx"), p("pseudo.docx"), "--entities", p("entities.json"), "--pseudo"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Makes sure the first step changed the text. Otherwise the final comparison would hold even if
  // restoring did nothing.
  ASSERT_NE(textOf("pseudo.docx"), body);
  // The map is written by hand, so it fixes the numbering too: "Zürich" must be 001 although it
  // was pushed second. Swapped numbers would put each name in the other's place and fail the last
  // check.
  write("map.json", R"({"[[PII_PERSON_001]]": "Zürich", "[[PII_PERSON_002]]": "Hans Köhler"})");
  r = RunProbe({"restore-docx", p("pseudo.docx"), p("back.docx"), "--map", p("map.json")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json({{"written", p("back.docx")}}));
  EXPECT_EQ(textOf("back.docx"), body);
}

// Separates two kinds of failure. No map, a map that is an array or a value that isn't a string is
// a usage error, code 2. An empty object has the right shape but is refused by the operation, code
// 1, as is writing onto the input.
TEST_F(RestoreUnderlineProbe, RestoreErrors) {
  write("map.json", R"({"[[PII_PERSON_001]]": "Hans"})");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string error;  // the last line of stderr, when code is 1
  } cases[] = {
      {{"restore-docx", p("in.docx"), p("out.docx")}, 2, ""},
      {{"restore-docx", p("in.docx"), p("out.docx"), "--map", write("list.json", "[]")}, 2, ""},
      {{"restore-docx", p("in.docx"), p("out.docx"), "--map", write("num.json", R"({"a": 1})")}, 2, ""},
      {{"restore-docx", p("in.docx"), p("out.docx"), "--map", write("empty.json", "{}")},
       1,
       "depseudonymize: empty pseudonym map"},
      {{"restore-docx", p("in.docx"), p("in.docx"), "--map", p("map.json")},
       1,
       "depseudonymize: output would overwrite the original file: choose a different name or folder"},
  };
  std::string before = bytes("in.docx");
  for (const auto& c : cases) {
    auto r = RunProbe(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
    // The wording is checked only for code 1, and the usage rows leave error empty.
    if (c.code == 1) {
      EXPECT_EQ(r.lastErrLine(), c.error);
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.docx"));
  }
  EXPECT_EQ(bytes("in.docx"), before);
}

// The source must keep its bytes, and the copy must keep the source's text, since underlining
// touches formatting only.
TEST_F(RestoreUnderlineProbe, UnderlinesACopyAndNeverItsSource) {
  write("terms.json", R"(["Hans Köhler"])");
  std::string before = bytes("in.docx");
  auto r = RunProbe({"underline", p("in.docx"), p("out.docx"), "--terms", p("terms.json")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json({{"written", p("out.docx")}}));
  EXPECT_EQ(bytes("in.docx"), before);
  EXPECT_EQ(textOf("out.docx"), textOf("in.docx"));
  auto again = RunProbe({"underline", p("out.docx"), p("twice.docx"), "--terms", p("terms.json")});
  ASSERT_EQ(again.code, 0) << again.err;
  // Underlining an already underlined document with the same terms must change nothing, byte for
  // byte. The next check shows that the first run did alter the file, so this equality isn't
  // empty.
  EXPECT_EQ(bytes("twice.docx"), bytes("out.docx"));
  EXPECT_NE(bytes("out.docx"), before);

  write("none.json", "[]");
  // With no terms the output is an exact copy of the source and not a repacked one.
  r = RunProbe({"underline", p("in.docx"), p("copy.docx"), "--terms", p("none.json")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(bytes("copy.docx"), before);
}

TEST_F(RestoreUnderlineProbe, UnderlineErrorsLeaveNoOutput) {
  write("terms.json", R"(["x"])");
  write("bad.docx", "not a zip");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string error;
  } cases[] = {
      {{"underline", p("in.docx"), p("out.docx")}, 2, ""},
      {{"underline", p("in.docx"), p("out.docx"), "--terms", write("obj.json", "{}")}, 2, ""},
      {{"underline", p("in.docx"), p("out.docx"), "--terms", write("nums.json", "[1]")}, 2, ""},
      {{"underline", p("in.docx"), p("in.docx"), "--terms", p("terms.json")},
       1,
       "underline: output would overwrite the original file: choose a different name or folder"},
      {{"underline", p("bad.docx"), p("out.docx"), "--terms", p("terms.json")},
       1,
       "underline: open: zip: not a valid zip file"},
  };
  std::string before = bytes("in.docx");
  // Must come after the table, because building its rows calls write() and creates obj.json and
  // nums.json. A listing taken earlier would differ on the first row.
  auto listing = files();
  for (const auto& c : cases) {
    auto r = RunProbe(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
    if (c.code == 1) {
      EXPECT_EQ(r.lastErrLine(), c.error);
    }
    EXPECT_EQ(files(), listing);  // neither out.docx nor a temporary file
  }
  EXPECT_EQ(bytes("in.docx"), before);
}

}  // namespace
}  // namespace ordavix
