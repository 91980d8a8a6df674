/*
 * Checks how names already found in a text are spread to their other occurrences, and which words
 * count as too weak or too common to spread. Most tests go through added, which runs
 * ExpandEntities, checks what holds for every result (offsets cut the text, nothing is lost) and
 * hands back just the new entities as short strings. The expected lists therefore leave out the
 * input entities and show byte offsets, so editing a sample text means recounting them. The last
 * test covers the organisation signal that lets a weak company name spread.
 */
#include "internal/pii/rules/entity_expansion.h"

#include <gtest/gtest.h>

#include "internal/pii/rules/org_signal.h"
#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;
using testing::expectOffsetsRoundTrip;

// The additions of one expansion, as "label:text@start" strings in result order.
std::vector<std::string> added(const std::vector<Entity>& input, std::string_view text) {
  std::vector<Entity> out = ExpandEntities(input, text);
  expectOffsetsRoundTrip(text, out);
  EXPECT_GE(out.size(), input.size());
  std::vector<std::string> result;
  for (const Entity& e : out) {
    // Compares whole entities, so an input entity that came back with a changed field would show
    // up here as an addition.
    if (std::find(input.begin(), input.end(), e) != input.end()) continue;
    // An addition carries no score and no origin of its own, which sets it apart from a detector's
    // finding.
    EXPECT_EQ(e.Score, 0);
    EXPECT_TRUE(e.Original.empty() && e.Source.empty());
    result.push_back(e.Label + ":" + e.Text + "@" + std::to_string(e.Start));
  }
  return result;
}

TEST(ExpandEntities, EmptyListOrTextComesBackUnchanged) {
  EXPECT_TRUE(ExpandEntities({}, "Anna Meier").empty());
  std::vector<Entity> one = {entityAt("Anna Meier", "person", "Anna Meier")};
  EXPECT_EQ(ExpandEntities(one, ""), one);
}

TEST(ExpandEntities, FullNameSurnameAndGivenNameElsewhere) {
  // A hyphen or an apostrophe ends a word, so Meier is found at 64 in "Meier-Ott" and at 75 in
  // "Meier's", while a letter on either side, as in "Meierhof" and "xMeier", blocks the match. The
  // full name is matched without regard to case.
  const std::string text =
      "Anna Meier kam. ANNA MEIER ging. Frau Meier und Anna. Meierhof, Meier-Ott, Meier's, xMeier.";
  EXPECT_EQ(added({entityAt(text, "person", "Anna Meier")}, text),
            (std::vector<std::string>{"person:ANNA MEIER@16", "person:Meier@38", "person:Anna@48",
                                      "person:Meier@64", "person:Meier@75"}));
}

TEST(ExpandEntities, ASurnameFollowedByADigitOrUnderscoreIsPartOfAnotherWord) {
  const std::string text = "Anna Meier. Meier2, Meier_3 und Meier.";
  EXPECT_EQ(added({entityAt(text, "person", "Anna Meier")}, text),
            (std::vector<std::string>{"person:Meier@32"}));
}

TEST(ExpandEntities, SubPhrasesInsideAnotherOccurrenceOfTheNameAreNotAdded) {
  // The second full name covers 19 to 36, so Peter and Muster inside it add nothing. At 38 the
  // phrase "Peter Muster" is added together with its single words: additions may overlap each
  // other, and of two with the same start the longer one comes first.
  const std::string text = "Hans Peter Muster. Hans Peter Muster. Peter Muster.";
  EXPECT_EQ(added({entityAt(text, "person", "Hans Peter Muster")}, text),
            (std::vector<std::string>{"person:Hans Peter Muster@19", "person:Peter Muster@38",
                                      "person:Peter@38", "person:Muster@44"}));
}

