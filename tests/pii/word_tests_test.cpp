#include "internal/pii/rules/word_tests.h"

#include <gtest/gtest.h>

#include "internal/pii/rules/normalise_word.h"
#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;

TEST(NormaliseWord, TrimsLowersAndStraightensApostrophes) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Dr.", "dr"},
      {"(Rossi),", "rossi"},
      {"\u201CM\u00DCLLER\u201D", "m\u00FCller"},
      {"L\u2019Avvocato", "l'avvocato"},
      {"\u2018dell\u2018arte\u2019", "dell'arte"},
      {"--/\\\u2013\u2014[]{}!?;:", ""},
      {"\u00ABNome\u00BB", "\u00ABnome\u00BB"},  // guillemets stay
      {"e-mail", "e-mail"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normaliseWord(c.in), c.out) << c.in;
}

TEST(WordTests, FieldSpansSplitAtUnicodeWhiteSpace) {
  std::string text = " Il\u00A0ricorrente\tMario\u2003Rossi \n";
  std::vector<WordSpan> spans = fieldSpans(text);
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(text.substr(spans[0].start, spans[0].end - spans[0].start), "Il");
  EXPECT_EQ(text.substr(spans[3].start, spans[3].end - spans[3].start), "Rossi");
  EXPECT_TRUE(fieldSpans(" \t\n").empty());
}

TEST(WordTests, CharacterClasses) {
  EXPECT_TRUE(hasNonLetter("A-1"));
  EXPECT_FALSE(hasNonLetter("M\u00FCller"));
  EXPECT_TRUE(isOnlyPunctuation(""));
  EXPECT_TRUE(isOnlyPunctuation("\u2014 ..."));
  EXPECT_FALSE(isOnlyPunctuation("\u2014 4"));
  EXPECT_TRUE(hasCamelCase("muSter"));
  EXPECT_FALSE(hasCamelCase("Muster AG"));
  EXPECT_FALSE(hasCamelCase("MUSTER"));
  // An invalid byte decodes as U+FFFD: no letter, no digit, no case.
  EXPECT_TRUE(hasNonLetter("Ab\xFF"));
  EXPECT_TRUE(isOnlyPunctuation("\xFF\xFE"));
  EXPECT_FALSE(
      hasCamelCase("a\xFF"
                   "B"));
  EXPECT_TRUE(
      isAllLowercase("\xFF"
                     "Muster"));
}

TEST(WordTests, IsAllLowercase) {
  EXPECT_TRUE(isAllLowercase(""));
  EXPECT_TRUE(isAllLowercase("3M"));  // one word, a digit first
  EXPECT_FALSE(isAllLowercase("Muster"));
  EXPECT_TRUE(isAllLowercase("der kl\u00E4ger Hans Muster"));  // first content word lower-case
  EXPECT_FALSE(isAllLowercase("der Kl\u00E4ger hans"));
  EXPECT_FALSE(isAllLowercase("der Hans muster"));
  EXPECT_TRUE(isAllLowercase("und der die"));  // only stop words
}

TEST(WordTests, IsSentenceStart) {
  std::string text = "Fine: \nAnna und\nBerta";
  EXPECT_TRUE(isSentenceStart(0, text));
  EXPECT_TRUE(isSentenceStart(-3, text));
  EXPECT_TRUE(isSentenceStart(static_cast<int64_t>(text.find("Anna")), text));    // colon, line break
  EXPECT_FALSE(isSentenceStart(static_cast<int64_t>(text.find("Berta")), text));  // letter, line break
  EXPECT_TRUE(isSentenceStart(static_cast<int64_t>(text.find("Fine")) + 0, text));
  EXPECT_FALSE(isSentenceStart(3, ""));
  EXPECT_TRUE(isSentenceStart(3, "  \n x"));   // only white space before
  EXPECT_TRUE(isSentenceStart(99, "Ende. "));  // past the end: from the text's last byte
  EXPECT_FALSE(isSentenceStart(99, "Ende"));
}

TEST(WordTests, LeadingAndTrailingNoise) {
  // Stop words and generic nouns before the first capitalised word go.
  std::string t = "und vertrag Hans Muster";
  EXPECT_EQ(trimLeadingNoise(t), t.find("Hans"));
  EXPECT_EQ(trimLeadingNoise("Hans Muster"), 0u);
  EXPECT_EQ(trimLeadingNoise("und oder"), std::string("und ").size());  // never the last word
  EXPECT_EQ(trimLeadingNoise("Dr. Hans"), 0u);                          // a title stops at once
  EXPECT_EQ(trimLeadingNoise("und die Muster"), 4u);                    // an article stops the walk
  EXPECT_EQ(trimLeadingNoise("und Vertrag Muster"), 4u);                // a capital that is no stop word too
  EXPECT_EQ(trimLeadingNoise("und"), 0u);

  std::string u = "Hans Muster und der";
  EXPECT_EQ(trimTrailingNoise(u), std::string("Hans Muster").size());
  EXPECT_EQ(trimTrailingNoise("und der"), std::string("und").size());                // never the first word
  EXPECT_EQ(trimTrailingNoise("Hans und Der"), std::string("Hans und Der").size());  // capital stops
  EXPECT_EQ(trimTrailingNoise("Hans Muster"), std::string("Hans Muster").size());
}

