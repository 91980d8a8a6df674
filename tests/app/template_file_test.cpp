#include "app/template_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "app/one_pass_replace.h"
#include "internal/base/error.h"
#include "internal/docs/docx_text.h"

namespace ordavix::app {
namespace {

nlohmann::json layoutVectors() {
  std::ifstream in(std::string(ORDAVIX_SOURCE_DIR) + "/tests/fixtures/templates/layout_vectors.json");
  return nlohmann::json::parse(in)["vectors"];
}

TEST(TemplateLayout, EveryVectorIsStoredAsGivenAndTurnsBackIntoItsText) {
  const nlohmann::json vectors = layoutVectors();
  ASSERT_GT(vectors.size(), 20u);
  for (const auto& v : vectors) {
    const std::string text = v["text"], encoded = v["encoded"];
    EXPECT_EQ(encodeLayout(text), encoded) << nlohmann::json(text).dump();
    EXPECT_EQ(decodeLayout(encoded), text) << nlohmann::json(encoded).dump();
  }
}

TEST(TemplateLayout, ASectionBreakBesideAParagraphMarkKeepsFourLineFeeds) {
  // One left-to-right pass over both tokens would give five.
  EXPECT_EQ(decodeLayout("A\n[[SECTION_BREAK]]\n[[PARAGRAPH]]\nB"), "A\n\n\n\nB");
  EXPECT_EQ(decodeLayout("[[PARAGRAPH]][[TAB]]"), "\n\n\t");
}

TEST(TemplateFile, Base64DecodesWhatTheEncoderWritesAndRefusesAnythingElse) {
  std::mt19937 random(7);
  for (std::size_t size = 0; size < 70; ++size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    EXPECT_EQ(base64Decode(docs::Base64Encode(bytes)), bytes) << size;
  }
  EXPECT_EQ(base64Decode("UEsD\r\nBA=="), std::string("PK\x03\x04", 4));
  for (const char* bad : {"UEsDBA=", "UEsDB===", "UE=sDBA=", "UEsD BA==", "UEsDBA==UEsD", "=AAA", "UEs*"}) {
    EXPECT_THROW(base64Decode(bad), Error) << bad;
  }
}

TEST(TemplateFile, OnePassReplacementNeverSearchesAReplacementAgain) {
  std::vector<MarkerReplacement> entries = {
      {"[[PII_A]]", "[[PII_LONGER]]"}, {"[[PII_LONGER]]", "x"}, {"", "?"}};
  sortLongestFirst(entries);
  EXPECT_EQ(entries[0].Marker, "[[PII_LONGER]]");
  EXPECT_EQ(replaceInOnePass("[[PII_A]] [[PII_LONGER]] [[PII_A", entries), "[[PII_LONGER]] x [[PII_A");
}

}  // namespace
}  // namespace ordavix::app
