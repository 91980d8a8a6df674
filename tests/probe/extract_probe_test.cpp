/*
 * Runs the probe's extract command on sample documents and checks the JSON it prints. DOCX and PDF
 * results have the same four fields, and a field that does not apply to a format is an empty
 * array. Failures are checked by exit code and by the last line on stderr.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

using testing::RunProbe;
using testing::SourceDir;

std::string fixture(const std::string& name) { return SourceDir() + "/tests/fixtures/docs/" + name; }

TEST(ProbeExtract, DocxGivesTextSidePartsAndPictures) {
  auto r = RunProbe({"extract", fixture("lo-letter.docx")});
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_TRUE(j["text"].get<std::string>().starts_with("Sehr geehrte Frau Müller,\n"));
  ASSERT_EQ(j["ancillary"].size(), 5u);
  EXPECT_EQ(
      j["ancillary"][0],
      nlohmann::json::parse(
          R"({"part":"word/header1.xml","text":"Kanzlei Weiß & Partner, Königsallee 12, Düsseldorf\n"})"));
  EXPECT_EQ(j["images"], nlohmann::json::parse(R"([{"name":"image1.png"},{"name":"image2.png"}])"));
  // A missing field would read as null and fail here, so the empty array has to be present.
  EXPECT_EQ(j["pages"], nlohmann::json::array());
}

TEST(ProbeExtract, PdfGivesTextAndPages) {
  auto r = RunProbe({"extract", fixture("lo-pages-blank.pdf")});
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["ancillary"], nlohmann::json::array());
  EXPECT_EQ(j["images"], nlohmann::json::array());
  ASSERT_EQ(j["pages"].size(), 3u);
  // Page numbers start at 0, and the blank page keeps its entry. The joined text skips it: pages 0
  // and 2 are separated by a single "\n\n".
  EXPECT_EQ(j["pages"][1], nlohmann::json::parse(R"({"page_num":1,"text":""})"));
  EXPECT_EQ(j["text"],
            j["pages"][0]["text"].get<std::string>() + "\n\n" + j["pages"][2]["text"].get<std::string>());
}

TEST(ProbeExtract, FailuresAndUsage) {
  auto r = RunProbe({"extract", fixture("crafted-zero-pages.pdf")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lastErrLine(), "pdf " + fixture("crafted-zero-pages.pdf") + ": no extractable text layer");
  // The test never creates this file; the extension alone leads to the error.
  r = RunProbe({"extract", "/tmp/photo.jpeg"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lastErrLine(),
            "unsupported document format: \".jpeg\" requires OCR, which is not available in this build");
  EXPECT_EQ(RunProbe({"extract"}).code, 2);
  // The command takes exactly one document, so none and two are both usage errors.
  EXPECT_EQ(RunProbe({"extract", "a.docx", "b.docx"}).code, 2);
}

}  // namespace
}  // namespace ordavix
