// ordavix-probe detect with a secondary model in the "ner_hrl" sub-folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"
#include "tests/support/test_models.h"

namespace ordavix {
namespace {

using nlohmann::json;
using testing::RunProbe;
using testing::SourceDir;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

std::string fixture(const char* name) { return SourceDir() + "/tests/fixtures/tokenizers/" + name; }

// The two models use different tokenizers, so ids from one mean nothing to the other and the file
// has to be named on each call.
std::vector<int64_t> ids(const std::string& tokenizer, const std::string& text) {
  auto r = RunProbe({"tokenize", "--tokenizer", tokenizer}, text);
  EXPECT_EQ(r.code, 0) << r.err;
  return json::parse(r.out)["ids"].get<std::vector<int64_t>>();
}

// The span model's key of a text: sum of id_r * (r + 1)^2 over its tokens.
int64_t key(const std::string& text) {
  // The ids have to come from span.json, the tokenizer copied beside the span model. A text of one
  // token has its id as key.
  int64_t k = 0, pos = 1;
  for (int64_t id : ids(fixture("span.json"), text)) {
    k += id * pos * pos;
    ++pos;
  }
  return k;
}

// Only the first and last word are keyed, and the width counts the words after the first:
// "Aeroflot" to "AG" with width 2 covers "Northrup" without naming it. For a single word, first
// and last are the same and the width is 0.
json spanRule(const std::string& first, const std::string& last, int width, const std::string& label,
              double value) {
  return {
      {"start", key(first)}, {"end", key(last)}, {"width", width}, {"label", key(label)}, {"value", value}};
}

// The secondary model's rules: B-<type> on the phrase's first token, I-<type> on the others.
void tag(json& rules, const std::string& phrase, int begin, double value) {
  // With begin 3, a phrase of three pieces gets the labels 3, 4 and 4.
  const std::vector<int64_t> pieces = ids(fixture("secondary.json"), phrase);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    rules.push_back({{"token", pieces[i]}, {"label", i == 0 ? begin : begin + 1}, {"value", value}});
  }
}
// Label numbers of the B- tags; tag() relies on the matching I- tag being the next number, so
// persons use 1 and 2 and locations 3 and 4.
constexpr int kPer = 1, kLoc = 3;

const std::string kText =
    "Charlotte Wanamaker traf gestern Brunhild und später Wheatstone und Barbarella in Sheboygan bei der "
    "Aeroflot Northrup AG.";
const double kWeak = 8.405;  // span score 0.6

// One model folder shared by the suite, with a span model at the top and a secondary one in
// "ner_hrl". The two are set to disagree: some names are found by one model alone, and others by
// the span model with a score low enough to need support.
class ProbeDetectNER2 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    // Brunhild, Wheatstone and the organisation get the weak score. Barbarella gets a strong one
    // and no secondary tag, which shows that an unconfirmed finding survives when it is confident.
    json rules = json::array({spanRule("Brunhild", "Brunhild", 0, "person", kWeak),
                              spanRule("Wheatstone", "Wheatstone", 0, "person", kWeak),
                              spanRule("Barbarella", "Barbarella", 0, "person", 12),
                              spanRule("Aeroflot", "AG", 2, "organization", kWeak)});
    testing::MakeSpanModel(dir_->path(), json{{"rules", rules}}.dump());
    fs::copy_file(fixture("span.json"), dir_->path() + "/tokenizer.json");

    const std::string secondary = dir_->path() + "/ner_hrl";
    // The folder has to exist before the model, its config and its tokenizer are put into it.
    fs::create_directory(secondary);
    json tags = json::array();
    // The span model has no rule for these two phrases, so they can reach the result through the
    // secondary model alone.
    tag(tags, "Charlotte Wanamaker", kPer, 12);
    tag(tags, "Sheboygan", kLoc, 12);
    tag(tags, "Wheatstone", kPer, 5);  // 0.72: confirms, too weak to add
    testing::MakeTestModel("token", secondary + "/model.onnx", json{{"rules", tags}}.dump(),
                           secondary + "/config.json");
    fs::copy_file(fixture("secondary.json"), secondary + "/tokenizer.json");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

