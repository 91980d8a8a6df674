// Damaged documents: truncated and mutated copies of the real fixtures are
// fed to extraction and to the DOCX rewriters. Each call must either succeed
// or fail with an Error: no crash (this runs under AddressSanitizer in CI), no
// other exception, no temporary file left behind, the source unchanged.
//
// Two kinds of damage: bytes of the file itself (the zip or PDF layer), and
// bytes of one XML part repacked into a sound zip (the XML reader, the
// text-run scanner and the substitutions). The mutations are drawn from a
// fixed seed, so every run feeds the same few hundred inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "internal/docs/docx_restore.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/docx_underline.h"
#include "internal/docs/extract.h"
#include "internal/docs/pdf_text.h"
#include "internal/pii/words.h"
#include "tests/docs/rewrite_support.h"
#include "tests/support/probe_runner.h"

namespace ordavix::docs {
namespace {

using namespace rewrite_test;

fs::path fixture(const std::string& name) {
  return fs::path(ordavix::testing::SourceDir()) / "tests/fixtures/docs" / name;
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Byte damage drawn from the engine: a truncation, flipped bits, bytes set to
// values that matter to the formats, or a markup fragment spliced in.
class Damage {
 public:
  explicit Damage(uint32_t seed) : rng_(seed) {}

  std::string apply(std::string bytes) {
    if (bytes.empty()) return bytes;
    switch (below(5)) {
      case 0:  // truncated
        bytes.resize(below(bytes.size()));
        break;
      case 1:  // a few bits flipped
        for (int k = 0, n = 1 + static_cast<int>(below(4)); k < n; ++k) {
          bytes[below(bytes.size())] ^= static_cast<char>(1u << below(8));
        }
        break;
      case 2: {  // bytes that delimit markup, references and strings
        using namespace std::string_view_literals;
        static constexpr std::string_view kDelimiters = "<>&;/\"'\r\n\0]-?!#x(){}[]"sv;  // NUL included
        for (int k = 0, n = 1 + static_cast<int>(below(3)); k < n; ++k) {
          bytes[below(bytes.size())] = kDelimiters[below(kDelimiters.size())];
        }
        break;
      }
      case 3: {  // a fragment spliced in
        static const std::vector<std::string> kFragments = {
            "<!--",           "-->",      "<![CDATA[", "]]>",    "<?",     "?>",     "&#x1F600;", "&#xD800;",
            "&#99999999999;", "&amp",     "&",         "</w:t>", "<w:t>",  "<w:t/>", "<w:tab/>",  "</w:p>",
            "<w:br>",         "</w:rPr>", "<w:rPr/>",  "<w:r>",  "</w:r>", "\xC3",   "\xFF\xFE",  "endobj",
            "stream",         "<<",       ">>",        "(",      ")"};
        const std::string& f = kFragments[below(kFragments.size())];
        bytes.insert(below(bytes.size() + 1), f);
        break;
      }
      default: {  // a stretch removed
        std::size_t at = below(bytes.size());
        bytes.erase(at, below(std::min<std::size_t>(bytes.size() - at, 64) + 1));
      }
    }
    return bytes;
  }

  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }

 private:
  std::mt19937 rng_;
};

// Runs one operation: success or an Error are fine, anything else fails the test.
template <typename Fn>
bool succeeds(const std::string& what, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const Error&) {
    return false;
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": threw something other than Error: " << e.what();
  } catch (...) {
    ADD_FAILURE() << what << ": threw something other than Error";
  }
  return false;
}

// Every word of the text as an entity, as detection would find them.
std::vector<pii::Entity> wordsOf(const std::string& text) {
  std::vector<pii::Entity> out;
  for (const pii::Word& w : pii::SplitWords(text)) {
    out.push_back(pii::Entity{"word", w.Text, w.StartByte, w.EndByte, 1, "", ""});
  }
  return out;
}

// Extraction and every rewriter over one damaged file in its own folder.
void exercise(const std::string& label, const std::string& bytes, const std::string& ext) {
  SCOPED_TRACE(label);
  ordavix::testing::TempDir dir;
  const std::string src = dir.file("in" + ext);
  writeFileBytes(src, bytes);

  std::string text;
  bool extracted = succeeds("ExtractText", [&] { text = ExtractText(src); });
  if (ext == ".pdf") {
    succeeds("ExtractPDFPages", [&] { ExtractPDFPages(src); });
    EXPECT_EQ(readFileBytes(src), bytes);
    return;
  }
  std::vector<AncillaryText> side;
  succeeds("ExtractAncillaryTexts", [&] { side = ExtractAncillaryTexts(src); });
  succeeds("ExtractDocxImages", [&] { ExtractDocxImages(src); });

  // Offsets from the damaged file's own text when it has one; otherwise a
  // span that cannot match, which must be refused rather than applied.
  std::vector<pii::Entity> body =
      extracted ? wordsOf(text) : std::vector<pii::Entity>{pii::Entity{"word", "Jane", 0, 4, 1, "", ""}};
  std::vector<pii::Entity> sideEntities;
  for (const AncillaryText& t : side) {
    for (pii::Entity& e : wordsOf(t.Text)) sideEntities.push_back(std::move(e));
  }
  auto upper = [](const pii::Entity& e) { return "<" + e.Text + "&>"; };
  const std::string out = dir.file("out.docx");
  if (succeeds("redact", [&] { RedactDOCXWithAncillaryEntities(src, out, body, upper, sideEntities); })) {
    // A success is a package that the rewriter's own reader opens.
    EXPECT_NO_THROW(readPackage(out));
    // Where the source's body was read, the redacted body reads too.
    if (extracted) {
      EXPECT_TRUE(succeeds("extract redacted", [&] { extractDOCX(out); }));
    }
    fs::remove(out);
  }
  if (succeeds("pseudonymise",
               [&] { RedactDOCXPseudonymsWithAncillary(src, out, body, {}, sideEntities); })) {
    fs::remove(out);
  }
  const PseudonymToOriginal map{{"[[PII_WORD_001]]", "Jane & <Doe>"}, {"the", "THE"}};
  if (succeeds("restore", [&] { DepseudonymizeDOCX(src, out, map); })) fs::remove(out);

  const std::string copy = dir.file("copy.docx");
  writeFileBytes(copy, bytes);
  succeeds("underline", [&] { UnderlineTermsInDOCX(copy, {"the", "a", "Brief"}); });
  fs::remove(copy);

  EXPECT_EQ(readFileBytes(src), bytes) << "the source changed";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"in" + ext}) << "a temporary file was left";
}

