// Reference numbers, currency amounts, dates and the place before a dateline.
#include "internal/pii/rules/reference_dates.h"

#include <gtest/gtest.h>

#include "tests/pii/entity_checks.h"

namespace ordavix::pii {
namespace {

using testing::described;
using testing::entityAt;
using testing::expectOffsetsRoundTrip;
using testing::runCases;
using Strings = std::vector<std::string>;

TEST(DetectReferenceNumbers, CourtFileAndOrderNumbers) {
  runCases(DetectReferenceNumbers,
           {
               // The keyword pattern for "Nr." takes "Nr. 2024-0117"; the order
               // number alone lies inside it and gives way.
               {"Rechnung Nr. 2024-0117", {"registration number|Nr. 2024-0117"}},
               // Without "Nr." only the order pattern finds it: the number, not the keyword.
               {"Rechnung 2024-0117 vom März", {"registration number|2024-0117"}},
               {"Bestellnummer: 4500123456", {"registration number|4500123456"}},
               // Found by a file-number pattern and as the invoice number: one entity.
               {"Invoice #2024/0117", {"registration number|2024/0117"}},
               {"Urteil 4A_123/2024 vom", {"registration number|4A_123/2024"}},
               {"BGE 140 III 86", {"registration number|BGE 140 III 86"}},
               {"CAS 2019/A/6148", {"registration number|CAS 2019/A/6148"}},
               {"EP 1 234 567 B1", {"registration number|EP 1 234 567 B1"}},
               {"ref. no. 12/345-6", {"registration number|ref. no. 12/345-6"}},
               {"nothing to see 12 here", {}},
           });
}

TEST(DetectReferenceNumbers, GivesWayToProtectedEntitiesAndReplacesShorterOnes) {
  const std::string text = "Akte 2023/4567 Meier";
  struct {
    Entity existing;
    Strings want;
  } cases[] = {
      {entityAt(text, "person", "2023/4567 Meier"), {"person|2023/4567 Meier"}},
      {entityAt(text, "organization", "2023"), {"registration number|2023/4567"}},
      {entityAt(text, "location", "2023/4567"), {"registration number|2023/4567"}},
      {entityAt(text, "Person", "2023"), {"registration number|2023/4567"}},  // labels compare exactly
      {entityAt(text, "organization", "Akte 2023/4567"), {"organization|Akte 2023/4567"}},
  };
  for (const auto& c : cases) {
    MergeResult r = DetectReferenceNumbers(text, {c.existing});
    EXPECT_EQ(described(r.Merged), c.want) << c.existing.Label << " " << c.existing.Text;
  }
}

TEST(DetectCurrencyAmounts, CodesAndSymbolsOnEitherSide) {
  runCases(DetectCurrencyAmounts, {
                                      {"CHF 1'250.00", {"currency amount|CHF 1'250.00"}},
                                      {"1'250.00 CHF", {"currency amount|1'250.00 CHF"}},
                                      {"Fr. 12.50", {"currency amount|Fr. 12.50"}},
                                      {"€ 99", {"currency amount|€ 99"}},
                                      {"USD 5 and 7$", {"currency amount|USD 5", "currency amount|7$"}},
                                      // Two partly overlapping candidates: the one found first.
                                      {"CHF 100 €", {"currency amount|CHF 100"}},
                                      {"12 apples", {}},
                                  });
}

TEST(DetectDates, WordedNumericAndBirthYearDates) {
  runCases(DetectDates, {
                            {"am 12.03.2024", {"date|12.03.2024"}},
                            // French and Italian month patterns find the same span: one date.
                            {"5 novembre 2024", {"date|5 novembre 2024"}},
                            {"March 12, 2024", {"date|March 12, 2024"}},  // ", 2024" inside it gives way
                            {"1. März 2024", {"date|1. März 2024"}},
                            {"1er janvier 2024", {"date|1er janvier 2024"}},
                            {"Lugano, 3 marzo 2024", {"date|3 marzo 2024"}},
                            {"2024-03-12", {"date|2024-03-12"}},
                            {"geb. 1985", {"date|geb. 1985"}},
                            {"Date of birth: 1985", {"date|Date of birth: 1985"}},
                            // The pattern that begins with the comma takes it and the space.
                            {"Lugano, 2019", {"date|, 2019"}},
                            {"Lugano, 1899", {}},
                        });
}

TEST(DetectDates, IdenticalSpanOfAnEarlierDetector) {
  const std::string text = "Akte 12-03-2024";
  // An earlier protected finding blocks the date; an unprotected one of the same span gives way.
  MergeResult r = DetectDates(text, {entityAt(text, "registration number", "12-03-2024")});
  EXPECT_EQ(described(r.Merged), Strings{"registration number|12-03-2024"});
  EXPECT_TRUE(r.Added.empty());
  r = DetectDates(text, {entityAt(text, "currency amount", "12-03-2024")});
  EXPECT_EQ(described(r.Merged), Strings{"date|12-03-2024"});
}

TEST(DetectCityBeforeDate, TheCapitalisedWordBeforeTheDay) {
  struct {
    std::string text;
    std::vector<std::string> existing;  // location entities over these words
    Strings want;
  } cases[] = {
      {"Fatto a Lugano, 3 marzo 2024", {}, {"address|Lugano"}},
      {"Milano,12.03.2024", {}, {"address|Milano"}},
      {"Bern , 4 Mai", {}, {"address|Bern"}},
      {"Der, 3 Mai", {}, {}},               // a stop word
      {"Abteilung, 3. Mai", {}, {}},        // a generic noun
      {"Ab, 3 Mai", {}, {}},                // under three letters
      {"lugano, 3 marzo", {}, {}},          // not capitalised
      {"Lugano, 123", {}, {}},              // not a day number
      {"Lugano, 3 marzo", {"Lugano"}, {}},  // already found
      {"Zug, 1 und Lugano, 2 ", {"Zug"}, {"address|Lugano"}},
  };
  for (const auto& c : cases) {
    std::vector<Entity> existing;
    for (const auto& w : c.existing) existing.push_back(entityAt(c.text, "location", w));
    std::vector<Entity> added = DetectCityBeforeDate(c.text, existing);
    EXPECT_EQ(described(added), c.want) << c.text;
    expectOffsetsRoundTrip(c.text, added);
    for (const Entity& e : added) EXPECT_EQ(e.Score, 0.85);
  }
}

}  // namespace
}  // namespace ordavix::pii
