/*
 * Checks the rules that find religions, sexual orientations and quoted names in a text. The
 * detectors receive the text together with the entities found before them, and those decide
 * whether a new hit is blocked. Most tests take cases from a table, locate the earlier entities by
 * their words, run a detector and compare the texts it returns, then check label, score and
 * offsets. The last test covers the check of whether a piece of text looks like a name at all.
 */
#include "internal/pii/rules/protected_categories.h"

#include <gtest/gtest.h>

#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;
using testing::expectOffsetsRoundTrip;
using testing::texts;

struct Given {
  const char* label;
  const char* piece;
};

// Spans are looked up from the words, so a case can be reworded without counting offsets. Each
// piece has to occur in its text.
std::vector<Entity> given(std::string_view text, const std::vector<Given>& pieces) {
  std::vector<Entity> out;
  for (const Given& g : pieces) out.push_back(entityAt(text, g.label, g.piece));
  return out;
}

// The wanted lists are in text order, since the results are sorted by start before they are
// compared.
struct TermCase {
  const char* name;
  const char* text;
  std::vector<Given> given;
  std::vector<std::string> religions;
  std::vector<std::string> orientations;
};

// A person or an address around a term blocks it, but a date does not: "lesbian" is still reported
// inside "lesbian 3". Hits keep the spelling of the text, and a term must stand as a whole word.
// Overlapping terms are both returned, as with "LGBTQ+" and "LGBTQ", so the detectors do not
// settle overlaps among their own hits.
const TermCase kTermCases[] = {
    {"any letter case", "Er ist CATHOLIC, sie christlich und Gay.", {}, {"CATHOLIC", "christlich"}, {"Gay"}},
    {"inside a longer word", "Die Catholicity und gayness.", {}, {}, {}},
    {"multi-word term", "Sie ist Jehovas Zeuge.", {}, {"Jehovas Zeuge"}, {}},
    {"inside a person", "Zeuge: Jehovas Zeuge Meier.", {{"person", "Jehovas Zeuge Meier"}}, {}, {}},
    {"inside an address", "Wohnt in Via Catholic 3.", {{"address", "Via Catholic 3"}}, {}, {}},
    {"inside a date", "Am lesbian 3.", {{"date", "lesbian 3"}}, {}, {"lesbian"}},
    {"a term inside a longer term", "Verein LGBTQ+ Bern", {}, {}, {"LGBTQ+", "LGBTQ"}},
};

TEST(ProtectedCategoryTerms, Cases) {
  for (const TermCase& c : kTermCases) {
    const std::vector<Entity> entities = given(c.text, c.given);
    // Both detectors get the same earlier entities, and neither sees what the other found.
    std::vector<Entity> religions = DetectReligions(c.text, entities);
    std::vector<Entity> orientations = DetectSexualOrientation(c.text, entities);
    expectOffsetsRoundTrip(c.text, religions);
    expectOffsetsRoundTrip(c.text, orientations);
    EXPECT_EQ(texts(sortEntitiesByStart(religions)), c.religions) << c.name;
    EXPECT_EQ(texts(sortEntitiesByStart(orientations)), c.orientations) << c.name;
    for (const Entity& e : religions) EXPECT_EQ(e.Label, "religion");
    for (const Entity& e : orientations) EXPECT_EQ(e.Label, "sexual orientation");
    for (const auto* list : {&religions, &orientations}) {
      for (const Entity& e : *list) EXPECT_EQ(e.Score, 0.85);
    }
  }
}

TEST(ProtectedCategoryTerms, ASpanIsProducedOnce) {
  // Two terms of one list that lower-case alike give one entity per span.
  const GazetteerSearch terms({"gay", "gay", "gays"});
  // "Gays" comes from the longer term alone, because "gay" ends there in the middle of a word. The
  // label is whatever the caller passes in.
  std::vector<Entity> found = detectProtectedCategoryTerms("gay und Gays", {}, terms, "sexual orientation");
  EXPECT_EQ(texts(found), (std::vector<std::string>{"gay", "Gays"}));
  EXPECT_TRUE(detectProtectedCategoryTerms("", {}, terms, "religion").empty());
  EXPECT_TRUE(detectProtectedCategoryTerms("gay", {}, GazetteerSearch({}), "religion").empty());
}