TEST(DamagedDocuments, MutatedFileBytesFailCleanly) {
  Damage damage(20261221);
  const std::vector<std::pair<std::string, int>> files = {
      {"lo-letter.docx", 40},           {"lo-links.docx", 30},          {"pandoc-note.docx", 30},
      {"crafted-cp1252.docx", 10},      {"lo-letter-truetype.pdf", 25}, {"lo-pages-blank.pdf", 20},
      {"type1-standard-fonts.pdf", 20}, {"crafted-identity-h.pdf", 20}, {"crafted-damaged-page.pdf", 10}};
  for (const auto& [name, count] : files) {
    const std::string original = readFileBytes(fixture(name));
    const std::string ext = fixture(name).extension().string();
    for (int k = 0; k < count; ++k) {
      exercise(name + " #" + std::to_string(k), damage.apply(original), ext);
    }
  }
}

TEST(DamagedDocuments, MutatedXmlPartsFailCleanly) {
  Damage damage(42);
  for (const std::string name : {"lo-letter.docx", "lo-links.docx", "pandoc-note.docx"}) {
    const auto entries = readPackage(fixture(name).string());
    std::vector<std::size_t> xmlParts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string& n = entries[i].first;
      if (n.ends_with(".xml") || n.ends_with(".rels")) xmlParts.push_back(i);
    }
    ASSERT_FALSE(xmlParts.empty());
    for (int k = 0; k < 50; ++k) {
      std::vector<CraftedEntry> crafted;
      for (const auto& [n, data] : entries) crafted.push_back({n, data});
      // The body most of the time, another XML part otherwise.
      std::size_t target = xmlParts[damage.below(xmlParts.size())];
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (damage.below(2) == 0 && entries[i].first == "word/document.xml") target = i;
      }
      crafted[target].data = damage.apply(crafted[target].data);
      ordavix::testing::TempDir dir;
      writePackage(dir.file("p.docx"), crafted);
      exercise(name + " " + crafted[target].name + " #" + std::to_string(k),
               readFileBytes(dir.file("p.docx")), ".docx");
    }
  }
}

}  // namespace
}  // namespace ordavix::docs