 public:
  // A model folder with the span model and a copy of the secondary folder.
  static std::string copyOfModel(const TempDir& into) {
    // Tests that damage the folder work on such a copy, because the original serves the whole
    // suite.
    for (const char* n : {"model.onnx", "tokenizer.json"})
      fs::copy_file(dir_->path() + "/" + n, into.path() + "/" + n);
    fs::copy(dir_->path() + "/ner_hrl", into.path() + "/ner_hrl", fs::copy_options::recursive);
    return into.path();
  }

  static std::vector<std::string> detect(const std::string& model, std::string* err = nullptr) {
    // Location is not asked for, so a location in the result has to come from the secondary model.
    auto r = RunProbe({"detect", "--model", model, "--labels", "person,organization"}, kText);
    EXPECT_EQ(r.code, 0) << r.err;
    if (err) *err = r.err;
    std::vector<std::string> out;
    for (const json& e : json::parse(r.out)) {
      const auto start = e["start"].get<std::size_t>(), end = e["end"].get<std::size_t>();
      EXPECT_EQ(e["text"].get<std::string>(), kText.substr(start, end - start));
      // Gives strings such as "person:Barbarella", or "person:Charlotte Wanamaker/ner2" when the
      // entity has a source, so that tests can compare whole lists.
      out.push_back(e["label"].get<std::string>() + ":" + e["text"].get<std::string>() +
                    (e.contains("source") ? "/" + e["source"].get<std::string>() : ""));
    }
    return out;
  }

 protected:
  static TempDir* dir_;
};
TempDir* ProbeDetectNER2::dir_ = nullptr;

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The result without a secondary model: a "ner_hrl" folder without
// model.onnx is none, silently.
std::vector<std::string> withoutSecondary() {
  TempDir plain;
  ProbeDetectNER2::copyOfModel(plain);
  // The config and the tokenizer stay behind, which shows that the model file alone decides
  // whether there is a secondary model.
  fs::remove(plain.path() + "/ner_hrl/model.onnx");
  std::string err;
  std::vector<std::string> out = ProbeDetectNER2::detect(plain.path(), &err);
  EXPECT_EQ(err, "");
  return out;
}

TEST_F(ProbeDetectNER2, AddsConfidentFindingsAndVetoesWeakUnconfirmedOnes) {
  const std::vector<std::string> without = withoutSecondary();
  // Makes sure the span model finds all four by itself; otherwise the missing Brunhild below would
  // prove nothing about the veto.
  for (const char* found :
       {"person:Brunhild", "person:Wheatstone", "person:Barbarella", "organization:Aeroflot Northrup AG"}) {
    EXPECT_TRUE(has(without, found)) << found;
  }
  // With it, in text order: the unconfirmed weak Brunhild (0.6) vetoed; the
  // weak Wheatstone kept, confirmed by a weak secondary person; the weak
  // organisation kept for its legal-form suffix; two confident additions.
  std::vector<std::string> want;
  // Starting from the result without the secondary model means that each other finding has to stay
  // unchanged and in place.
  for (const std::string& e : without) {
    if (e != "person:Brunhild") want.push_back(e);
  }
  want.insert(want.begin(), "person:Charlotte Wanamaker/ner2");
  // Looked up after the insert at the front, which invalidates earlier iterators. The check that
  // follows keeps barbarella + 1 from stepping past the end.
  auto barbarella = std::find(want.begin(), want.end(), "person:Barbarella");
  ASSERT_NE(barbarella, want.end());
  want.insert(barbarella + 1, "location:Sheboygan/ner2");  // without its word piece's space
  std::string err;
  EXPECT_EQ(detect(dir_->path(), &err), want);
  EXPECT_EQ(err, "");
}

