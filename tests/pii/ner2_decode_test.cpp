// Decoding the secondary model's token scores: tags, best label and spans.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/pii/ner2.h"

namespace ordavix::pii {
namespace {

// The tag is split at its first hyphen, so "B-ORG-X" keeps "ORG-X" as its type. Without a hyphen
// the whole tag is the type, except for "O" and the empty tag, which give two empty parts. The
// comparison with "O" is case-sensitive: "o" counts as a type.
TEST(SplitBIO, PrefixAndType) {
  struct Case {
    const char* tag;
    const char* prefix;
    const char* type;
  } cases[] = {
      {"O", "", ""},         {"", "", ""},       {"B-PER", "B", "PER"},
      {"I-LOC", "I", "LOC"}, {"PER", "", "PER"}, {"B-ORG-X", "B", "ORG-X"},
      {"-LOC", "", "LOC"},   {"B-", "B", ""},    {"o", "", "o"},
  };
  for (const auto& c : cases) {
    BIOTag t = splitBIO(c.tag);
    EXPECT_EQ(t.Prefix, c.prefix) << c.tag;
    EXPECT_EQ(t.Type, c.type) << c.tag;
  }
}

// The probability is the softmax value of the winning score. For 1, 3, 3 the scores are shifted by
// the largest to -2, 0, 0, which gives 1 / (e^-2 + 1 + 1), about 0.468, at index 1. An empty list
// gives index 0 with probability 0, so a caller cannot tell from the index alone that there was
// nothing to choose from.
TEST(ArgmaxSoftmax, BestIndexAndItsProbability) {
  struct Case {
    std::vector<float> scores;
    std::size_t index;
    double probability;
  } cases[] = {
      {{0, 0}, 0, 0.5},  // the first of equals
      {{1, 3, 3}, 1, 1 / (std::exp(-2.0) + 2)},
      {{-1, 2}, 1, 1 / (1 + std::exp(-3.0))},
      {{5}, 0, 1.0},
      {{1000, 0}, 0, 1.0},  // no overflow: shifted by the largest
      {{-1000, -1000, -999}, 2, 1 / (1 + 2 * std::exp(-1.0))},
      {{}, 0, 0.0},
  };
  for (const auto& c : cases) {
    auto [index, p] = argmaxSoftmax(c.scores);
    EXPECT_EQ(index, c.index);
    // The tolerance is this tight because the scores are whole numbers that a float holds exactly.
    // Summing the exponentials in single precision would miss it.
    EXPECT_NEAR(p, c.probability, 1e-12);
  }
}

// Scores for tokens that each pick one tag with a chosen probability: the
// tag's logit is log(p / (1 - p) * (L - 1)) against zeros elsewhere.
class Scores {
 public:
  explicit Scores(std::vector<std::string> labels) : labels_(std::move(labels)) {}
  // Appends one full row with a value for each label, so the calls must follow the order of the
  // tokens. It returns the object itself to allow chaining.
  Scores& add(std::string_view tag, double p) {
    const std::size_t l = index(tag);
    // With ten labels and p = 0.9 the factor is 9 * 9 = 81, and softmax gives 81 / (81 + 9) = 0.9.
    // p must lie strictly between 0 and 1, which is why a table below uses 1.0 - 1e-9 for a
    // near-certain tag. It must also exceed 1 / L, here 0.1, or the zeros elsewhere would score at
    // least as high as the tag.
    const double logit = std::log(p / (1 - p) * static_cast<double>(labels_.size() - 1));
    for (std::size_t i = 0; i < labels_.size(); ++i)
      values_.push_back(i == l ? static_cast<float>(logit) : 0.0f);
    return *this;
  }
  const std::vector<float>& values() const { return values_; }
  const std::vector<std::string>& labels() const { return labels_; }

