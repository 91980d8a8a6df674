/*
 * Runs the place, country, city, compound place and plate detectors on short texts and compares
 * what they add, given the entities found so far. A table drives most of it: each row's earlier
 * entities are located in its text, passed to the detector, and the additions are sorted, checked
 * for offsets and reduced to their texts. The remaining tests pin labels and scores, how findings
 * affect later ones, and the helpers for preceding words, labels and place names, including their
 * effect in the false-positive filter.
 */
#include "internal/pii/rules/places.h"

#include <gtest/gtest.h>

#include "internal/pii/rules/filter.h"
#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;
using testing::expectOffsetsRoundTrip;

using Detector = std::vector<Entity> (*)(std::string_view, const std::vector<Entity>&);

// An earlier entity written as a label and the piece of the row's text it covers; run turns it
// into offsets with entityAt, so the piece has to occur in that text.
struct Given {
  const char* label;
  const char* piece;
};

struct Case {
  const char* name;
  Detector detect;
  const char* text;
  std::vector<Given> given;       // entities found so far
  std::vector<std::string> want;  // the additions' texts, sorted by start
};

// Sorting by start lets the rows list their wanted texts in reading order, whatever order a
// detector returns them in. The offsets are checked before the positions are thrown away, because
// the comparison itself sees only texts.
std::vector<std::string> run(const Case& c) {
  std::vector<Entity> given;
  for (const Given& g : c.given) given.push_back(entityAt(c.text, g.label, g.piece));
  std::vector<Entity> found = sortEntitiesByStart(c.detect(c.text, given));
  expectOffsetsRoundTrip(c.text, found);
  return testing::texts(found);
}

// Many rows come in pairs that differ in one condition, so a changed rule shows up as one failing
// name. The country rows show that the size of the covering entity matters: "Svizzera" is added
// inside a 33-byte address but not over a location of the same span. The label matters too:
// "Jordan" is refused inside the 14-byte person "Michael Jordan", while "Singapore" is added
// inside the 12-byte organisation "of Singapore".
const Case kCases[] = {
    {"swiss places after a preposition",
     DetectSwissPlaces,
     "Er wohnt in Lugano, zog nach Bern und lebt à Genève.",
     {},
     {"Lugano", "Bern", "Genève"}},
    {"swiss place past a comma", DetectSwissPlaces, "Domicilio: Chur", {}, {"Chur"}},
    {"swiss place without a preposition", DetectSwissPlaces, "Bern ist schön. Er liebt Bern.", {}, {}},
    {"swiss place in lower case", DetectSwissPlaces, "Er wohnt in lugano.", {}, {}},
    {"swiss place after 'kt.'", DetectSwissPlaces, "Firma im Kt. Bern", {}, {}},
    {"swiss place covered by any entity", DetectSwissPlaces, "Er wohnt in Lugano.", {{"date", "Lugano"}}, {}},
    {"the shorter place first", DetectSwissPlaces, "Sitz in Basel-Stadt", {}, {"Basel"}},
    {"country in title case",
     DetectCountries,
     "Er reiste nach Peru und Deutschland.",
     {},
     {"Peru", "Deutschland"}},
    {"country in lower case", DetectCountries, "die schweiz", {}, {}},
    {"country inside a word", DetectCountries, "Perugia ist alt.", {}, {}},
    {"country inside a longer address",
     DetectCountries,
     "Via Roma 1, 6900 Lugano, Svizzera",
     {{"address", "Via Roma 1, 6900 Lugano, Svizzera"}},
     {"Svizzera"}},
    {"country as a whole location", DetectCountries, "Land: Svizzera", {{"location", "Svizzera"}}, {}},
    {"country inside a two-word person",
     DetectCountries,
     "Zeuge Michael Jordan sagt.",
     {{"person", "Michael Jordan"}},
     {}},
    {"country covering most of an organisation",
     DetectCountries,
     "Bank of Singapore",
     {{"organization", "of Singapore"}},
     {"Singapore"}},
    {"city after a preposition",
     DetectGlobalCities,
     "He moved to London and then in Paris.",
     {},
     {"London", "Paris"}},
    {"city without a preposition", DetectGlobalCities, "London is big. Paris too.", {}, {}},
    {"city already found as a country",
     DetectGlobalCities,
     "He moved to Singapore.",
     {{"location", "Singapore"}},
     {}},
    {"compound place",
     DetectCompoundPlaces,
     "Im Kanton Zürich und am Flughafen Zürich; Canton de Vaud.",
     {},
     {"Kanton Zürich", "Flughafen Zürich", "Canton de Vaud"}},
    {"compound place without a swiss place", DetectCompoundPlaces, "Im Kanton Hintertupfingen.", {}, {}},
    {"compound place over a place", DetectCompoundPlaces, "Im Kanton Zürich.", {{"address", "Zürich"}}, {}},
    {"compound place over a person",
     DetectCompoundPlaces,
     "Im Kanton Zürich.",
     {{"person", "Zürich"}},
     {"Kanton Zürich"}},
    {"plates",
     DetectSwissPlates,
     "ZH 123 456, BE 12 345, TI-123456 und GE 12 34.",
     {},
     {"ZH 123 456", "BE 12 345", "TI-123456", "GE 12 34"}},
    {"a code before a plain four-digit number", DetectSwissPlates, "ZH 1234 und ZH 2024", {}, {}},
    {"not a canton code", DetectSwissPlates, "XY 123 456", {}, {}},
    {"plate over a person", DetectSwissPlates, "Halter ZH 123 456.", {{"person", "ZH 123"}}, {}},
    {"plate around a number",
     DetectSwissPlates,
     "Halter ZH 123 456.",
     {{"number", "123 456"}},
     {"ZH 123 456"}},
    {"plate around a date", DetectSwissPlates, "Halter ZH 123 456.", {{"Date", "456"}}, {"ZH 123 456"}},
};

