// Restoring and underlining on the real DOCX fixtures: every word of four
// letters or more (whose occurrences all have the same spelling) is
// pseudonymised by the rewriter and restored from the key's map; the restored
// document must extract to exactly the original texts. Underlining must keep
// the text and be idempotent. zip's own tools and LibreOffice must read every
// output.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "internal/base/unicode.h"
#include "internal/docs/docx_restore.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/docx_underline.h"
#include "internal/docs/extract.h"
#include "internal/pii/pseudonym.h"
#include "internal/pii/text_key.h"
#include "internal/pii/words.h"
#include "tests/docs/rewrite_support.h"
#include "tests/support/probe_runner.h"

namespace ordavix::docs {
namespace {

using namespace rewrite_test;
using ordavix::testing::RunProgram;

std::vector<fs::path> readableDocxFixtures() {
  std::vector<fs::path> out;
  for (const auto& e :
       fs::directory_iterator(fs::path(ordavix::testing::SourceDir()) / "tests/fixtures/docs")) {
    if (e.path().extension() != ".docx") continue;
    // The leak fixture carries parts every rewrite removes; docx_leaks_test covers it.
    if (e.path().filename() == "lo-leaks.docx") continue;
    try {
      ExtractText(e.path().string());
    } catch (const Error&) {
      continue;  // a crafted fixture of the extraction's error paths
    }
    out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool allLetters(std::string_view word) {
  for (std::size_t i = 0; i < word.size();) {
    auto d = unicode::DecodeAt(word, i);
    if (!unicode::IsLetter(d.cp)) return false;
    i += d.len;
  }
  return true;
}

// The words to pseudonymise: letters only, at least four bytes, and spelled
// alike wherever their text key occurs (the restored text is the first
// spelling, so a word met in two spellings could not come back exactly).
std::set<std::string> wordsToReplace(const std::vector<std::string>& texts) {
  std::map<std::string, std::set<std::string>> spellings;
  for (const auto& text : texts) {
    for (const auto& w : pii::SplitWords(text)) spellings[pii::textKey(w.Text)].insert(w.Text);
  }
  std::set<std::string> out;
  for (const auto& [key, forms] : spellings) {
    const std::string& word = *forms.begin();
    if (forms.size() == 1 && word.size() >= 4 && allLetters(word)) out.insert(word);
  }
  return out;
}

struct Fixture {
  fs::path source;
  std::string stem;
  std::string body;
  std::vector<AncillaryText> side;
};

// Pseudonymises the fixture into dir/<stem>.pseudo.docx and returns the
// key's map (marker -> original).
PseudonymToOriginal pseudonymise(const Fixture& f, const ordavix::testing::TempDir& dir) {
  std::vector<std::string> texts{f.body};
  for (const auto& s : f.side) texts.push_back(s.Text);
  std::set<std::string> words = wordsToReplace(texts);
  std::vector<pii::Entity> body, side;
  for (const auto& w : pii::SplitWords(f.body)) {
    if (words.contains(w.Text))
      body.push_back(pii::Entity{"location", w.Text, w.StartByte, w.EndByte, 1, "", ""});
  }
  for (const auto& s : f.side) {
    for (const auto& w : pii::SplitWords(s.Text)) {
      if (words.contains(w.Text)) side.push_back(pii::Entity{"location", w.Text, 0, 0, 1, "", ""});
    }
  }
  EXPECT_GT(body.size(), 10u) << f.stem;
  RedactDOCXPseudonymsWithAncillary(f.source.string(), dir.file(f.stem + ".pseudo.docx"), body, {}, side);

  std::vector<pii::Entity> mapped = pii::PickNonOverlapping(body);
  mapped.insert(mapped.end(), side.begin(), side.end());
  pii::PseudonymMap m = pii::BuildPseudonymMap(mapped);
  PseudonymToOriginal key;
  for (const auto& [textKey, marker] : m.Markers) key[marker] = m.Surfaces.at(textKey);
  return key;
}

std::string sideTexts(const std::vector<AncillaryText>& parts) {
  std::string all;
  for (const auto& p : parts) all += p.Part + "\n" + p.Text + "\n";
  return all;
}

std::vector<std::string> entryNames(const std::string& path) {
  auto r = RunProgram("/usr/bin/zipinfo", {"-1", path}, "");
  EXPECT_EQ(r.code, 0) << path << ": " << r.err;
  std::vector<std::string> names;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) names.push_back(line);
  return names;
}

void expectSoundZip(const std::string& path, const std::string& like) {
  auto test = RunProgram("/usr/bin/unzip", {"-tq", path}, "");
  EXPECT_EQ(test.code, 0) << path << ": " << test.out << test.err;
  EXPECT_EQ(entryNames(path), entryNames(like)) << path;
}

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(DocxRestoreFixtures, PseudonymiseRestoreAndUnderlineRealDocuments) {
  ordavix::testing::TempDir dir;
  std::vector<Fixture> fixtures;
  for (const fs::path& p : readableDocxFixtures()) {
    fixtures.push_back({p, p.stem().string(), ExtractText(p.string()), ExtractAncillaryTexts(p.string())});
  }
  ASSERT_GE(fixtures.size(), 2u) << "the real DOCX fixtures are missing";

  std::vector<std::string> toText, toHtml;
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.stem);
    std::string before = readFileBytes(f.source);
    PseudonymToOriginal key = pseudonymise(f, dir);
    std::string pseudo = dir.file(f.stem + ".pseudo.docx");
    ASSERT_NE(ExtractText(pseudo), f.body);
    ASSERT_NE(ExtractText(pseudo).find("[[PII_LOCATION_0"), std::string::npos);

    std::string back = dir.file(f.stem + ".back.docx");
    DepseudonymizeDOCX(pseudo, back, key);
    EXPECT_EQ(ExtractText(back), f.body);
    EXPECT_EQ(sideTexts(ExtractAncillaryTexts(back)), sideTexts(f.side));
    expectSoundZip(back, f.source.string());

    // The pseudonymised copy lost the deleted text of tracked changes; LibreOffice
    // compares the restored document with a plain rewritten copy.
    std::string plain = dir.file(f.stem + ".plain.docx");
    RedactDOCXWithReplacement(f.source.string(), plain, {}, nullptr);

    std::string copy = dir.file(f.stem + ".docx");
    fs::copy_file(f.source, copy);
    std::string underlined = dir.file(f.stem + ".underlined.docx");
    fs::copy_file(f.source, underlined);
    std::vector<std::string> terms;  // three of the replaced words
    for (auto it = key.begin(); it != key.end() && terms.size() < 3; ++it) terms.push_back(it->second);
    UnderlineTermsInDOCX(underlined, terms);
    std::string once = readFileBytes(underlined);
    UnderlineTermsInDOCX(underlined, terms);
    EXPECT_EQ(readFileBytes(underlined), once) << "underlining twice changed the file";
    EXPECT_EQ(ExtractText(underlined), f.body);
    EXPECT_GT(count(partOf(underlined, "word/document.xml"), "<w:u w:val=\"single\"/>"),
              count(partOf(copy, "word/document.xml"), "<w:u w:val=\"single\"/>"));
    expectSoundZip(underlined, f.source.string());

    EXPECT_EQ(readFileBytes(f.source), before) << "the fixture was changed";
    for (const std::string& p : {plain, back, copy, underlined}) toText.push_back(p);
    toHtml.push_back(copy);
    toHtml.push_back(underlined);
  }

