// The probe's writing commands refuse an output that is one of their own
// input files, leaving that file as it was, and check a package before
// copying it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

namespace fs = std::filesystem;
using testing::RunProbe;

const std::string kOverwrite = "output would overwrite the original file: choose a different name or folder";

std::string contentOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProbeOutputs, NoOutputOverAnInputFile) {
  char tmpl[] = "/tmp/ordavix-probe-outputs-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  std::string src = (dir / "in.docx").string();
  fs::copy_file(fs::path(testing::SourceDir()) / "tests/fixtures/docs/lo-letter.docx", src);
  auto input = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  std::string entities = input("entities.json", "[]");
  std::string ancillary = input("ancillary.json", "[]");
  std::string overrides = input("overrides.json", "{}");
  std::string map = input("map.json", "{\"[[PII_PERSON_001]]\": \"Anna\"}");
  std::string terms = input("terms.json", "[\"Anna\"]");
  struct Case {
    std::vector<std::string> args;
    std::string over;  // the input that the output names
    std::string step;
  };
  const Case cases[] = {
      {{"redact-docx", src, entities, "--entities", entities}, entities, "redact"},
      {{"redact-docx", src, ancillary, "--entities", entities, "--ancillary", ancillary},
       ancillary,
       "redact"},
      {{"redact-docx", src, overrides, "--entities", entities, "--pseudo", "--overrides", overrides},
       overrides,
       "redact"},
      {{"restore-docx", src, map, "--map", map}, map, "depseudonymize"},
      {{"underline", src, terms, "--terms", terms}, terms, "underline"},
      {{"underline", src, src, "--terms", terms}, src, "underline"},
  };
  for (const auto& c : cases) {
    std::string before = contentOf(c.over);
    auto r = RunProbe(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_EQ(r.lastErrLine(), c.step + ": " + kOverwrite) << c.args[0] << " " << c.over;
    EXPECT_EQ(contentOf(c.over), before) << c.over;
  }
  // A file that is no package is refused before it is copied anywhere.
  std::string notZip = input("not.docx", "plain text");
  auto r = RunProbe({"underline", notZip, (dir / "out.docx").string(), "--terms", terms});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lastErrLine(), "underline: open: zip: not a valid zip file");
  EXPECT_FALSE(fs::exists(dir / "out.docx"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ordavix
