#include "internal/pii/rules/organisations.h"

#include <gtest/gtest.h>

#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;
using testing::texts;

using Detector = std::vector<Entity> (*)(std::string_view, const std::vector<Entity>&);

std::vector<std::string> run(Detector detect, std::string_view text, const std::vector<Entity>& before = {}) {
  std::vector<Entity> got = detect(text, before);
  testing::expectOffsetsRoundTrip(text, got);
  return texts(got);
}

using Texts = std::vector<std::string>;

TEST(DetectCompaniesBySuffix, Cases) {
  struct Case {
    const char* text;
    Texts want;
  };
  const Case cases[] = {
      {"Vertrag mit Hans Muster AG in Bern", {"Hans Muster AG"}},
      {"vertrag mit Muster AG in Bern", {}},                          // one capitalised word before a suffix
      {"Vertreten durch Meier & Partner, Zug", {"Meier & Partner"}},  // one word before an ampersand form
      {"Hans\nMuster AG", {}},                                        // the line break ends the name
      {"Hans Muster\nAG", {}},
      {"heute kam es. Alpha Beta GmbH zahlt", {"Alpha Beta GmbH"}},  // a sentence end is not part of it
      {"Banca Popolare di Sondrio S.p.A. paga", {"Banca Popolare di Sondrio S.p.A."}},
      {"und von Alpha Beta AG", {"Alpha Beta AG"}},  // leading connectors left out
      {"von \rAlpha Beta AG", {"Alpha Beta AG"}},    // the entity starts at the name itself
      {"Ciao A B SA", {"Ciao A B SA"}},
      {"X Z AG", {"X Z AG"}},
      {"X Y AG", {}},  // "y" is a connector
      {"Hans und Muster AG", {"Hans und Muster AG"}},
      {"Anna Bea Carla Dora Emil Fritz Greta AG", {"Bea Carla Dora Emil Fritz Greta AG"}},  // at most 6 words
      {"(Alpha Beta Gamma Ltd.), Bern", {"Beta Gamma Ltd."}},  // "(Alpha" has no capital first
      // The later company takes in the earlier one: a company inside a candidate does not block it.
      {"Hans Muster AG; Anna Meier GmbH", {"Hans Muster AG", "Hans Muster AG; Anna Meier GmbH"}},
      {"Hans Muster AG zahlt. Anna Meier GmbH", {"Hans Muster AG", "Anna Meier GmbH"}},
      {"Hans Muster AG. Anna Meier GmbH",
       {"Hans Muster AG.", "Hans Muster AG. Anna Meier GmbH"}},  // AG. ends nothing
      {"AG", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(DetectCompaniesBySuffix, c.text), c.want) << c.text;
}

TEST(DetectCompaniesBySuffix, OneCapitalBeforeAnAmpersandForm) {
  EXPECT_EQ(run(DetectCompaniesBySuffix, "A & Cie"), Texts{"A & Cie"});
  EXPECT_EQ(run(DetectCompaniesBySuffix, "bei Rossi & Associates."),
            Texts{"Rossi & Associates."});  // the full stop stays
}

TEST(DetectCompaniesBySuffix, BlockedByEarlierOrganisations) {
  std::string text = "Vertrag mit Hans Muster AG in Bern";
  // An organisation inside the company and first in the list lets it through.
  EXPECT_EQ(run(DetectCompaniesBySuffix, text, {entityAt(text, "organization", "Muster AG")}),
            Texts{"Hans Muster AG"});
  EXPECT_EQ(run(DetectCompaniesBySuffix, text, {entityAt(text, "company name", "Hans Muster AG")}),
            Texts{"Hans Muster AG"});  // equal length counts as inside here
  EXPECT_EQ(run(DetectCompaniesBySuffix, text, {entityAt(text, "organization", "mit Hans")}), Texts{});
  EXPECT_EQ(run(DetectCompaniesBySuffix, text,
                {entityAt(text, "organization", "mit Hans"), entityAt(text, "organization", "Muster AG")}),
            Texts{});  // the first range decides
  EXPECT_EQ(run(DetectCompaniesBySuffix, text, {entityAt(text, "person", "mit Hans")}),
            Texts{"Hans Muster AG"});
}

TEST(IsSentenceEndingToken, Cases) {
  EXPECT_TRUE(isSentenceEndingToken("Zurich."));
  EXPECT_TRUE(isSentenceEndingToken("Inc."));
  EXPECT_TRUE(isSentenceEndingToken("wirklich?"));
  EXPECT_FALSE(isSentenceEndingToken("S.A."));
  EXPECT_FALSE(isSentenceEndingToken("."));
  EXPECT_FALSE(isSentenceEndingToken("Zurich"));
  EXPECT_TRUE(isSentenceEndingToken("Zürich\u00E9!"));
}

TEST(DetectSwissOrgs, NamesInAnyCaseAfterACapital) {
  struct Case {
    const char* text;
    Texts want;
  };
  const Case cases[] = {
      {"Das Bundesamt für Gesundheit (BAG) teilt mit", {"Bundesamt für Gesundheit", "BAG"}},
      {"Das BUNDESAMT FÜR GESUNDHEIT teilt mit", {"BUNDESAMT FÜR GESUNDHEIT"}},
      {"das bundesamt für gesundheit teilt mit", {}},   // no capital
      {"Das Bundesamt für GesundheitX teilt mit", {}},  // not word-bounded
      {"Das XBundesamt für Gesundheit", {}},
      {"Das BAG und das bag und BAGX", {"BAG"}},            // acronyms are case-sensitive
      {"Die UBS Group und die UBS", {"UBS Group", "UBS"}},  // the acronym inside the found name is blocked
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(DetectSwissOrgs, c.text), c.want) << c.text;
  std::vector<Entity> got = DetectSwissOrgs("Das Bundesamt für Gesundheit (BAG)", {});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Score, 0.9);
  EXPECT_EQ(got[1].Score, 0.88);
  EXPECT_EQ(got[0].Label, "organization");
}