struct QuotedCase {
  const char* text;
  std::vector<std::string> want;
};

TEST(DetectQuotedNames, ShortCapitalisedQuotedTexts) {
  // The quotation marks are not part of the result. Small connecting words such as "de" and "&"
  // are allowed between capitalised ones, and a number may follow the first word. Two letters are
  // too short, a line break ends the search for the closing mark, and status words such as "Okay"
  // and "NONE" are refused. Inside guillemets the inner spaces are dropped, so "« Gamma »" gives
  // "Gamma".
  const QuotedCase cases[] = {
      {"Die Firma \"Alpha Beta\" zahlt.", {"Alpha Beta"}},
      {"Projekt \u201cDelta Holding\u201d startet.", {"Delta Holding"}},
      {"Projekt \u00ab Gamma \u00bb startet.", {"Gamma"}},
      {"Projekt \u2039Omega\u203a startet.", {"Omega"}},
      {"Die \"Banque de France\" und \"Meier & Söhne\".", {"Banque de France", "Meier & Söhne"}},
      {"Ein \"Apollo 11\" Flug.", {"Apollo 11"}},
      {"Er sagte \"Eins Zwei Drei Vier Fünf Sechs\".", {}},  // six words
      {"Film \"12 Monkeys\" lief.", {}},                     // starts with a digit
      {"Er sagte \"'Zitat'\".", {}},                         // starts with a quotation mark
      {"Er sagte \"ein Test\".", {}},
      {"Status \"Okay\" und \"NONE\" und \"pending\".", {}},
      {"Kurz \"AB\" hier.", {}},
      {"Zeile \"Alpha\nBeta\" getrennt.", {}},
  };
  for (const QuotedCase& c : cases) {
    std::vector<Entity> found = DetectQuotedNames(c.text, {});
    EXPECT_EQ(texts(sortEntitiesByStart(found)), c.want) << c.text;
    expectOffsetsRoundTrip(c.text, found);
    for (const Entity& e : found) {
      EXPECT_EQ(e.Label, "organization");
      EXPECT_EQ(e.Score, 0.7);
      EXPECT_EQ(e.Source, "quoted");
    }
  }
}

TEST(DetectQuotedNames, WhiteSpaceInsideStraightQuotesIsKept) {
  std::vector<Entity> found = DetectQuotedNames("Die \" Alpha Beta \" AG", {});
  EXPECT_EQ(texts(found), std::vector<std::string>{" Alpha Beta "});
}

// Here a date is enough to block, unlike in the term detectors, and touching one word of the
// quoted text discards all of it.
TEST(DetectQuotedNames, EntitiesFoundBeforeBlock) {
  const std::string text = "Die Firma \"Alpha Beta\" zahlt.";
  EXPECT_TRUE(DetectQuotedNames(text, {entityAt(text, "date", "Beta")}).empty());
  Entity empty = entityAt(text, "date", "Beta");
  empty.End = empty.Start;  // an empty span blocks nothing
  EXPECT_EQ(DetectQuotedNames(text, {empty}).size(), 1u);
}

// Outer blanks are ignored, which lets quoted text with inner spaces pass. At least one word must
// be capitalised, and brackets around a word do no harm. The length limit is inclusive: 80 letters
// pass and 81 fail.
TEST(LooksLikeIdentifier, Rules) {
  EXPECT_TRUE(looksLikeIdentifier("  Alpha  "));
  EXPECT_TRUE(looksLikeIdentifier("Banca (Popolare)"));
  EXPECT_TRUE(looksLikeIdentifier("Zürich 2030"));
  EXPECT_FALSE(looksLikeIdentifier("und der"));                 // only connectors: nothing capitalised
  EXPECT_FALSE(looksLikeIdentifier("Alpha #1"));                // a symbol starts a word
  EXPECT_FALSE(looksLikeIdentifier("Alpha \u201cBeta\u201d"));  // curly quotes are not trimmed from words
  EXPECT_TRUE(looksLikeIdentifier("Alpha (Beta) \u2013"));  // a word of trimmed characters only is ignored
  EXPECT_FALSE(looksLikeIdentifier(std::string(81, 'A')));
  EXPECT_TRUE(looksLikeIdentifier(std::string(80, 'A')));
}

}  // namespace
}  // namespace ordavix::pii