 private:
  std::size_t index(std::string_view tag) const {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      if (labels_[i] == tag) return i;
    }
    // A tag missing from the labels throws, so a typing error in a table fails the test and does
    // not quietly raise the score of some other tag.
    throw std::runtime_error("no tag");
  }
  std::vector<std::string> labels_;
  std::vector<float> values_;
};

// The order gives the position of each tag in a row of scores. The final "PER" has no prefix and
// is there for the case of a tag that continues its own type.
const std::vector<std::string> kTags = {"O",     "B-PER", "I-PER",  "B-LOC",  "I-LOC",
                                        "B-ORG", "I-ORG", "B-MISC", "I-MISC", "PER"};

// Tokens over "w0 w1 w2 ..." style offsets: token i covers bytes [4i, 4i+3).
std::vector<ClassToken> tokens(std::size_t n) {
  std::vector<ClassToken> out;
  for (std::size_t i = 0; i < n; ++i) {
    // One byte stays free between two tokens, as the blank does in the windows below. Tokens 0 and
    // 1 cover 0 to 3 and 4 to 7, and a span joined from both runs from 0 to 7 with the blank
    // inside.
    out.push_back(
        {static_cast<int64_t>(100 + i), static_cast<int64_t>(4 * i), static_cast<int64_t>(4 * i + 3), false});
  }
  return out;
}

struct Span {
  std::string label;
  int64_t start, end;
  double score;
};

// Compares the spans in order and field by field. The text of each finding must equal the bytes of
// the window between its offsets.
void expectSpans(const std::vector<Entity>& got, const std::vector<Span>& want, std::string_view window,
                 const std::string& what) {
  // An ASSERT in a helper leaves only the helper, so the loop in the calling test goes on with its
  // next case.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].Label, want[i].label) << what;
    EXPECT_EQ(got[i].Start, want[i].start) << what;
    EXPECT_EQ(got[i].End, want[i].end) << what;
    // The logits are rounded to float on the way in, so the probabilities come back only
    // approximately and need a wider tolerance than the softmax test.
    EXPECT_NEAR(got[i].Score, want[i].score, 1e-6) << what;
    EXPECT_EQ(got[i].Source, "ner2") << what;
    EXPECT_EQ(got[i].Text, window.substr(want[i].start, want[i].end - want[i].start)) << what;
    EXPECT_EQ(got[i].Original, "") << what;
  }
}

// A span's score is the mean over its own tokens: 0.9 and 0.7 give 0.8, and the 0.99 of the "O"
// behind them does not count. A change of type closes the span even when the new tag starts with
// "I". MISC yields no finding but still closes what was open, so the "I-PER" behind it starts a
// second person at byte 8.
TEST(DecodeTokenClassification, SpansByTags) {
  const std::string window = "aaa bbb ccc ddd eee fff";
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, double>> tags;
    std::vector<Span> want;
  } cases[] = {
      {"B I O: one person, mean of two",
       {{"B-PER", 0.9}, {"I-PER", 0.7}, {"O", 0.99}},
       {{"person", 0, 7, 0.8}}},
      {"I I without B: one organisation", {{"I-ORG", 0.6}, {"I-ORG", 0.8}}, {{"organization", 0, 7, 0.7}}},
      {"B B: two places",
       {{"B-LOC", 0.95}, {"B-LOC", 0.85}},
       {{"location", 0, 3, 0.95}, {"location", 4, 7, 0.85}}},
      {"B-PER I-LOC: a person then a place",
       {{"B-PER", 0.9}, {"I-LOC", 0.8}},
       {{"person", 0, 3, 0.9}, {"location", 4, 7, 0.8}}},
      {"MISC gives nothing", {{"B-MISC", 0.9}, {"I-MISC", 0.9}}, {}},
      {"MISC closes a person",
       {{"B-PER", 0.9}, {"I-MISC", 0.9}, {"I-PER", 0.5}},
       {{"person", 0, 3, 0.9}, {"person", 8, 11, 0.5}}},
      {"tag without prefix continues its type",
       {{"PER", 0.6}, {"PER", 0.8}, {"I-PER", 1.0 - 1e-9}},
       {{"person", 0, 11, (0.6 + 0.8 + 1.0) / 3}}},
      {"O between",
       {{"B-ORG", 0.9}, {"O", 0.9}, {"I-ORG", 0.7}},
       {{"organization", 0, 3, 0.9}, {"organization", 8, 11, 0.7}}},
      {"span open at the end", {{"O", 0.9}, {"B-LOC", 0.9}, {"I-LOC", 0.7}}, {{"location", 4, 11, 0.8}}},
  };
  for (const auto& c : cases) {
    // A fresh object for each case keeps the rows of the case before out of the scores.
    Scores s(kTags);
    for (const auto& [tag, p] : c.tags) s.add(tag, p);
    expectSpans(decodeTokenClassification(window, tokens(c.tags.size()), s.values(), s.labels()), c.want,
                window, c.what);
  }
}