TEST(PlaceDetectors, Cases) {
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
  for (const Case& c : kCases) EXPECT_EQ(run(c), c.want) << c.name;
}

TEST(PlaceDetectors, LabelsAndScores) {
  struct Want {
    Detector detect;
    const char* text;
    const char* label;
    double score;
  } wants[] = {
      {DetectSwissPlaces, "in Bern", "address", 0.85},
      {DetectCountries, "Peru", "location", 0.9},
      {DetectGlobalCities, "in London", "location", 0.9},
      {DetectCompoundPlaces, "Kanton Bern", "location", 0.88},
      {DetectSwissPlates, "ZH 123 456", "license plate number", 0.92},
  };
  for (const Want& w : wants) {
    std::vector<Entity> found = w.detect(w.text, {});
    // This has to stop the test on a mismatch, since the lines below index found[0].
    ASSERT_EQ(found.size(), 1u) << w.text;
    EXPECT_EQ(found[0].Label, w.label);
    // Exact comparison of doubles works because the score is expected to be the same literal, not
    // a computed value.
    EXPECT_EQ(found[0].Score, w.score);
    EXPECT_TRUE(found[0].Original.empty() && found[0].Source.empty());
    EXPECT_TRUE(w.detect("", {}).empty());
  }
}

TEST(PlaceDetectors, EachFindingBlocksTheNextOfItsDetector) {
  // The same place twice in a row: the second occurrence is its own span, so both stay.
  EXPECT_EQ(testing::texts(DetectSwissPlaces("nach Bern, in Bern", {})),
            (std::vector<std::string>{"Bern", "Bern"}));
  // A country found blocks the same span for the cities, but a shorter name
  // may stand inside a clearly longer place.
  std::vector<Entity> countries = DetectCountries("Moved to Singapore.", {});
  EXPECT_EQ(testing::texts(countries), std::vector<std::string>{"Singapore"});
  EXPECT_TRUE(DetectGlobalCities("Moved to Singapore.", countries).empty());
  // The result is not sorted here, so this also pins the detector's own order: the 16-byte name
  // comes before the 6-byte "Guinea" that lies inside it.
  EXPECT_EQ(testing::texts(DetectCountries("Papua New Guinea", {})),
            (std::vector<std::string>{"Papua New Guinea", "Guinea"}));
}

