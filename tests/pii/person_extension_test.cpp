#include "internal/pii/rules/person_extension.h"

#include <gtest/gtest.h>

#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;

struct Case {
  const char* text;
  const char* person;  // the entity before
  const char* want;    // its text after
};

void expectExtended(Entity (*extend)(std::string_view, Entity), const Case& c) {
  std::string text = c.text;
  Entity got = extend(text, entityAt(text, "person", c.person));
  EXPECT_EQ(got.Text, c.want) << c.text;
  testing::expectOffsetsRoundTrip(text, {got});
}

TEST(ExtendPersonWithTitle, TitlesAndOneGivenName) {
  const Case cases[] = {
      {"Es erschien Prof. Dr. Muster.", "Muster", "Prof. Dr. Muster"},  // both titles
      {"Es erschien Hans Muster.", "Muster", "Hans Muster"},            // one given name, once
      {"Es erschien Anna Hans Muster.", "Muster", "Hans Muster"},
      {"Es erschien Avv. Anna Muster.", "Anna Muster", "Avv. Anna Muster"},  // title before two words
      {"Es erschien Hans Anna Muster.", "Anna Muster", "Anna Muster"},       // no name taken before two words
      {"Dr.\nMuster", "Muster", "Muster"},                                   // never across a line feed
      {"gegen der Muster", "Muster", "Muster"},                              // an article
      {"Der Ricorrente Muster", "Muster", "Muster"},                         // a role noun stops
      {"l'Avv. Muster", "Muster", "Avv. Muster"},                            // stops at the apostrophe
      {"Signor\u2019Muster", "Muster", "Muster"},  // nothing between U+2019 and the name
      {"Muster", "Muster", "Muster"},
      {"Es erschien H. Muster.", "Muster", "H. Muster"},  // an initial is taken
  };
  for (const Case& c : cases) expectExtended(extendPersonWithTitle, c);
}

TEST(ExtendPersonWithTitle, NeverTakesTheLastWordOfTheSentenceBefore) {
  // Growing over "Rossi." would overlap the first name, and the longer entity
  // would then hide the second Rossi from redaction.
  std::string text = "Dott.ssa Maria Rossi. Rossi sagte aus.";
  Entity second = entityAt(text, "person", "Rossi sagte");
  second.End = second.Start + 5;
  second.Text = "Rossi";
  EXPECT_EQ(extendPersonWithTitle(text, second).Text, "Rossi");
}

TEST(ExtendPersonWithHyphen, CapitalisedParts) {
  const Case cases[] = {
      {"Frau Anna M\u00FCller-L\u00FCdenscheid-Wurst, Bern", "Anna M\u00FCller",
       "Anna M\u00FCller-L\u00FCdenscheid-Wurst"},
      {"Anna Meier-X. kam", "Anna Meier", "Anna Meier"},  // a single-letter part
      {"Anna Meier-bern", "Anna Meier", "Anna Meier"},    // lower-case part
      {"Anna Meier-", "Anna Meier", "Anna Meier"},
      {"Anna Meier-Ott/Bern", "Anna Meier", "Anna Meier-Ott"},
  };
  for (const Case& c : cases) expectExtended(extendPersonWithHyphen, c);
}

TEST(ExtendPersonWithSurname, OnlyAfterATitle) {
  const Case cases[] = {
      {"Dr. Hans Muster, Bern", "Dr. Hans", "Dr. Hans Muster"},
      {"Dr. Hans Muster Meier", "Dr. Hans", "Dr. Hans Muster"},  // one word at most
      {"Anna Hans Muster", "Anna Hans", "Anna Hans"},            // first word no title
      {"Dr. Hans Vertrag", "Dr. Hans", "Dr. Hans"},              // a generic noun
      {"Dr. Hans muster", "Dr. Hans", "Dr. Hans"},
      {"Dr. Hans X", "Dr. Hans", "Dr. Hans"},  // under 2 bytes
  };
  for (const Case& c : cases) expectExtended(extendPersonWithSurname, c);
}

TEST(ExtendPerson, OtherLabelsAndBadOffsetsUnchanged) {
  std::string text = "Anna Meier-Ott";
  Entity org = entityAt(text, "organization", "Anna Meier");
  EXPECT_EQ(extendPersonWithHyphen(text, org), org);
  Entity bad = entityAt(text, "person", "Anna Meier");
  bad.End = 99;
  EXPECT_EQ(extendPersonWithHyphen(text, bad), bad);
  EXPECT_EQ(extendPersonWithTitle(text, bad), bad);
}

}  // namespace
}  // namespace ordavix::pii
