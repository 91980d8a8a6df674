/*
 * Tests the two detectors that add entities by rule: organisations found by keywords and persons
 * found after titles or salutations. Both take the text and the entities already known and return
 * a MergeResult, in which Merged is the full list and Added holds the new entities. The helpers
 * for boundary words, keywords, noise words and overlaps are also tested directly, so a failing
 * detector case can be traced to the part that caused it. The two detectors treat known entities
 * differently: keyword findings give way to them, while titled persons can replace some of them.
 */
#include <gtest/gtest.h>

#include "internal/pii/rules/keyword_entities.h"
#include "internal/pii/rules/titled_persons.h"
#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;
using testing::expectOffsetsRoundTrip;
using testing::texts;

// Builds an entity from offsets alone, for tests where only the span matters. The filler text has
// the length of the span. end must not be smaller than start, because a negative difference would
// turn into a huge length in the cast.
Entity span(const char* label, int64_t start, int64_t end) {
  Entity e;
  e.Label = label;
  e.Start = start;
  e.End = end;
  e.Text = std::string(static_cast<std::size_t>(end - start), 'x');
  return e;
}

struct KeywordCase {
  const char* text;
  std::vector<std::string> want;  // the organisations found, in merged order
};

TEST(DetectKeywordEntities, PhrasesAndLongWordsWithAKeyword) {
  const KeywordCase cases[] = {
      {"Zürcher Kantonalbank, Bahnhofstrasse 9", {"Zürcher Kantonalbank"}},
      {"Es zahlt die Kantonalbank heute.", {"Kantonalbank"}},  // the phrase is lower-case
      {"Helvetia Bank with Anna Muster.", {"Helvetia Bank"}},
      {"With Bank Holding zahlt.", {}},                          // a boundary word first
      {"Er ging zur Die Bank.", {}},                             // an article and a keyword
      {"Konto bei der Raiffeisenbank.", {"Raiffeisenbank"}},     // a word ending in a keyword
      {"Stiftung Kinderhilfe\nBern", {"Stiftung Kinderhilfe"}},  // a line break ends the phrase
      {"Banca Popolare\u2013Sondrio, Milano", {"Banca Popolare\u2013Sondrio"}},  // dashes join words
      {"keine grossbank hier.", {}},
      {"für iPhone Stiftung.", {"Phone Stiftung"}},                  // no word boundary needed in front
      {"Banca popolare di Sondrio", {"Banca popolare di Sondrio"}},  // later words need no capital
      {"Anwaltskanzlei.", {}},                                       // a generic noun ending in a keyword
      {"Attualmente.", {}},                                          // a stop word ending in a keyword
  };
  for (const KeywordCase& c : cases) {
    MergeResult r = DetectKeywordEntities(c.text, {});
    EXPECT_EQ(texts(r.Merged), c.want) << c.text;
    // Nothing was passed in, so everything in the merged list must also be reported as added.
    EXPECT_EQ(r.Merged, r.Added) << c.text;
    expectOffsetsRoundTrip(c.text, r.Merged);
    for (const Entity& e : r.Merged) {
      EXPECT_EQ(e.Label, "organization");
      EXPECT_EQ(e.Score, 0.5);
    }
  }
}

TEST(DetectKeywordEntities, GivenEntitiesStayAndBlock) {
  const std::string text = "Die Zürcher Kantonalbank und Anna.";
  // The known entity covers only the second half of "Zürcher Kantonalbank" and has another label.
  // Even this partial overlap must block the organisation, which the first case of the test above
  // finds when nothing is in its way.
  Entity person = entityAt(text, "person", "Kantonalbank");
  MergeResult r = DetectKeywordEntities(text, {person});
  EXPECT_EQ(r.Merged, std::vector<Entity>{person});
  EXPECT_TRUE(r.Added.empty());
}

