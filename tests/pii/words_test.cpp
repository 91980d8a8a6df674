/*
 * Checks how text is split into words and how words are grouped into overlapping windows. The
 * splitter is held against a table and against the pattern it must agree with. For the windows, a
 * helper builds texts of numbered words and another reads the first and last number back from each
 * window, so expectations are inclusive index pairs. Offsets are proved by cutting the source text
 * with them and comparing the result.
 */
#include "internal/pii/words.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "internal/base/error.h"

namespace ordavix::pii {
namespace {

std::vector<std::string> texts(const std::vector<Word>& ws) {
  std::vector<std::string> out;
  for (const auto& w : ws) out.push_back(w.Text);
  return out;
}

TEST(SplitWords, Table) {
  struct Case {
    std::string in;
    std::vector<std::string> want;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\x99avocat" would swallow the a.
  std::vector<Case> cases = {
      {"l'avocat O'Brien", {"l'avocat", "O'Brien"}},
      {"l\xE2\x80\x99"
       "avocat",
       {"l", "\xE2\x80\x99", "avocat"}},  // typographic apostrophe alone
      {"Tel. +41 44 123 45 67", {"Tel", ".", "+", "41", "44", "123", "45", "67"}},
      {"Müller-Lüdenscheidt", {"Müller", "-", "Lüdenscheidt"}},
      {"a\xC2\xA0"
       "b",
       {"a", "b"}},                // NBSP separates
      {"a\vb", {"a", "\v", "b"}},  // vertical tab is a word
      {"a\xE2\x80\x8B"
       "b",
       {"a", "\xE2\x80\x8B", "b"}},  // zero-width space is a word
      {"ab\xFF\xFE"
       "cd",
       {"ab", "\xFF", "\xFE", "cd"}},  // each invalid byte its own word
      {"snake_case Ⅻ", {"snake_case", "Ⅻ"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(SplitWords(c.in)), c.want) << c.in;
}

TEST(SplitWords, OffsetsRoundTrip) {
  std::string t = " Frau  Dr. Zoë\tKüng, Zürich ";
  for (const auto& w : SplitWords(t)) {
    // Offsets are bytes with an exclusive end, so double spaces, the tab and two-byte letters must
    // not shift them.
    EXPECT_EQ(t.substr(w.StartByte, w.EndByte - w.StartByte), w.Text);
  }
}

TEST(SplitWords, AgreesWithPatternOnValidText) {
  RE2 re{std::string(wordSplitPattern)};
  ASSERT_TRUE(re.ok()) << re.error();
  std::vector<std::string> samples = {
      "Sehr geehrte Frau Müller, am 3.5.2024 (Ref. 2024/117) – l'avis № 5½ … “quoted” ½ ٣",
      "x\u2028y\u3000z \u0085 \t\n\r\f end_ \u00ADsoft",
  };
  for (const auto& s : samples) {
    std::vector<std::string> want;
    // The added parentheses give FindAndConsume a group to store in m, and each call moves the
    // input past its match until none is left.
    re2::StringPiece in(s), m;
    while (RE2::FindAndConsume(&in, "(" + std::string(wordSplitPattern) + ")", &m)) want.emplace_back(m);
    EXPECT_EQ(texts(SplitWords(s)), want) << s;
  }
}

// words(3, 2) gives "w0 w1\nw2"; the default of -1 matches no index, so there is no line break.
std::string words(int n, int breakBefore = -1) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += (i == breakBefore) ? "\n" : " ";
    s += "w" + std::to_string(i);
  }
  return s;
}

// First and last word index of each window, read back from the window texts.
std::vector<std::pair<int, int>> windowWords(const std::vector<TextChunk>& cs) {
  std::vector<std::pair<int, int>> out;
  for (const auto& c : cs) {
    // Position 1 skips the w. In "w0 w1\nw2" the last separator is at 5, and two further on is the
    // digit 2. A window of one word has no separator, and both expressions then read to its end.
    auto first = c.Text.substr(1, c.Text.find_first_of(" \n") - 1);
    auto last =
        c.Text.substr(c.Text.find_last_of(" \n") == std::string::npos ? 1 : c.Text.find_last_of(" \n") + 2);
    out.emplace_back(std::stoi(first), std::stoi(last));
  }
  return out;
}

using Windows = std::vector<std::pair<int, int>>;

TEST(ChunkText, Table) {
  struct Case {
    const char* name;
    std::string text;
    Windows want;
  };
  // With 141 words the second window starts at 140 - 15 = 125. A break before word 121 ends the
  // first window at 120, and the next starts at 121 - 15 = 106. In the last row, going back 15
  // from 80 would give 65 a second time, so the third window starts at 80 without overlap.
  std::vector<Case> cases = {
      {"140 words: one window", words(140), {{0, 139}}},
      {"141 words: two windows with overlap", words(141), {{0, 139}, {125, 140}}},
      {"break near the end moves the cut", words(300, 121), {{0, 120}, {106, 245}, {231, 299}}},
      {"break too early is ignored", words(140, 91), {{0, 139}}},
      {"last window also prefers a break", words(100, 80), {{0, 79}, {65, 79}, {80, 99}}},
  };
  Chunker c{140, 15};
  for (const auto& tc : cases) {
    auto got = c.ChunkText(tc.text);
    EXPECT_EQ(windowWords(got), tc.want) << tc.name;
    for (const auto& w : got) EXPECT_EQ(tc.text.substr(w.StartChar, w.EndChar - w.StartChar), w.Text);
  }
}

TEST(ChunkText, EmptyAndWhiteSpaceOnly) {
  Chunker c{140, 15};
  EXPECT_TRUE(c.ChunkText("").empty());
  EXPECT_TRUE(c.ChunkText(" \n\t\xC2\xA0 ").empty());
}

TEST(ChunkText, WindowExcludesSurroundingSpaceAndCountsInvalidBytesAsText) {
  // Two words per window only fit this result if "a\xFF" counts as one word, whereas SplitWords
  // makes an invalid byte a word of its own.
  Chunker c{2, 1};
  auto got = c.ChunkText("  a\xFF  b  c ");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Text, "a\xFF  b");
  EXPECT_EQ(got[0].StartChar, 2);
  EXPECT_EQ(got[1].Text, "b  c");
}

TEST(ChunkText, Defaults) {
  // 0 and 0 mean 400 words and 50 overlap.
  auto got = Chunker{0, 0}.ChunkText(words(401));
  // The second window starts at 400 - 50 = 350.
  ASSERT_EQ(windowWords(got), (Windows{{0, 399}, {350, 400}}));
  // small maximum: overlap defaults to a quarter
  got = Chunker{8, 0}.ChunkText(words(9));
  // A quarter of 8 is 2, so the second window starts at 8 - 2 = 6.
  EXPECT_EQ(windowWords(got), (Windows{{0, 7}, {6, 8}}));
}

TEST(ChunkText, Errors) {
  try {
    Chunker{10, 10}.ChunkText("a b");
    FAIL();
  } catch (const Error& e) {
    // With overlap equal to the maximum, a next window would start where the last one did and
    // never advance.
    EXPECT_STREQ(e.what(), "chunker: overlap (10) must be less than max_words (10)");
  }
  // The parentheses keep the comma inside one macro argument, which braces alone do not.
  EXPECT_THROW(Chunker({-1, 0}).ChunkText("a b"), Error);
  // a negative overlap means none
  auto got = Chunker{2, -3}.ChunkText("a b c d e");
  // Five words in pairs without overlap give three windows; an overlap of one would give four.
  EXPECT_EQ(got.size(), 3u);
}

// The vertical tab counts as white space here although SplitWords returns it as a word, so the two
// rules are not interchangeable.
TEST(IsWhitespace, ZeroWidthAndBomAreNot) {
  EXPECT_TRUE(isWhitespace(0x202F));
  EXPECT_TRUE(isWhitespace(0x0B));
  EXPECT_FALSE(isWhitespace(0x200B));
  EXPECT_FALSE(isWhitespace(0xFEFF));
}

}  // namespace
}  // namespace ordavix::pii