TEST(DecodeTokenClassification, SpecialTokensAndTokensWithoutTextSplitSpans) {
  const std::string window = "aaa bbb ccc ddd";
  Scores s(kTags);
  s.add("I-PER", 0.9).add("I-PER", 0.9).add("I-PER", 0.8).add("I-PER", 0.6);
  std::vector<ClassToken> t = tokens(4);
  // The row of this token still says "I-PER" with 0.9, but a special token must be ignored and
  // must also end the open span. The first person stops at 3, and tokens 2 and 3 form another with
  // the mean (0.8 + 0.6) / 2 = 0.7.
  t[1].Special = true;
  expectSpans(decodeTokenClassification(window, t, s.values(), s.labels()),
              {{"person", 0, 3, 0.9}, {"person", 8, 15, 0.7}}, window, "special");
  t = tokens(4);
  // Equal offsets have the same effect without the special flag: the persons are now 0 to 7 and 12
  // to 15, and the 0.8 of this token enters neither score.
  t[2].Start = t[2].End = 0;  // covers no text
  expectSpans(decodeTokenClassification(window, t, s.values(), s.labels()),
              {{"person", 0, 7, 0.9}, {"person", 12, 15, 0.6}}, window, "no text");
}

TEST(DecodeTokenClassification, StopsAtTheShorterOfTokensAndScores) {
  const std::string window = "aaa bbb ccc";
  Scores s(kTags);
  s.add("B-LOC", 0.9).add("I-LOC", 0.7);
  // Three tokens but scores for two, and a partial third row.
  std::vector<float> scores = s.values();
  // Two rows of ten values plus one make 21, so the third token has no complete row. It must be
  // left out, and nothing may be read past the end.
  scores.push_back(0);
  expectSpans(decodeTokenClassification(window, tokens(3), scores, s.labels()), {{"location", 0, 7, 0.8}},
              window, "fewer scores");
  // More scores than tokens.
  s.add("I-LOC", 0.5);
  // Three rows but one token: only the first row is used, so the location ends at 3 and keeps the
  // score 0.9.
  expectSpans(decodeTokenClassification(window, tokens(1), s.values(), s.labels()), {{"location", 0, 3, 0.9}},
              window, "fewer tokens");
  // Without labels a row has no width, so the scores cannot be divided among the tokens and the
  // result must be empty.
  EXPECT_TRUE(decodeTokenClassification(window, tokens(3), s.values(), {}).empty());
}

TEST(DecodeTokenClassification, OffsetsFromTheTokenizerPieces) {
  // Pieces as the secondary tokenizer gives them: a word's first piece
  // carries the space before it, which the finding gives back.
  const std::string window = "Frau Charlotte Wanamaker";
  // " Charlotte" covers 4 to 14 and " Wanamaker" 14 to 24, each with its leading blank. The joined
  // span would start at 4, but the finding must start at 5, on the first letter.
  std::vector<ClassToken> t = {
      {0, 0, 0, true}, {10, 0, 4, false}, {11, 4, 14, false}, {12, 14, 24, false}, {2, 0, 0, true}};
  Scores s(kTags);
  // The special tokens at both ends have rows too. Scores and tokens are matched by position, so
  // leaving these rows out would shift every tag by one token.
  s.add("O", 0.99).add("O", 0.99).add("B-PER", 0.9).add("I-PER", 0.8).add("O", 0.99);
  expectSpans(decodeTokenClassification(window, t, s.values(), s.labels()), {{"person", 5, 24, 0.85}}, window,
              "pieces");
}

}  // namespace
}  // namespace ordavix::pii