TEST(FirstBoundaryWordOffset, CutsBeforeTheBlanksInFrontOfTheBoundaryWord) {
  // The result is 13, the end of "Bank", and not 16, where "with" begins. Cutting the phrase there
  // leaves no trailing blanks to trim.
  EXPECT_EQ(firstBoundaryWordOffset("Helvetia Bank  \twith Anna"), 13);
  // 0 and -1 mean different things: at 0 the boundary word comes first and nothing is left in
  // front of it, at -1 there is none and the phrase stays whole. A caller must not treat both as
  // false.
  EXPECT_EQ(firstBoundaryWordOffset("With Bank"), 0);
  EXPECT_EQ(firstBoundaryWordOffset("Helvetia Bank"), -1);
  EXPECT_EQ(firstBoundaryWordOffset(""), -1);
}

TEST(PhraseHasKeyword, KeywordsAndProperEndings) {
  EXPECT_TRUE(phraseHasKeyword("Zürcher Kantonalbank"));
  EXPECT_TRUE(phraseHasKeyword("Raiffeisenbank Bern"));
  // Upper case must match too, as the keyword is compared without regard to case.
  EXPECT_TRUE(phraseHasKeyword("Die BANK"));
  EXPECT_FALSE(phraseHasKeyword("Hans Muster"));
  EXPECT_FALSE(detail::endsWithOrgKeyword("bank"));  // an ending must be shorter than the word
  EXPECT_TRUE(detail::endsWithOrgKeyword("kantonalbank"));
}

TEST(AllNonKeywordWordsAreNoise, CountsWordsThatCarryWeight) {
  EXPECT_FALSE(allNonKeywordWordsAreNoise("Zürcher Kantonalbank"));
  EXPECT_TRUE(allNonKeywordWordsAreNoise("Die Bank"));
  // A phrase made of the keyword alone has no other word that could carry weight, so the answer is
  // true, just as for "Die Bank". A second noun, as in the next line, makes it false.
  EXPECT_TRUE(allNonKeywordWordsAreNoise("Bank"));
  EXPECT_FALSE(allNonKeywordWordsAreNoise("Bank Stiftung"));
}

TEST(AddNonOverlapping, AddsWhatOverlapsNothingAndNeverRemoves) {
  // Spans are half-open, which the cases below depend on: 0 to 10 and 20 to 25 only touch this
  // entity and are added, while 5 to 11 shares byte 10 and 19 to 30 shares byte 19, so both are
  // refused.
  const std::vector<Entity> entities = {span("person", 10, 20)};
  struct Case {
    const char* name;
    std::vector<Entity> candidates;
    // The expected spans also fix who wins among candidates. The longer one does, even when listed
    // second: 30 to 40 beats 32 to 34. With equal lengths the first does: 30 to 36 beats 34 to 40.
    std::vector<std::pair<int64_t, int64_t>> added;
  } cases[] = {
      {"no candidates", {}, {}},
      {"touching at the end",
       {span("organization", 0, 10), span("organization", 20, 25)},
       {{0, 10}, {20, 25}}},
      {"overlapping an entity", {span("organization", 5, 11), span("organization", 19, 30)}, {}},
      {"same span twice", {span("organization", 30, 35), span("organization", 30, 35)}, {{30, 35}}},
      {"inside a longer candidate", {span("organization", 32, 34), span("organization", 30, 40)}, {{30, 40}}},
      {"partly overlapping candidates",
       {span("organization", 30, 36), span("organization", 34, 40)},
       {{30, 36}}},
  };
  for (const Case& c : cases) {
    MergeResult r = addNonOverlapping(entities, c.candidates);
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const Entity& e : r.Added) got.emplace_back(e.Start, e.End);
    EXPECT_EQ(got, c.added) << c.name;
    // The sizes must add up, so no known entity may be lost. This must be an ASSERT since the next
    // line reads the first element.
    ASSERT_EQ(r.Merged.size(), entities.size() + r.Added.size()) << c.name;
    // Known entities come first in the result, even when an added one starts earlier in the text,
    // as 0 to 10 does here. The merged list is therefore not sorted by offset.
    EXPECT_EQ(r.Merged.front(), entities.front()) << c.name;
  }
}

// One text under one language code. The same sentence can appear several times with different
// codes, as the "M. Dupont" rows do.
struct TitledCase {
  const char* text;
  const char* lang;
  std::vector<std::string> want;
};

