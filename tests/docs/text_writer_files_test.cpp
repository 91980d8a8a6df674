// Both text-built writers write through a temporary file beside the
// destination: failures leave nothing behind, success replaces the file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "internal/base/error.h"
#include "internal/docs/docx_writer.h"
#include "internal/docs/pdf_writer.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

namespace ordavix::docs {
namespace {

using testing::ErrorOf;
using testing::TempDir;

// One writer under test. Both writers share a signature, so the same tests can run on each of them
// through the std::function.
struct Writer {
  const char* name;
  std::function<TextWriteResult(const std::string&, std::string_view)> write;
  const char* magic;  // how the written file begins
};

class TextWriterFiles : public ::testing::TestWithParam<Writer> {};

// Opened in binary mode so that the signature bytes are compared unchanged.
std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST_P(TextWriterFiles, FailuresLeaveNothingBehind) {
  const Writer& w = GetParam();
  TempDir dir;
  std::string err = ErrorOf([&] { w.write(dir.file("missing/out"), "x"); });
  // rfind with position 0 is a starts-with test. Only the folder and the leading dot of the
  // temporary name are fixed, so the rest of the name is left open.
  EXPECT_EQ(err.rfind("create temp: open " + dir.file("missing/."), 0), 0u) << err;
  EXPECT_NE(err.find(": no such file or directory"), std::string::npos) << err;

  // The destination is a folder: refused before anything is written.
  std::filesystem::create_directory(dir.file("taken"));
  err = ErrorOf([&] { w.write(dir.file("taken"), "x"); });
  EXPECT_EQ(err, "destination " + dir.file("taken") + " is a directory, not a regular file");
  // Covers both failures: no temporary file is left, and the absent folder was not created.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"taken"}));
}

TEST_P(TextWriterFiles, ReplacesAnExistingFile) {
  const Writer& w = GetParam();
  TempDir dir;
  std::ofstream(dir.file("old")) << "old content";
  w.write(dir.file("old"), "new");
  EXPECT_EQ(contentOf(dir.file("old")).rfind(w.magic, 0), 0u);
  // A temporary file that had not been renamed over the destination would show up as a second
  // entry.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"old"}));
}

// Each writer's name becomes the suffix of its test names. The DOCX signature is that of a zip
// local file header.
INSTANTIATE_TEST_SUITE_P(Writers, TextWriterFiles,
                         ::testing::Values(Writer{"Pdf", WriteRedactedPDF, "%PDF-"},
                                           Writer{"Docx", WriteTranslatedDOCX, "PK\x03\x04"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ordavix::docs
