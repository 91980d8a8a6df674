// Loading the secondary model: the files it needs, config.json's label ids,
// and a config whose label count does not match the model.
#include <gtest/gtest.h>

#include <filesystem>

#include "internal/base/error.h"
#include "internal/pii/ner2.h"
#include "internal/pii/onnx_session.h"
#include "tests/support/ner2_fixture.h"

namespace ordavix::pii {
namespace {

using testing::SecondaryModelFolder;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// One generated model, copied into a fresh folder for each case.
class LoadNER2Test : public ::testing::Test {
 protected:
  // Generated once for the whole suite and shared, so tests must not write into its folder; they
  // change copies in a TempDir.
  static void SetUpTestSuite() {
    model_ = new SecondaryModelFolder();
    model_->build();
  }
  static void TearDownTestSuite() {
    delete model_;
    model_ = nullptr;
  }
  // A folder holding the given files of the generated model.
  std::string folderWith(std::initializer_list<const char*> names) {
    // copy_file throws when the target exists, so a name can be copied into dir_ once per test
    // unless overwriting is asked for.
    for (const char* n : names) fs::copy_file(model_->path() + "/" + n, dir_.path() + "/" + n);
    return dir_.path();
  }
  // Returns the message of a failed load. "(loaded)" matches no expected message, so an unexpected
  // success fails the comparison; exceptions other than Error pass through and fail the test.
  std::string loadError(const std::string& folder) {
    try {
      LoadNER2(folder);
    } catch (const Error& e) {
      return e.message();
    }
    return "(loaded)";
  }