TEST(DetectSwissOrgs, Blocking) {
  std::string text = "Das Bundesamt für Gesundheit teilt mit";
  EXPECT_EQ(
      run(DetectSwissOrgs, text, {entityAt(text, "organization", "Das Bundesamt für Gesundheit teilt")}),
      Texts{});  // a longer organisation found earlier
  EXPECT_EQ(run(DetectSwissOrgs, text, {entityAt(text, "organization", "Bundesamt")}),
            Texts{"Bundesamt für Gesundheit"});  // a shorter one inside comes first
  EXPECT_EQ(run(DetectSwissOrgs, text, {entityAt(text, "Company Name", "Bundesamt für Gesundheit")}),
            Texts{});  // the same span blocks
  EXPECT_EQ(run(DetectSwissOrgs, text, {entityAt(text, "location", "Bundesamt für Gesundheit")}),
            Texts{"Bundesamt für Gesundheit"});
}

TEST(DetectUSFederalOrgs, NamesAndAcronyms) {
  EXPECT_EQ(run(DetectUSFederalOrgs, "The Securities and Exchange Commission (SEC) and the FBI."),
            (Texts{"Securities and Exchange Commission", "SEC", "FBI"}));
  EXPECT_EQ(run(DetectUSFederalOrgs, "the securities and exchange commission"), Texts{});
  EXPECT_EQ(run(DetectUSFederalOrgs, "State law; the Department of State"), Texts{"Department of State"});
  EXPECT_EQ(run(DetectUSFederalOrgs, "sec and Sec"), Texts{});
}

TEST(DetectCompoundCourts, NeedsASwissPlace) {
  struct Case {
    const char* text;
    Texts want;
  };
  const Case cases[] = {
      {"Il Tribunale d'appello del Cantone Ticino decide.", {"Tribunale d'appello del Cantone Ticino"}},
      {"Vor dem Bezirksgericht Zürich, heute", {"Bezirksgericht Zürich"}},
      {"Vor dem Bezirksgericht Musterhausen heute", {}},  // no Swiss place in the name
      {"vor dem bezirksgericht Zürich", {}},              // the match must start with a capital
      {"Vor dem Bezirksgericht Zürichberg heute", {}},    // the place must be word-bounded
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(DetectCompoundCourts, c.text), c.want) << c.text;
  std::string text = "Vor dem Bezirksgericht Zürich heute";
  EXPECT_EQ(run(DetectCompoundCourts, text, {entityAt(text, "organization", "dem Bezirksgericht")}), Texts{});
  Entity empty = entityAt(text, "organization", "Bezirksgericht");
  empty.End = empty.Start;  // empty spans do not block or unblock here
  EXPECT_EQ(run(DetectCompoundCourts, text, {empty, entityAt(text, "organization", "dem Bezirksgericht")}),
            Texts{});
}

TEST(DetectUSCourts, Citations) {
  EXPECT_EQ(run(DetectUSCourts, "See 2d Cir. and Fed. Cir. and S.D. N.Y. and D. Mass."),
            (Texts{"2d Cir.", "Fed. Cir.", "S.D. N.Y.", "D. Mass."}));
  EXPECT_EQ(run(DetectUSCourts, "the 2dCir. and s.d. n.y."), Texts{});
  EXPECT_EQ(run(DetectUSCourts, "Filed in S.D.N.Y. today"), Texts{"S.D.N.Y."});  // the usual citation form
  std::string text = "In re X, Bankr. D. N.J. 2020";
  EXPECT_EQ(run(DetectUSCourts, text), Texts{"Bankr. D. N.J."});
  EXPECT_EQ(run(DetectUSCourts, text, {entityAt(text, "organization", "X, Bankr.")}), Texts{});
  std::vector<Entity> got = DetectUSCourts("2d Cir.", {});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Score, 0.88);
}

}  // namespace
}  // namespace ordavix::pii