TEST(DetectTitledPersonsWithLang, NamesAfterTitlesAndSalutations) {
  // The title is left out of the finding, so "Dott.ssa Maria Rossi" gives "Maria Rossi". "M."
  // counts as a title under "fr", "unknown" and the empty code but not under "en", "de" or "it",
  // while "Mme" works under "de" as well.
  const TitledCase cases[] = {
      {"Es erschien Dott.ssa Maria Rossi.", "it", {"Maria Rossi"}},
      {"Dear Mr Smith, thank you.", "en", {"Smith"}},
      {"Avv. Luca Bianchi e Prof. Anna Verdi", "it", {"Luca Bianchi", "Anna Verdi"}},
      {"Vu M. Dupont hier.", "fr", {"Dupont"}},
      {"Vu M. Dupont hier.", "unknown", {"Dupont"}},
      {"Vu M. Dupont hier.", "", {"Dupont"}},
      {"Met M. Dupont today.", "en", {}},
      {"Mit M. Dupont heute.", "de", {}},
      {"Con M. Dupont oggi.", "it", {}},
      {"Avec MM. Dupont et Durand.", "en", {"Dupont"}},  // only "M." depends on the language
      {"Avec Mme Durand.", "de", {"Durand"}},
      {"Herr Dr", "de", {"Herr Dr"}},  // every word a title: the whole match
      {"Sehr geehrte Damen und Herren", "de", {"geehrte Damen"}},
  };
  for (const TitledCase& c : cases) {
    MergeResult r = DetectTitledPersonsWithLang(c.text, {}, c.lang);
    // The list is compared as a whole, so a row with an empty list also proves that no person was
    // found.
    EXPECT_EQ(texts(r.Merged), c.want) << c.text << " [" << c.lang << "]";
    expectOffsetsRoundTrip(c.text, r.Merged);
    for (const Entity& e : r.Merged) {
      EXPECT_EQ(e.Label, "person");
      EXPECT_EQ(e.Score, 0.8);
    }
  }
}

// The commonest German salutations name the person alone, so that the
// final filter, which drops lower-case phrases, keeps them.
TEST(DetectTitledPersonsWithLang, GermanSalutationsYieldTheName) {
  // "geehrter" and "Herr" are both skipped to reach the name. When only titles follow, as with
  // "Herr Dr", the whole match is returned from "geehrter" on, without "Sehr".
  const TitledCase cases[] = {
      {"Sehr geehrter Herr Müller,", "de", {"Müller"}},
      {"Sehr geehrte Frau Meier", "de", {"Meier"}},
      {"Sehr geehrter Herr Dr", "de", {"geehrter Herr Dr"}},          // no name after the titles
      {"Sehr geehrter Herr Müller\n\nwir danken", "de", {"Müller"}},  // line breaks stay outside
  };
  for (const TitledCase& c : cases) {
    MergeResult r = DetectTitledPersonsWithLang(c.text, {}, c.lang);
    EXPECT_EQ(texts(r.Merged), c.want) << c.text;
  }
}

TEST(DetectTitledPersonsWithLang, ReplacesShorterFindingsButNotProtectedOnes) {
  const std::string text = "Es erschien Dott.ssa Maria Rossi heute.";
  // "Rossi" has 5 bytes and lies inside "Maria Rossi" with 11. As an organization it is removed in
  // favour of the longer person, so the merged list holds a single entity.
  Entity org = entityAt(text, "organization", "Rossi");
  MergeResult r = DetectTitledPersonsWithLang(text, {org}, "it");
  EXPECT_EQ(texts(r.Merged), (std::vector<std::string>{"Maria Rossi"}));
  // The same span labelled as a date is protected: it stays, and the person that overlaps it is
  // not added. Only the label differs between the two halves of the test.
  Entity date = entityAt(text, "date", "Rossi");
  r = DetectTitledPersonsWithLang(text, {date}, "it");
  EXPECT_EQ(r.Merged, std::vector<Entity>{date});
}

}  // namespace
}  // namespace ordavix::pii
