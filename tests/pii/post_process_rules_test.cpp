// The rule steps inside the whole post-processing: what the later steps
// (the final filter above all) do to the findings of the earlier ones.
#include <gtest/gtest.h>

#include "internal/pii/post_process.h"
#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::expectOffsetsRoundTrip;

// The model side is a single empty window at offset 0, so the findings can only come from the rule
// steps working on the text itself. The offset list needs one entry per window. `round` is passed
// on inverted, because the run carries a flag that skips the number step.
std::vector<Entity> rulesOnly(std::string_view text, std::string lang, bool round = false) {
  PostProcessRun run;
  run.Lang = std::move(lang);
  run.SkipNumbers = !round;
  std::vector<Entity> out = postProcessEntities(text, {{}}, {0}, false, run);
  expectOffsetsRoundTrip(text, out);
  return out;
}

bool has(const std::vector<Entity>& list, std::string_view label, std::string_view text) {
  for (const Entity& e : list) {
    if (e.Label == label && e.Text == text) return true;
  }
  return false;
}

TEST(PostProcessRules, GermanSalutationsYieldThePerson) {
  const std::string text =
      "Bern, 3. März 2025\n\nSehr geehrter Herr Müller\n\nwir danken Ihnen.\n\n"
      "Sehr geehrte Frau Meier, Ihr Schreiben ist eingegangen.";
  std::vector<Entity> out = rulesOnly(text, "de");
  EXPECT_TRUE(has(out, "person", "Herr Müller"));
  EXPECT_TRUE(has(out, "person", "Frau Meier"));
  // The salutation itself is never part of a person.
  for (const Entity& e : out) EXPECT_EQ(e.Text.find("geehrt"), std::string::npos) << e.Text;
}

// The text of an entity is compared whole, so "Dott.ssa Maria Rossi" cannot satisfy the check for
// "Rossi". The second name needs an entity of its own and must not be joined to the first across
// the full stop.
TEST(PostProcessRules, ARepeatedSurnameAfterASentenceEndStaysItsOwnPerson) {
  const std::string text = "Dott.ssa Maria Rossi. Rossi sagte aus.";
  std::vector<Entity> out = rulesOnly(text, "it");
  EXPECT_TRUE(has(out, "person", "Dott.ssa Maria Rossi"));
  EXPECT_TRUE(has(out, "person", "Rossi"));
  // No two findings overlap, so redaction keeps both.
  EXPECT_EQ(PickNonOverlapping(out).size(), out.size());
}

// The run is German, yet "à Genève" has to be found as well: a French preposition counts whatever
// the language of the run.
TEST(PostProcessRules, SwissPlacesAfterAPrepositionSurviveTheFilter) {
  const std::string text = "Der Kläger zog nach Bern und wohnt heute in Chur, später à Genève.";
  std::vector<Entity> out = rulesOnly(text, "de");
  for (const char* place : {"Bern", "Chur", "Genève"}) EXPECT_TRUE(has(out, "address", place)) << place;
}

TEST(PostProcessRules, NumbersAreRoundedOnlyWhenAsked) {
  const std::string text = "Die Parteien vereinbarten 48'750 Franken und 12500 Aktien.";
  for (bool round : {false, true}) {
    std::vector<Entity> out = rulesOnly(text, "de", round);
    std::size_t amounts = 0;
    for (const Entity& e : out) {
      // A filled `Original` tells a rounded number from one that was merely found. One such amount
      // is enough when rounding is on, and not a single one may appear when it is off.
      if (e.Label == "amount" && !e.Original.empty()) ++amounts;
    }
    EXPECT_EQ(amounts > 0, round);
  }
}

// "Müller" stands three times. The first lies inside the finding "Herr Müller", whose text
// differs, so only the two bare occurrences count.
TEST(PostProcessRules, FoundNamesAreExpandedToTheirOtherOccurrences) {
  const std::string text =
      "Sehr geehrter Herr Müller\n\nwir haben mit Müller gesprochen. Müller bestätigt dies.";
  std::vector<Entity> out = rulesOnly(text, "de");
  std::size_t mullers = 0;
  for (const Entity& e : out) {
    if (e.Label == "person" && e.Text == "Müller") ++mullers;
  }
  EXPECT_EQ(mullers, 2u);
}

TEST(PostProcessRules, EveryStepKeepsTheListSortedAndWithinTheText) {
  const std::string text =
      "Avv. Luca Bianchi, domiciliato a Lugano, Svizzera, e la \"Alpha Beta\" della Banca Popolare di "
      "Sondrio. "
      "Targa TI 123 456. Religione: cattolica. Importo 1'234'567 e 99.";
  // An unknown or empty language must still yield the titled person and the plate. Rounding is
  // switched on so that the number step also takes part in the order check.
  for (const char* lang : {"it", "unknown", ""}) {
    std::vector<Entity> out = rulesOnly(text, lang, true);
    // Only starts are compared, so two findings with the same start pass in either order.
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](const Entity& a, const Entity& b) {
      return a.Start < b.Start;
    })) << lang;
    EXPECT_TRUE(has(out, "person", "Avv. Luca Bianchi")) << lang;
    EXPECT_TRUE(has(out, "license plate number", "TI 123 456")) << lang;
  }
}

}  // namespace
}  // namespace ordavix::pii
