// The key property of the rewriter: offsets found in the extracted body text
// land on exactly the right bytes of every real document. Every word of each
// fixture's body becomes an entity replaced by the word upper-cased; the
// rewritten document must extract to the original text with exactly those
// words upper-cased, and LibreOffice must read it as the same document but
// for letter case (compared with a copy rewritten without entities, since
// every copy loses the deleted text of tracked changes).
#include <gtest/gtest.h>

#include <cstdlib>

#include "internal/base/unicode.h"
#include "internal/docs/document_xml.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/extract.h"
#include "internal/docs/offset_redaction.h"
#include "internal/docs/text_runs.h"
#include "internal/pii/words.h"
#include "tests/docs/rewrite_support.h"
#include "tests/support/probe_runner.h"

namespace ordavix::docs {
namespace {

using namespace rewrite_test;

struct Rewritten {
  std::string name;
  std::string expectedText;
};

std::vector<fs::path> docxFixtures() {
  std::vector<fs::path> out;
  for (const auto& e :
       fs::directory_iterator(fs::path(ordavix::testing::SourceDir()) / "tests/fixtures/docs")) {
    // The leak fixture carries parts every rewrite removes; docx_leaks_test covers it.
    if (e.path().extension() == ".docx" && e.path().filename() != "lo-leaks.docx") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Rewrites one fixture into dir/<stem>.upper.docx and returns the text that
// its extraction must give.
std::optional<Rewritten> rewriteUpperCased(const fs::path& fixture, const ordavix::testing::TempDir& dir) {
  std::string text;
  try {
    text = ExtractText(fixture.string());
  } catch (const Error&) {
    return std::nullopt;  // a crafted fixture of the extraction's error paths
  }
  std::vector<pii::Entity> words;
  std::string expected;
  std::size_t copied = 0;
  for (const pii::Word& w : pii::SplitWords(text)) {
    words.push_back(pii::Entity{"word", w.Text, w.StartByte, w.EndByte, 1, "", ""});
    expected.append(text, copied, static_cast<std::size_t>(w.StartByte) - copied);
    expected.append(unicode::UpperSimple(w.Text));
    copied = static_cast<std::size_t>(w.EndByte);
  }
  expected.append(text, copied);
  EXPECT_GT(words.size(), 10u) << fixture;
  std::string out = dir.file(fixture.stem().string() + ".upper.docx");
  RedactDOCXWithReplacement(fixture.string(), out, words,
                            [](const pii::Entity& e) { return unicode::UpperSimple(e.Text); });
  return Rewritten{out, expected};
}

std::string lowerTexts(const std::vector<AncillaryText>& parts) {
  std::string all;
  for (const auto& p : parts) all += p.Part + "\n" + unicode::LowerSimple(p.Text) + "\n";
  return all;
}

bool isTextPart(const std::string& name) {
  return name == "word/document.xml" || name.starts_with("word/header") || name.starts_with("word/footer") ||
         name == "word/footnotes.xml" || name == "word/endnotes.xml" || name == "word/comments.xml";
}

TEST(DocxParity, ScannerReadsTheExtractedTextOfEveryPart) {
  int parts = 0;
  for (const fs::path& fixture : docxFixtures()) {
    std::vector<std::pair<std::string, std::string>> entries;
    try {
      entries = readPackage(fixture.string());
    } catch (const Error&) {
      continue;
    }
    for (const auto& [name, xml] : entries) {
      if (!isTextPart(name)) continue;
      std::string extracted;
      try {
        extracted = parseDocumentXML(xml);
      } catch (const Error&) {
        continue;  // parts the extraction refuses carry no entities
      }
      std::string scanned;
      findTextRanges(xml, &scanned);
      EXPECT_EQ(scanned, extracted) << fixture.filename() << " " << name;
      ++parts;
    }
  }
  EXPECT_GE(parts, 8);
}

TEST(DocxParity, TruncatedPartsFailCleanly) {
  std::string xml =
      partOf((fs::path(ordavix::testing::SourceDir()) / "tests/fixtures/docs/lo-letter.docx").string(),
             "word/document.xml");
  std::string logical;
  findTextRanges(xml, &logical);
  pii::Entity e{"word", logical.substr(0, 4), 0, 4, 1, "", ""};
  for (std::size_t n = 0; n < xml.size(); ++n) {
    std::string_view cut(xml.data(), n);
    try {
      std::string out = rewriteDocumentXMLBytes(cut, std::vector<pii::Entity>{e}, nullptr);
      EXPECT_LE(out.size(), n + 16);
    } catch (const Error& err) {
      EXPECT_EQ(err.message().rfind("scan document.xml: ", 0), 0u) << err.message();
    }
  }
}

TEST(DocxParity, EveryWordUpperCasedLandsOnItsOwnBytes) {
  ordavix::testing::TempDir dir;
  std::vector<std::pair<fs::path, Rewritten>> done;
  for (const fs::path& fixture : docxFixtures()) {
    auto r = rewriteUpperCased(fixture, dir);
    if (!r) continue;
    EXPECT_EQ(ExtractText(r->name), r->expectedText) << fixture;
    // Side parts receive the words as pairs: only letter case may change.
    EXPECT_EQ(lowerTexts(ExtractAncillaryTexts(r->name)), lowerTexts(ExtractAncillaryTexts(fixture.string())))
        << fixture;
    // Entries without text are copied byte for byte.
    auto in = readPackage(fixture.string());
    auto out = readPackage(r->name);
    ASSERT_EQ(in.size(), out.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (in[i].first.starts_with("word/media/") || in[i].first == "word/styles.xml") {
        EXPECT_EQ(in[i].second, out[i].second) << in[i].first;
      }
    }
    done.emplace_back(fixture, *r);
  }
  ASSERT_GE(done.size(), 2u) << "the real DOCX fixtures are missing";

  // LibreOffice opens every rewritten document and reads the same text as in
  // its source but for letter case.
  std::vector<std::string> args{"-env:UserInstallation=file://" + dir.file("lo-profile"),
                                "--headless",
                                "--norestore",
                                "--convert-to",
                                "txt:Text (encoded):UTF8,LF,,,",
                                "--outdir",
                                dir.file("txt")};
  for (auto& [fixture, r] : done) {
    std::string base = dir.file(fixture.stem().string() + ".orig.docx");
    RedactDOCXWithReplacement(fixture.string(), base, {}, nullptr);
    EXPECT_EQ(ExtractText(base), ExtractText(fixture.string()));
    args.push_back(base);
    args.push_back(r.name);
  }
  auto run = ordavix::testing::RunProgram("/usr/bin/soffice", args, "");
  ASSERT_EQ(run.code, 0) << run.err;
  for (auto& [fixture, r] : done) {
    std::string stem = fixture.stem().string();
    std::string orig = readFileBytes(fs::path(dir.path()) / "txt" / (stem + ".orig.txt"));
    std::string upper = readFileBytes(fs::path(dir.path()) / "txt" / (stem + ".upper.txt"));
    ASSERT_FALSE(upper.empty()) << stem << ": LibreOffice could not read the rewritten document";
    EXPECT_NE(upper, orig) << stem;
    EXPECT_EQ(unicode::LowerSimple(upper), unicode::LowerSimple(orig)) << stem;
  }
}

}  // namespace
}  // namespace ordavix::docs