TEST(ExpandEntities, WeakOneWordNamesNeedAScoreOrAnOrganisationSignal) {
  const std::string text = "Rossi kam. Rossi ging.";
  struct Case {
    // 0.6 is the lowest score that lets a single word spread. A score of 0 passes although it is
    // below that, so it must be read as "no score given" and not as a weak one.
    double score;
    bool expanded;
  } cases[] = {{0.5, false}, {0.59, false}, {0.6, true}, {0.9, true}, {0, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(added({entityAt(text, "person", "Rossi", c.score)}, text).size(), c.expanded ? 1u : 0u)
        << c.score;
  }
  // A legal form is an organisation signal, so a weak company still spreads.
  const std::string firm = "Rossi AG zahlt. Rossi zahlt.";
  EXPECT_EQ(added({entityAt(firm, "organization", "Rossi AG", 0.5)}, firm),
            (std::vector<std::string>{"organization:Rossi@16"}));
}

TEST(ExpandEntities, NoiseWordsAndGenericOrganisationWordsStayAlone) {
  // Only Muster spreads, to 19. The second GmbH stands alone in the text and still is not added,
  // because a legal form by itself names nobody.
  const std::string text = "Muster GmbH zahlt. Muster zahlt. GmbH zahlt. Die Bank der Dr. Bank.";
  EXPECT_EQ(added({entityAt(text, "company name", "Muster GmbH")}, text),
            (std::vector<std::string>{"company name:Muster@19"}));
  EXPECT_TRUE(isExpandNoise("GmbH"));
  EXPECT_TRUE(isExpandNoise("(Dr.)"));
  EXPECT_TRUE(isExpandNoise("AB"));
  EXPECT_TRUE(isExpandNoise("und"));
  EXPECT_FALSE(isExpandNoise("Muster,"));
  EXPECT_FALSE(isExpandNoise("\u201cGmbH\u201d"));  // curly double quotes are not trimmed
}

TEST(ExpandEntities, OnlyPersonsOrganisationsAndCompaniesAreExpanded) {
  const std::string text = "Bern liegt. Bern ruht.";
  // The label is matched by its spelling: "organisation" with an s is left alone just like
  // "location", whereas "organization" and "company name" spread in the tests above.
  for (const char* label : {"location", "address", "organisation", "city"}) {
    EXPECT_TRUE(added({entityAt(text, label, "Bern")}, text).empty()) << label;
  }
  // The same text with a person label does give an addition, which shows that the label alone kept
  // the lists above empty.
  EXPECT_EQ(added({entityAt(text, "person", "Bern")}, text), (std::vector<std::string>{"person:Bern@12"}));
}

TEST(ExpandEntities, ASpanAlreadyFoundWithTheSameLabelIsNotAddedTwice) {
  const std::string text = "Meier kam. Meier ging.";
  Entity first = entityAt(text, "person", "Meier");
  // This is the occurrence at 11, so both places are already taken and nothing is left to add.
  Entity second = entityAt(text, "person", "Meier", 0.9, 1);
  EXPECT_TRUE(added({first, second}, text).empty());
  // With two labels on the two places, each name spreads to the place of the other. A span counts
  // as known only if the label is the same too.
  Entity other = second;
  other.Label = "organization";
  EXPECT_EQ(added({first, other}, text),
            (std::vector<std::string>{"organization:Meier@0", "person:Meier@11"}));
}

TEST(ExpandEntities, PunctuationIsTrimmedFromSingleWords) {
  // The brackets and the comma belong to the entity's text but not to the word searched for, so
  // "(Keller)," still finds the bare Keller at 27.
  const std::string text = "Zeuge (Keller), sagte aus. Keller blieb.";
  EXPECT_EQ(added({entityAt(text, "person", "Zeuge (Keller),")}, text),
            (std::vector<std::string>{"person:Keller@27"}));
}

TEST(ExpandEntities, ResultIsSortedStablyByStart) {
  // The starts are 0, 10 and 16: Roth comes before Lea because the text has it first, whatever the
  // order of the words in the name.
  const std::string text = "Lea Roth. Roth. Lea.";
  std::vector<Entity> out = ExpandEntities({entityAt(text, "person", "Lea Roth")}, text);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end(),
                             [](const Entity& a, const Entity& b) { return a.Start < b.Start; }));
  EXPECT_EQ(testing::texts(out), (std::vector<std::string>{"Lea Roth", "Roth", "Lea"}));
}

TEST(EntityHasOrgSignal, KeywordsAndLegalForms) {
  // The signal may be the first or the last word, and brackets around it do not hide it.
  EXPECT_TRUE(entityHasOrgSignal("Muster AG"));
  EXPECT_TRUE(entityHasOrgSignal("Stiftung Kinderhilfe"));
  EXPECT_TRUE(entityHasOrgSignal("(Banca) Rossi"));
  EXPECT_FALSE(entityHasOrgSignal("Hans Muster"));
  EXPECT_FALSE(entityHasOrgSignal(""));
}

}  // namespace
}  // namespace ordavix::pii