TEST_F(ProbeDetectNER2, RedactingItsFindingsKeepsTheWordsApart) {
  // The secondary tokenizer's pieces hold the space before their word; the
  // findings do not, so the redacted text keeps every space.
  auto r = RunProbe({"detect", "--model", dir_->path(), "--labels", "person,organization"}, kText);
  ASSERT_EQ(r.code, 0) << r.err;
  TempDir work;
  // The output of detect is used unchanged as the entities file of anonymize.
  WriteFile(work.path() + "/e.json", r.out);
  r = RunProbe({"anonymize", "--entities", work.path() + "/e.json"}, kText);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string redacted = json::parse(r.out)["text"];
  EXPECT_NE(redacted.find("und [REDACTED] in [REDACTED] bei der"), std::string::npos) << redacted;
  // No placeholder is glued to the word before or after it.
  const std::string placeholder = "[REDACTED]";
  for (std::size_t at = redacted.find(placeholder); at != std::string::npos;
       at = redacted.find(placeholder, at + 1)) {
    const std::size_t end = at + placeholder.size();
    // The test for 0 comes first because the text opens with a name and there is no byte before
    // it. The full stop is allowed after a placeholder since the organisation ends the sentence.
    EXPECT_TRUE(at == 0 || redacted[at - 1] == ' ') << redacted;
    EXPECT_TRUE(end == redacted.size() || redacted[end] == ' ' || redacted[end] == '.') << redacted;
  }
}

TEST_F(ProbeDetectNER2, ABrokenSecondaryFolderIsReportedAndSkipped) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> breakIt;
    std::string error;  // after the fixed prefix
  };
  // The expected result for each case: a secondary model that fails to load must leave the
  // findings as if there were none.
  const std::vector<std::string> without = withoutSecondary();
  Case cases[] = {
      {"ids with a gap",
       [](const std::string& f) {
         WriteFile(f + "/config.json", R"({"id2label":{"0":"O","1":"B-PER","3":"I-PER"}})");
       },
       "ner2 config: non-contiguous label ids"},
      {"id not a number",
       [](const std::string& f) {
         // The id starts with a digit, so a parser that stops at the first other character would
         // take it for 1; the whole key has to be a number.
         WriteFile(f + "/config.json", R"({"id2label":{"0":"O","1abc":"B-PER"}})");
       },
       "ner2 config: bad label id \"1abc\""},
      {"no id2label", [](const std::string& f) { WriteFile(f + "/config.json", R"({"labels":[]})"); },
       "ner2 config: empty id2label"},
      {"label count",
       [](const std::string& f) {
         // The ids are contiguous and the config is valid by itself; the fault shows only against
         // the 7 outputs of the model.
         WriteFile(f + "/config.json",
                   R"({"id2label":{"0":"O","1":"B-PER","2":"I-PER","3":"B-LOC","4":"I-LOC"}})");
       },
       "ner2 config: id2label has 5 labels but the model's logits have 7"},
      {"config.json a folder",
       [](const std::string& f) {
         // The file has to go first, since a folder cannot be created under a name that is taken.
         fs::remove(f + "/config.json");
         fs::create_directory(f + "/config.json");
       },
       "ner2 config: read {dir}/config.json: Is a directory"},
      {"no tokenizer", [](const std::string& f) { fs::remove(f + "/tokenizer.json"); },
       "ner2: missing tokenizer.json: stat {dir}/tokenizer.json: No such file or directory"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one kind of damage from hiding the next.
    TempDir model;
    copyOfModel(model);
    const std::string secondary = model.path() + "/ner_hrl";
    c.breakIt(secondary);
    std::string want = c.error;
    // The temporary path is known only now, so it replaces the 5 characters of "{dir}"; messages
    // without a path stay as they are.
    if (auto at = want.find("{dir}"); at != std::string::npos) want.replace(at, 5, secondary);
    std::string err;
    EXPECT_EQ(detect(model.path(), &err), without) << c.what;
    // The whole of stderr is compared, so the failure has to be reported once, on a single line,
    // while detect still exits with 0.
    EXPECT_EQ(err, "secondary NER cross-check load failed (non-fatal): " + want + "\n") << c.what;
  }
}

}  // namespace
}  // namespace ordavix