  // Shared by the suite, while dir_ belongs to the fixture object and is therefore new for every
  // test.
  static SecondaryModelFolder* model_;
  TempDir dir_;
};
SecondaryModelFolder* LoadNER2Test::model_ = nullptr;

TEST_F(LoadNER2Test, LoadsTheGeneratedModelWithItsLabels) {
  auto m = LoadNER2(model_->path());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->labels(), testing::SecondaryTags());
  // With 140 words and an overlap of 15, a new window starts every 125 words: 0-139, then from 125
  // on.
  EXPECT_EQ(m->chunker().MaxWords, 140);
  EXPECT_EQ(m->chunker().Overlap, 15);
  m->Close();
  m->Close();  // a second close finds nothing
  EXPECT_TRUE(m->Detect("Charlotte Wanamaker").empty());
}

// The files are looked for as model.onnx, tokenizer.json, config.json, and the first one absent is
// named; the empty folder therefore reports model.onnx.
TEST_F(LoadNER2Test, EachMissingFileIsNamedInOrder) {
  struct Case {
    std::initializer_list<const char*> present;
    const char* missing;
  } cases[] = {
      {{"tokenizer.json", "config.json"}, "model.onnx"},
      {{"model.onnx", "config.json"}, "tokenizer.json"},
      {{"model.onnx", "tokenizer.json"}, "config.json"},
      {{}, "model.onnx"},
  };
  for (const auto& c : cases) {
    // A folder per case, since files left by an earlier case would hide the missing one and make
    // copy_file throw.
    TempDir dir;
    for (const char* n : c.present) fs::copy_file(model_->path() + "/" + n, dir.path() + "/" + n);
    try {
      LoadNER2(dir.path());
      ADD_FAILURE() << "loaded without " << c.missing;
    } catch (const Error& e) {
      const std::string path = dir.path() + "/" + c.missing;
      EXPECT_EQ(e.message(),
                std::string("ner2: missing ") + c.missing + ": stat " + path + ": No such file or directory");
      // The error kind survives the added "ner2: missing" text, so callers need not parse the
      // message.
      EXPECT_TRUE(e.Is(kNotExist));
    }
  }
}

// Label ids must be plain decimal digits, without sign or space, and must run from 0 without gaps.
// "01" is a valid number but equals 1, so "0", "1", "01" give three entries for two ids and fail
// as non-contiguous. An absent, empty or null id2label counts as empty; other wrong JSON types are
// parse errors.
TEST_F(LoadNER2Test, ConfigErrorsReachTheCaller) {
  struct Case {
    const char* config;
    const char* error;  // the whole message, or its beginning when it ends in "*"
  } cases[] = {
      {R"({"id2label":{"0":"O","1":"B-PER","3":"I-PER"}})", "ner2 config: non-contiguous label ids"},
      {R"({"id2label":{"1":"B-PER","2":"I-PER"}})", "ner2 config: non-contiguous label ids"},
      {R"({"id2label":{"0":"O","1":"B-PER","01":"I-PER"}})", "ner2 config: non-contiguous label ids"},
      {R"({"id2label":{"0":"O","1abc":"B-PER"}})", R"(ner2 config: bad label id "1abc")"},
      {R"({"id2label":{"0":"O","x":"B-PER"}})", R"(ner2 config: bad label id "x")"},
      {R"({"id2label":{"0":"O","-1":"B-PER"}})", R"(ner2 config: bad label id "-1")"},
      {R"({"id2label":{"0":"O","+1":"B-PER"}})", R"(ner2 config: bad label id "+1")"},
      {R"({"id2label":{"0":"O"," 1":"B-PER"}})", R"(ner2 config: bad label id " 1")"},
      {R"({"id2label":{"0":"O","":"B-PER"}})", R"(ner2 config: bad label id "")"},
      {R"({"id2label":{"0":"O","99999999999999999999":"B-PER"}})",
       R"(ner2 config: bad label id "99999999999999999999")"},
      {R"({"label2id":{"O":0}})", "ner2 config: empty id2label"},
      {R"({"id2label":{}})", "ner2 config: empty id2label"},
      {R"({"id2label":null})", "ner2 config: empty id2label"},
      {R"({"id2label":{"0":1}})", "ner2 config parse: *"},
      {R"({"id2label":["O"]})", "ner2 config parse: *"},
      {R"(["O"])", "ner2 config parse: *"},
      {"{\"id2label\":", "ner2 config parse: *"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const char* n : {"model.onnx", "tokenizer.json"})
      fs::copy_file(model_->path() + "/" + n, dir.path() + "/" + n);
    WriteFile(dir.path() + "/config.json", c.config);
    const std::string got = loadError(dir.path());
    std::string want = c.error;
    // What follows the prefix is the parser's own wording, so it is not compared, just required to
    // be there.
    if (!want.empty() && want.back() == '*') {
      want.pop_back();
      EXPECT_EQ(got.substr(0, want.size()), want) << c.config << " -> " << got;
      EXPECT_GT(got.size(), want.size()) << c.config;
    } else {
      EXPECT_EQ(got, want) << c.config;
    }
  }
}

// Ids are ordered as numbers: sorted as strings, "10" would come before "2" and "x" would land at
// index 2 instead of 10. Reading the labels does not compare their count with a model, so eleven
// are fine here.
TEST_F(LoadNER2Test, ConfigMayHoldOtherMembersAndAnyKeyOrder) {
  WriteFile(dir_.path() + "/config.json",
            R"({"architectures":["X"],"id2label":{"6":"I-ORG","0":"O","10":"x","1":"B-PER","2":"I-PER",)"
            R"("3":"B-LOC","4":"I-LOC","5":"B-ORG","7":"A","8":"B","9":"C"},"label2id":{}})");
  EXPECT_EQ(readNER2Labels(dir_.path() + "/config.json"),
            (std::vector<std::string>{"O", "B-PER", "I-PER", "B-LOC", "I-LOC", "B-ORG", "I-ORG", "A", "B",
                                      "C", "x"}));
  // A folder that does not exist is reported like one without model.onnx. The comparison stops at
  // 21 characters, before the path.
  EXPECT_EQ(loadError(dir_.path() + "/nowhere").substr(0, 21), "ner2: missing model.o");
  try {
    readNER2Labels(dir_.path() + "/absent.json");
    ADD_FAILURE();
  } catch (const Error& e) {
    // Called directly, the reader fails on opening the file; through LoadNER2 the existence check
    // would report it as missing first.
    EXPECT_EQ(e.message(), "ner2 config: open " + dir_.path() + "/absent.json: No such file or directory");
  }
}

TEST_F(LoadNER2Test, AConfigThatCannotBeReadIsAConfigError) {
  // A folder named config.json passes the existence check but cannot be read.
  folderWith({"model.onnx", "tokenizer.json"});
  fs::create_directory(dir_.path() + "/config.json");
  EXPECT_EQ(loadError(dir_.path()), "ner2 config: read " + dir_.path() + "/config.json: Is a directory");
}

// Both configs are valid in themselves, with contiguous ids. They fail against the last dimension
// of the logits, 7, whether they hold too few labels or too many.
TEST_F(LoadNER2Test, LabelCountOtherThanTheModelsIsRefused) {
  folderWith({"model.onnx", "tokenizer.json"});
  WriteFile(dir_.path() + "/config.json",
            R"({"id2label":{"0":"O","1":"B-PER","2":"I-PER","3":"B-LOC","4":"I-LOC"}})");
  EXPECT_EQ(loadError(dir_.path()), "ner2 config: id2label has 5 labels but the model's logits have 7");
  WriteFile(
      dir_.path() + "/config.json",
      R"({"id2label":{"0":"O","1":"B-PER","2":"I-PER","3":"B-LOC","4":"I-LOC","5":"B-ORG","6":"I-ORG","7":"B-MISC"}})");
  EXPECT_EQ(loadError(dir_.path()), "ner2 config: id2label has 8 labels but the model's logits have 7");
}

TEST_F(LoadNER2Test, ARunThatFailsContributesNothing) {
  // Labels that do not fit the model, past the load-time check: every run
  // fails, and the model finds nothing and sees nothing, without an error.
  auto session = NewSession(model_->path() + "/model.onnx", {"input_ids", "attention_mask"}, {"logits"});
  // One text per run, a free number of tokens (-1) and seven label scores for each token.
  EXPECT_EQ(session->OutputShape("logits"), (std::vector<int64_t>{1, -1, 7}));
  EXPECT_EQ(session->OutputShape("scores"), std::nullopt);
  // Built directly, the model takes three labels for seven scores without the check that LoadNER2
  // makes.
  NER2 m(session, LoadTokenizer(model_->path() + "/tokenizer.json"), {"O", "B-PER", "I-PER"});
  NER2Findings f = m.DetectSeen("Charlotte Wanamaker");
  EXPECT_TRUE(f.Entities.empty());
  // A failed window must not count as seen, or the ensemble would take its silence as a reason to
  // veto weak findings there.
  EXPECT_TRUE(f.Seen.empty());
  m.Close();
  // Closing the model closes the session it was given, even though the test still holds it; a
  // closed session answers like one asked for an unknown output.
  EXPECT_EQ(session->OutputShape("logits"), std::nullopt);
}

TEST_F(LoadNER2Test, BrokenTokenizerOrModelFile) {
  folderWith({"model.onnx", "config.json"});
  WriteFile(dir_.path() + "/tokenizer.json", "{not json");
  const std::string tokenizerError = loadError(dir_.path());
  // rfind with position 0 tests for a prefix; the parser's wording after it is left open.
  EXPECT_EQ(tokenizerError.rfind("ner2 tokenizer: load tokenizer " + dir_.path() + "/tokenizer.json: ", 0),
            0u)
      << tokenizerError;

  // The tokenizer is restored first, so that the model file is the one broken part and the error
  // can come from nothing else.
  fs::copy_file(model_->path() + "/tokenizer.json", dir_.path() + "/tokenizer.json",
                fs::copy_options::overwrite_existing);
  WriteFile(dir_.path() + "/model.onnx", "not a model");
  const std::string sessionError = loadError(dir_.path());
  EXPECT_EQ(sessionError.rfind("ner2 session: new session: ", 0), 0u) << sessionError;
}

}  // namespace
}  // namespace ordavix::pii
