/*
 * Runs the redact-docx and samepath commands on copies of fixture documents and reads the results
 * back through the probe's extract command. Each test gets its own temporary folder with a fresh
 * in.docx, and the helpers write the JSON inputs there. Entity offsets are looked up in the
 * extracted text, so extraction must work before a redaction can be checked. Exit code 1 stands
 * for a refused run and 2 for wrong usage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"
#include "tests/support/temp_dir.h"

namespace ordavix {
namespace {

namespace fs = std::filesystem;
using testing::RunProbe;

// The fixture keeps inputs and outputs in one folder per test, so no test sees a file left by
// another.
class RedactDocxProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(testing::SourceDir()) / "tests/fixtures/docs/lo-letter.docx", dir_ / "in.docx");
  }

  std::string p(const std::string& name) const { return (dir_ / name).string(); }
  std::string write(const std::string& name, const nlohmann::json& j) const {
    std::ofstream(dir_ / name) << j.dump();
    return p(name);
  }
  // Returns just the text field of the extract answer. A failed run is recorded with its stderr
  // before the parse is tried.
  std::string textOf(const std::string& name) const {
    auto r = RunProbe({"extract", p(name)});
    EXPECT_EQ(r.code, 0) << r.err;
    return nlohmann::json::parse(r.out)["text"];
  }
  // An entity file naming the first occurrence of text in the body.
  std::string entityFile(const std::string& text, const std::string& label) const {
    // The offsets refer to the text that extract reports for in.docx, so an entity file made here
    // fits that document and no other.
    std::string body = textOf("in.docx");
    auto at = body.find(text);
    EXPECT_NE(at, std::string::npos);
    return write(
        "entities.json",
        nlohmann::json::array(
            {{{"label", label}, {"text", text}, {"start", at}, {"end", at + text.size()}, {"score", 0.9}}}));
  }
  // Moves on by one byte after each hit, so overlapping hits count too: "aa" is found twice in
  // "aaa".
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }

  // Must stay declared before dir_, whose initialiser reads tmp_.path(). Members are built in
  // declaration order.
  testing::TempDir tmp_;
  fs::path dir_{tmp_.path()};
};

// The entity file gives the position of the first "Lindenweg 7" only, yet both must be gone from
// the output. The precondition of two occurrences is asserted first, since with one the sweep
// wouldn't be tested.
TEST_F(RedactDocxProbe, RedactsWithTheSweepOverTheBody) {
  ASSERT_EQ(count(textOf("in.docx"), "Lindenweg 7"), 2);
  std::string entities = entityFile("Lindenweg 7", "address");
  std::string side =
      write("side.json",
            nlohmann::json::array(
                {{{"label", "location"}, {"text", "Düsseldorf"}, {"start", 0}, {"end", 0}, {"score", 1}}}));
  auto r =
      RunProbe({"redact-docx", p("in.docx"), p("out.docx"), "--entities", entities, "--ancillary", side});
  ASSERT_EQ(r.code, 0) << r.err;
  // The whole answer is compared, so any warning for this document fails the test.
  EXPECT_EQ(nlohmann::json::parse(r.out),
            nlohmann::json({{"written", p("out.docx")}, {"warnings", nlohmann::json::array()}}));
  std::string text = textOf("out.docx");
  EXPECT_EQ(count(text, "Lindenweg 7"), 0);
  EXPECT_EQ(count(text, "[REDACTED]"), 2);
  auto out = RunProbe({"extract", p("out.docx")});
  // Searches the raw answer and not just its text field, so the match may lie in any part that
  // extract reports.
  EXPECT_NE(out.out.find("Königsallee 12, [REDACTED]"), std::string::npos) << out.out;
}

TEST_F(RedactDocxProbe, PseudonymisesWithOverrides) {
  std::string entities = entityFile("Lindenweg 7", "address");
  auto r = RunProbe({"redact-docx", p("in.docx"), p("out.docx"), "--entities", entities, "--pseudo"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Both occurrences share the number 001, because the placeholder belongs to the text and not to
  // the place where it stands.
  EXPECT_EQ(count(textOf("out.docx"), "[[PII_ADDRESS_001]]"), 2);
  // The key is in lower case while the document has "Lindenweg 7", so an override must match
  // regardless of case. Its value then replaces the numbered placeholder.
  std::string overrides = write("overrides.json", {{"lindenweg 7", "Testweg 1"}});
  r = RunProbe({"redact-docx", p("in.docx"), p("out2.docx"), "--entities", entities, "--pseudo",
                "--overrides", overrides});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(count(textOf("out2.docx"), "Testweg 1"), 2);
}

// The entity list is empty, so the warnings come from the rewrite itself and not from any redacted
// text.
TEST_F(RedactDocxProbe, ReportsWhatTheRewriteRemoved) {
  fs::copy_file(fs::path(testing::SourceDir()) / "tests/fixtures/docs/lo-leaks.docx", dir_ / "leaks.docx");
  std::string entities = write("none.json", nlohmann::json::array());
  auto r = RunProbe({"redact-docx", p("leaks.docx"), p("out.docx"), "--entities", entities});
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["written"], p("out.docx"));
  // Asserted before the index below, because a non-const json array would grow with nulls when
  // read past its end.
  ASSERT_EQ(j["warnings"].size(), 8u) << r.out;
  EXPECT_EQ(j["warnings"][3],
            "embedded object word/embeddings/oleObject1.bin was removed: it cannot be redacted");
}

TEST_F(RedactDocxProbe, FailuresAndUsage) {
  std::string entities = entityFile("Lindenweg 7", "address");
  // The output has a different name but leads to the input through the link, so comparing path
  // strings alone wouldn't catch it.
  fs::create_symlink(dir_ / "in.docx", dir_ / "link.docx");
  auto r = RunProbe({"redact-docx", p("in.docx"), p("link.docx"), "--entities", entities});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lastErrLine(),
            "redact: output would overwrite the original file: choose a different name or folder");
  // Without --entities the command stops as a usage error, and it must do so before creating the
  // output.
  r = RunProbe({"redact-docx", p("in.docx"), p("out.docx")});
  EXPECT_EQ(r.code, 2);
  EXPECT_FALSE(fs::exists(dir_ / "out.docx"));
}

TEST_F(RedactDocxProbe, SamePath) {
  fs::create_symlink(dir_ / "in.docx", dir_ / "link.docx");
  fs::create_hard_link(dir_ / "in.docx", dir_ / "hard.docx");
  struct Case {
    std::string a, b, out;
  } cases[] = {
      {"in.docx", "link.docx", "true"},
      {"in.docx", "hard.docx", "true"},
      {"in.docx", "IN.docx", "true"},
      {"in.docx", "other.docx", "false"},
  };
  for (const auto& c : cases) {
    auto r = RunProbe({"samepath", p(c.a), p(c.b)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out + "\n") << c.b;
  }
  EXPECT_EQ(RunProbe({"samepath", p("in.docx")}).code, 2);
}

}  // namespace
}  // namespace ordavix