TEST(WordTests, StripLeadingNoiseAndFormFieldLabel) {
  EXPECT_EQ(stripLeadingNoise("der  die Anschrift   neu"), "Anschrift neu");
  EXPECT_EQ(stripLeadingNoise("Anschrift der"), "Anschrift der");
  EXPECT_EQ(stripLeadingNoise("und der"), "und der");
  EXPECT_EQ(stripFormFieldLabel("Geburtsdatum:"), "Geburtsdatum");
  EXPECT_EQ(stripFormFieldLabel("Name __ \u2013 "), "Name");
  EXPECT_EQ(stripFormFieldLabel("Geburtsdatum"), "");
  EXPECT_EQ(stripFormFieldLabel(":_."), "");
}

TEST(WordTests, GenericRolePhrasesAndNoise) {
  EXPECT_TRUE(isLikelyGenericRolePhrase("lui"));
  EXPECT_FALSE(isLikelyGenericRolePhrase("Vertrag"));          // a single word
  EXPECT_TRUE(isLikelyGenericRolePhrase("der neue Vertrag"));  // lower-case content with a generic noun
  EXPECT_TRUE(isLikelyGenericRolePhrase("die K\u00E4ufer"));
  EXPECT_FALSE(isLikelyGenericRolePhrase("die Muster GmbH"));  // Muster is no generic noun
  EXPECT_FALSE(isLikelyGenericRolePhrase("Hans Muster"));
  EXPECT_FALSE(isLikelyGenericRolePhrase(""));

  EXPECT_TRUE(allWordsAreNoise("der Vertrag und"));
  EXPECT_FALSE(allWordsAreNoise("der Vertrag Muster"));
  EXPECT_FALSE(allWordsAreNoise(""));
  EXPECT_FALSE(allWordsAreNoise("Federal Trade Commission"));
}

TEST(WordTests, KnownCanonicalOrgIsTheWholePhraseInAnyCase) {
  EXPECT_TRUE(isKnownCanonicalOrg("  bundesamt f\u00FCr GESUNDHEIT "));
  EXPECT_TRUE(isKnownCanonicalOrg("Securities and Exchange Commission"));
  EXPECT_FALSE(isKnownCanonicalOrg("Das Bundesamt f\u00FCr Gesundheit"));
  EXPECT_FALSE(isKnownCanonicalOrg(""));
}

TEST(WordTests, ElidedArticle) {
  EXPECT_EQ(stripElidedArticle("Dell'Avvocato"), "avvocato");
  EXPECT_EQ(stripElidedArticle("l'"), "");
  EXPECT_EQ(stripElidedArticle("Rossi"), "rossi");
  EXPECT_EQ(stripElidedArticle("un'amica"), "amica");
}

TEST(WordTests, AllCapsHeadingWord) {
  std::string text =
      "VERTRAG\nDer vertrag gilt. ABC\nabc\nMUSTER STRASSE\nDie Muster AG.\n"
      "EINS ZWEI DREI VIER F\u00DCNF SECHS\nsechs\nBANK\nbank";
  auto heading = [&](std::string_view word, std::size_t from = 0) {
    return isAllCapsHeadingWord(text, entityAt(text, "organization", word, 0.9, from));
  };
  EXPECT_TRUE(heading("VERTRAG"));
  EXPECT_FALSE(heading("ABC"));     // 3 letters; and its line is not all caps
  EXPECT_FALSE(heading("MUSTER"));  // written elsewhere only capitalised
  EXPECT_FALSE(heading("SECHS"));   // a line of 6 words
  EXPECT_FALSE(heading("BANK"));    // an organisation keyword
  Entity two = entityAt(text, "organization", "MUSTER STRASSE");
  EXPECT_FALSE(isAllCapsHeadingWord(text, two));  // not one word
  EXPECT_FALSE(isAllCapsHeadingWord("", entityAt("VERTRAG", "organization", "VERTRAG")));
  // Alone on an all-caps line and written in lower case elsewhere: only the letter count decides.
  auto alone = [](std::string_view t, std::string_view word) {
    return isAllCapsHeadingWord(t, entityAt(t, "organization", word));
  };
  EXPECT_FALSE(alone("ABC\nabc", "ABC"));
  EXPECT_TRUE(alone("ABCD\nabcd", "ABCD"));
  EXPECT_FALSE(alone("\u00C4BC\n\u00E4bc.", "\u00C4BC"));  // 3 letters in 4 bytes
  EXPECT_TRUE(alone("KAPITEL 12\n(kapitel)", "KAPITEL"));  // digits on the line, brackets trimmed
  EXPECT_TRUE(alone("EINS ZWEI DREI VIER KAPITEL\nkapitel", "KAPITEL"));  // 5 words
  EXPECT_FALSE(alone("KAPITEL\nKapitel", "KAPITEL"));
}

}  // namespace
}  // namespace ordavix::pii