  const std::string profile = "-env:UserInstallation=file://" + dir.file("lo-profile");
  auto convert = [&](const std::string& filter, const std::string& outdir,
                     const std::vector<std::string>& files) {
    std::vector<std::string> args{profile, "--headless", "--norestore", "--convert-to",
                                  filter,  "--outdir",   outdir};
    args.insert(args.end(), files.begin(), files.end());
    auto run = RunProgram("/usr/bin/soffice", args, "");
    ASSERT_EQ(run.code, 0) << run.err;
  };
  convert("txt:Text (encoded):UTF8,LF,,,", dir.file("txt"), toText);
  convert("html", dir.file("html"), toHtml);
  for (const Fixture& f : fixtures) {
    auto view = [&](const std::string& sub, const std::string& name) {
      return readFileBytes(dir.file(sub + "/" + name));
    };
    std::string plain = view("txt", f.stem + ".plain.txt");
    ASSERT_FALSE(plain.empty()) << f.stem;
    EXPECT_EQ(view("txt", f.stem + ".back.txt"), plain) << f.stem << ": restored";
    EXPECT_EQ(view("txt", f.stem + ".underlined.txt"), view("txt", f.stem + ".txt"))
        << f.stem << ": underlined";
    EXPECT_GT(count(view("html", f.stem + ".underlined.html"), "<u>"),
              count(view("html", f.stem + ".html"), "<u>"))
        << f.stem << ": LibreOffice shows no new underline";
  }
}

}  // namespace
}  // namespace ordavix::docs
