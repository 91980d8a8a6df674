/*
 * Checks how found entities become numbered markers such as [[PII_PERSON_001_A]]. The text of each
 * entity is folded into a key, related names under one label are gathered into a group, and the
 * groups are numbered per slug in text order. Letters then tell the members of a group apart. The
 * first tests cover the helpers for keys, letters, slugs and marker format, and the later ones
 * feed entity lists to the whole builder. Its result is keyed by the folded text, so expected maps
 * use lower-case names.
 */
#include "internal/pii/pseudonym.h"

#include <gtest/gtest.h>

#include <thread>

#include "internal/pii/text_key.h"

namespace ordavix::pii {
namespace {

// The end is the start plus the byte length, so umlauts count as two. No source text is needed, as
// only the order of the starts matters to the tests. `text` is copied rather than moved because
// its size is still read afterwards.
Entity E(std::string text, int64_t start, std::string label = "person") {
  return Entity{std::move(label), text, start, start + static_cast<int64_t>(text.size()), 0.9, "", ""};
}

using Markers = std::map<std::string, std::string, std::less<>>;

TEST(TextKey, TrimsWhiteSpaceAndLowerCasesEachCharacter) {
  EXPECT_EQ(textKey("  ACME AG\n"), "acme ag");
  EXPECT_EQ(textKey("\u00a0ÉMILE Zola\u2003"), "émile zola");  // NBSP and EM SPACE are White_Space
  // The two bytes of "İ" become one, so a key can be shorter than its text and its length must not
  // be used to work out offsets.
  EXPECT_EQ(textKey("İ"), "i");                                // simple mapping, shorter than the text
  EXPECT_EQ(textKey(" \t\n "), "");
}

// There is no zero digit, so "AA" follows "Z" directly. 26 one-letter and 676 two-letter ids fill
// 0 to 701, which makes 702 the first with three letters. A negative number gives an empty string.
TEST(LetterID, BijectiveBase26) {
  std::vector<std::pair<int64_t, std::string>> cases = {{-1, ""},   {-30, ""},   {0, "A"},    {1, "B"},
                                                        {25, "Z"},  {26, "AA"},  {27, "AB"},  {51, "AZ"},
                                                        {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
  for (const auto& [n, want] : cases) EXPECT_EQ(letterID(n), want) << n;
}

// The table is searched with the label exactly as given. Failing that, the label is trimmed,
// upper-cased and its spaces turned into underscores, so an unknown label still gets a usable
// slug.
TEST(LabelToSlug, TableThenFallback) {
  std::vector<std::pair<std::string, std::string>> cases = {
      {"person", "PERSON"},
      {"company name", "ORGANIZATION"},
      {"driver's license number", "DRIVER_LICENSE"},
      {"social_security_number", "SSN"},
      {"case id", "CASE_ID"},
      {" Phone Number ", "PHONE_NUMBER"},  // not in the table as given
      {"Person", "PERSON"},
      {"straße", "STRAßE"},  // simple upper-casing keeps ß
      {"", ""},
  };
  for (const auto& [label, want] : cases) EXPECT_EQ(LabelToSlug(label), want) << label;
}

TEST(LabelSlugs, BuiltOnceAndShared) {
  EXPECT_EQ(BuildLabelSlugs().size(), 58u);
  const LabelSlugTable* seen[4] = {};
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, and the slots are read after the joins, so the test
  // itself has no data race. Equal addresses show that all four got the same table.
  for (auto& s : seen) threads.emplace_back([&s] { s = &labelSlugs(); });
  for (auto& t : threads) t.join();
  for (auto* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(*seen[0], BuildLabelSlugs());
}

// Three digits are a minimum and not a limit: 1000 is written in full. The letter part and its
// underscore appear only when a letter is given.
TEST(FormatMarker, AtLeastThreeDigits) {
  EXPECT_EQ(formatMarker("PERSON", 1), "[[PII_PERSON_001]]");
  EXPECT_EQ(formatMarker("PERSON", 12, "A"), "[[PII_PERSON_012_A]]");
  EXPECT_EQ(formatMarker("IP", 1000, "AB"), "[[PII_IP_1000_AB]]");
}

// The full name heads the group and gets A. "John" comes before "Smith" because it is the first
// word of the head, although it starts later in the text (60 against 40).
TEST(BuildPseudonymMap, FullNameAndVariants) {
  auto m = BuildPseudonymMap({E("John Smith", 0), E("Smith", 40), E("John", 60)});
  EXPECT_EQ(m.Markers, (Markers{{"john smith", "[[PII_PERSON_001_A]]"},
                                {"john", "[[PII_PERSON_001_B]]"},
                                {"smith", "[[PII_PERSON_001_C]]"}}));
}

// The position in the head counts first: "Maria" is word 0 and gets B despite starting at 90,
// while "Rossi" is word 2 and comes last despite starting at 0. The start only decides between
// "anna" (10) and "anna rossi" (30), which both begin at word 1.
TEST(BuildPseudonymMap, VariantsOrderedByFirstWordInHeadThenStart) {
  auto m = BuildPseudonymMap(
      {E("Maria Anna Rossi", 50), E("Rossi", 0), E("Anna Rossi", 30), E("Anna", 10), E("Maria", 90)});
  EXPECT_EQ(m.Markers,
            (Markers{{"maria anna rossi", "[[PII_PERSON_001_A]]"},
                     {"maria", "[[PII_PERSON_001_B]]"},
                     {"anna", "[[PII_PERSON_001_C]]"},  // "anna" before "anna rossi": earlier start
                     {"anna rossi", "[[PII_PERSON_001_D]]"},
                     {"rossi", "[[PII_PERSON_001_E]]"}}));
}

TEST(BuildPseudonymMap, SharedSurnameJoinsTheEarlierFullName) {
  // Marco Rossi stands first in the text though second in the list.
  auto m = BuildPseudonymMap({E("Anna Rossi", 100), E("Marco Rossi", 20), E("Rossi", 200)});
  // "Rossi" fits both full names and goes to the one that starts at 20. "Anna Rossi" is then alone
  // in its group, and a group of one carries no letter.
  EXPECT_EQ(m.Markers, (Markers{{"marco rossi", "[[PII_PERSON_001_A]]"},
                                {"rossi", "[[PII_PERSON_001_B]]"},
                                {"anna rossi", "[[PII_PERSON_002]]"}}));
}

// "Anna" is contained in both longer names but joins the longest one directly, so all three share
// number 001. Both variants begin at the first word, and their starts 0 and 10 settle the letters.
TEST(BuildPseudonymMap, HeadWithMostWordsNoChains) {
  auto m = BuildPseudonymMap({E("Anna", 0), E("Anna Maria", 10), E("Anna Maria Rossi", 30)});
  EXPECT_EQ(m.Markers, (Markers{{"anna maria rossi", "[[PII_PERSON_001_A]]"},
                                {"anna", "[[PII_PERSON_001_B]]"},
                                {"anna maria", "[[PII_PERSON_001_C]]"}}));
}

// "Smith" does not join "John Smith" because the labels differ. Addresses are not grouped even
// when one contains the other. Each slug has its own counter, so three markers here carry 001.
TEST(BuildPseudonymMap, GroupsOnlyWithinOneNameLikeLabel) {
  auto m =
      BuildPseudonymMap({E("Smith", 0, "organization"), E("John Smith", 10, "person"),
                         E("Main Street 1", 30, "address"), E("Main Street 1, Springfield", 50, "address")});
  EXPECT_EQ(m.Markers, (Markers{{"smith", "[[PII_ORGANIZATION_001]]"},
                                {"john smith", "[[PII_PERSON_001]]"},
                                {"main street 1", "[[PII_ADDRESS_001]]"},
                                {"main street 1, springfield", "[[PII_ADDRESS_002]]"}}));
}

// Numbers follow the starts and not the list: "Initech GmbH" at 0 comes before "Globex" at 40, and
// the mobile number at 10 before the fax number at 60.
TEST(BuildPseudonymMap, LabelsSharingASlugShareOneCounterInTextOrder) {
  auto m =
      BuildPseudonymMap({E("Globex", 40, "organization"), E("Initech GmbH", 0, "company name"),
                         E("Eva", 20, "person"), E("+41 44 123 45 67", 60, "fax number"),
                         E("079 123 45 67", 10, "mobile phone number"), E("Umbrella", 80, "Organization")});
  EXPECT_EQ(m.Markers, (Markers{{"initech gmbh", "[[PII_ORGANIZATION_001]]"},
                                {"globex", "[[PII_ORGANIZATION_002]]"},
                                {"umbrella", "[[PII_ORGANIZATION_003]]"},
                                {"eva", "[[PII_PERSON_001]]"},
                                {"079 123 45 67", "[[PII_PHONE_001]]"},
                                {"+41 44 123 45 67", "[[PII_PHONE_002]]"}}));
}

// The group counts from 500, where its head "John Smith" stands, and not from the "Smith" at 0.
// "Eva Meier" at 100 therefore gets 001.
TEST(BuildPseudonymMap, GroupPlacedByItsHeadsEarliestStart) {
  // The surname heads the letter; the full name stands only at its foot.
  auto m = BuildPseudonymMap({E("Smith", 0), E("Eva Meier", 100), E("John Smith", 500)});
  EXPECT_EQ(m.Markers, (Markers{{"eva meier", "[[PII_PERSON_001]]"},
                                {"john smith", "[[PII_PERSON_002_A]]"},
                                {"smith", "[[PII_PERSON_002_B]]"}}));
}

// Two labels and two spellings fold into one key. The surface is taken from the first in the list,
// "ACME AG", even though the other starts earlier. An entity of white space alone has an empty key
// and leaves no entry.
TEST(BuildPseudonymMap, OneKeyPerTextKeyWithFirstSurfaceAndEarliestStart) {
  auto m = BuildPseudonymMap({E("ACME AG", 50, "company name"), E(" Acme AG\n", 5, "organization"),
                              E("Beta AG", 20, "organization"), E("  \t", 0)});
  EXPECT_EQ(m.Surfaces, (Markers{{"acme ag", "ACME AG"}, {"beta ag", "Beta AG"}}));
  // "acme ag" is placed by its earliest start (5), before "beta ag".
  EXPECT_EQ(m.Markers,
            (Markers{{"acme ag", "[[PII_ORGANIZATION_001]]"}, {"beta ag", "[[PII_ORGANIZATION_002]]"}}));
}

TEST(BuildPseudonymMap, ThousandthGroupHasFourDigits) {
  std::vector<Entity> es;
  for (int i = 0; i < 1000; ++i) es.push_back(E("n" + std::to_string(i), i * 10, "username"));
  auto m = BuildPseudonymMap(es);
  EXPECT_EQ(m.Markers.at("n0"), "[[PII_USERNAME_001]]");
  EXPECT_EQ(m.Markers.at("n999"), "[[PII_USERNAME_1000]]");
}

// With equal starts the order of the list decides, which keeps the numbering repeatable.
TEST(BuildPseudonymMap, EqualStartsKeepFirstAppearanceOrder) {
  auto m = BuildPseudonymMap({E("Bern", 0, "address"), E("Genf", 0, "address")});
  EXPECT_EQ(m.Markers, (Markers{{"bern", "[[PII_ADDRESS_001]]"}, {"genf", "[[PII_ADDRESS_002]]"}}));
}

}  // namespace
}  // namespace ordavix::pii