// The second argument is the byte offset where the place starts, and the word comes back in lower
// case. In the last case "à" takes two bytes and the blank one, so "Genève" starts at 3. A full
// stop directly before the blanks gives an empty result, which fits the "Kt. Bern" row in the
// table above.
TEST(PrecedingWord, SkipsBlanksAndSeparatorsButNotFullStops) {
  EXPECT_EQ(precedingWord("wohnt in Bern", 9), "in");
  EXPECT_EQ(precedingWord("Domicilio: \n Bern", 13), "domicilio");
  EXPECT_EQ(precedingWord("Kt. Bern", 4), "");
  EXPECT_EQ(precedingWord("Bern", 0), "");
  EXPECT_EQ(precedingWord("NACH Zürich", 5), "nach");
  EXPECT_EQ(precedingWord("à Genève", 3), "à");
}

TEST(IsLocationishLabel, FiveLabelsInAnyCase) {
  for (const char* l : {"location", "Address", "CITY", "country", "state"})
    EXPECT_TRUE(isLocationishLabel(l)) << l;
  // The whole label has to match: a plural or a longer label that merely contains "address" is
  // refused.
  for (const char* l : {"locations", "person", "street address", ""})
    EXPECT_FALSE(isLocationishLabel(l)) << l;
}

// Three things must hold together: the label is address, the text is a Swiss place, and a
// preposition stands before it. Each refusal below breaks one of them, and the last uses offsets
// that do not fit the text.
TEST(IsSwissPlaceAfterPreposition, RecognisesThePlaceRuleFindings) {
  const std::string text = "Er zog nach Chur. Via 1 und Bern.";
  EXPECT_TRUE(isSwissPlaceAfterPreposition(text, entityAt(text, "address", "Chur")));
  EXPECT_FALSE(isSwissPlaceAfterPreposition(text, entityAt(text, "location", "Chur")));
  EXPECT_FALSE(isSwissPlaceAfterPreposition(text, entityAt(text, "address", "Bern")));   // after "und"
  EXPECT_FALSE(isSwissPlaceAfterPreposition(text, entityAt(text, "address", "Via 1")));  // no place
  Entity outside = entityAt(text, "address", "Chur");
  // The end lies three bytes past the text, so the function must answer false instead of reading
  // the span.
  outside.End = static_cast<int64_t>(text.size()) + 3;
  EXPECT_FALSE(isSwissPlaceAfterPreposition(text, outside));
}

// All three entities carry the address label and go through the same filter. "Chur" and "Thun"
// survive with four letters, while the longer "Via 1" is dropped, so length alone does not decide.
TEST(IsSwissPlaceAfterPreposition, TheFilterKeepsShortPlacesThatThePlaceRuleFinds) {
  const std::string text = "Er zog nach Chur. Wohnhaft Via 1 in Thun.";
  std::vector<Entity> found = DetectSwissPlaces(text, {});
  // Appended after "Thun" although it stands before it in the text, so the input to the filter is
  // not in text order.
  found.push_back(entityAt(text, "address", "Via 1"));
  EXPECT_EQ(testing::texts(sortEntitiesByStart(FilterFalsePositivesWithLang(found, text, "de"))),
            (std::vector<std::string>{"Chur", "Thun"}));
}

TEST(NamesSwissPlace, WholeWordsOnly) {
  EXPECT_TRUE(namesSwissPlace("Kanton Zürich"));
  EXPECT_TRUE(namesSwissPlace("Canton de Vaud"));
  // "Bernhard" begins with "Bern", but the place has to end at a word boundary.
  EXPECT_FALSE(namesSwissPlace("Bernhard Muster"));
  EXPECT_FALSE(namesSwissPlace(""));
}

}  // namespace
}  // namespace ordavix::pii
