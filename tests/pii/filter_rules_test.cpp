/*
 * Tests the rules that clean up or reject what a detector found: trimming a name at a phrase or
 * punctuation boundary, removing a role noun in front of it, and spotting pronouns, legal
 * citations and amounts inside organisation names. The trimming rules return a changed copy of the
 * entity, so its text and offsets must move together, which the round trip checks. The other rules
 * only answer yes or no. Amount overlap exists as a scan and as an index, and the two are compared
 * over a grid of small spans.
 */
#include "internal/pii/rules/filter_rules.h"

#include <gtest/gtest.h>

#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;

TEST(FilterRules, NameishLabels) {
  // Case does not matter, and "personal" passes as well, so a label need not be exactly one of the
  // known names.
  for (const char* l :
       {"person", "PERSON", "organization", "Organisation", "company name", "companies", "personal"})
    EXPECT_TRUE(labelIsNameish(l)) << l;
  for (const char* l : {"location", "email", "firm", ""}) EXPECT_FALSE(labelIsNameish(l)) << l;
}

TEST(FilterRules, PhraseBoundaryByLanguage) {
  // "durch" starts at 12, and the space before it goes too, so the entity ends at 11. In English
  // it is not a boundary word and the text stays whole.
  std::string text = "Hans Muster durch  die Post";
  Entity e = entityAt(text, "person", text);
  Entity de = trimAtPhraseBoundary("de", e);
  EXPECT_EQ(de.Text, "Hans Muster");
  EXPECT_EQ(de.End, 11);
  EXPECT_EQ(trimAtPhraseBoundary("en", e).Text, text);
  EXPECT_EQ(trimAtPhraseBoundary("unknown", e).Text, "Hans Muster");
  EXPECT_EQ(trimAtPhraseBoundary("", e).Text, "Hans Muster");
  EXPECT_EQ(trimAtPhraseBoundary("es", e).Text, "Hans Muster");  // no list of its own: the union
  // A boundary word right at the front leaves nothing. The result is an empty entity and not the
  // original, so whoever uses it has to expect an empty text.
  Entity first = trimAtPhraseBoundary("de", entityAt("mit Hans", "person", "mit Hans"));
  EXPECT_EQ(first.Text, "");
  EXPECT_EQ(first.End, first.Start);
  // A line feed belongs to a word here.
  EXPECT_EQ(trimAtPhraseBoundary("de", entityAt("Hans\ndurch", "person", "Hans\ndurch")).Text, "Hans\ndurch");
  // A location is returned unchanged even though it contains the same boundary word.
  Entity loc = entityAt(text, "location", text);
  EXPECT_EQ(trimAtPhraseBoundary("de", loc), loc);
}

TEST(FilterRules, PunctuationBoundary) {
  struct Case {
    const char* text;
    const char* want;
  };
  // A comma cuts when a lower-case word follows; before a capital it may part surname and given
  // name, so "Rossi, Mario" stays. A full stop cuts after a digit, which spares "Dr.". Where both
  // occur, the earlier one decides: "Alpha 3. Beta, gamma" ends after the 3.
  const Case cases[] = {
      {"Mario Rossi, il ricorrente", "Mario Rossi"},
      {"Rossi, Mario", "Rossi, Mario"},
      {"Muster 12. Stock", "Muster 12"},
      {"Dr. Muster", "Dr. Muster"},         // full stop after a letter
      {", avvocato", ", avvocato"},         // comma at 0
      {"A, bc", "A, bc"},                   // kept part under 2 bytes
      {"Alpha 3. Beta, gamma", "Alpha 3"},  // the full stop comes first
      {"Alpha Beta, gamma 3. x", "Alpha Beta"},
  };
  for (const Case& c : cases) {
    // The two spaces in front move the entity away from offset 0, so offsets counted from the
    // entity instead of the text would fail the round trip.
    std::string text = std::string("  ") + c.text;
    Entity got = trimAtPunctBoundary(entityAt(text, "organization", c.text));
    EXPECT_EQ(got.Text, c.want) << c.text;
    testing::expectOffsetsRoundTrip(text, {got});
  }
}

TEST(FilterRules, LeadingRoleNoun) {
  struct Case {
    const char* text;
    const char* want;
  };
  // The start has to move by bytes and not by characters. "Kläger" takes seven bytes and the
  // no-break space after it two, so Hans begins nine bytes further on. Nothing is removed unless a
  // capitalised word that is not an article remains as the name.
  const Case cases[] = {
      {"il ricorrente Mario Rossi", "Mario Rossi"},
      {"Kl\u00E4ger Hans Muster", "Hans Muster"},
      {"ricorrente Il", "ricorrente Il"},        // an article is no name
      {"il ricorrente", "il ricorrente"},        // article needs three words
      {"ricorrente mario", "ricorrente mario"},  // no capital
      {"l'ricorrente Mario", "Mario"},           // elided article on the role noun
      {"Hans Muster", "Hans Muster"},
      // The name starts at the word after the role noun, whatever white space parts them.
      {"ricorrente\nMario Rossi", "Mario Rossi"},
      {"il ricorrente\nMario Rossi", "Mario Rossi"},
      {"Kl\u00E4ger\u00A0Hans Muster", "Hans Muster"},
      {"il\u2003ricorrente Mario Rossi", "Mario Rossi"},
  };
  for (const Case& c : cases) {
    std::string text = std::string("x ") + c.text;
    Entity got = stripLeadingRoleNoun(entityAt(text, "person", c.text));
    EXPECT_EQ(got.Text, c.want) << c.text;
    testing::expectOffsetsRoundTrip(text, {got});
  }
}

TEST(FilterRules, RoleNounPhrasesAndPronouns) {
  // An article in front is skipped, so the second word counts here. A role noun alone gives false,
  // since no name follows it.
  EXPECT_TRUE(firstWordIsRoleNoun("il ricorrente Rossi"));
  EXPECT_TRUE(firstWordIsRoleNoun("Kl\u00E4ger Muster"));
  EXPECT_FALSE(firstWordIsRoleNoun("ricorrente"));
  EXPECT_FALSE(firstWordIsRoleNoun("Hans Muster"));
  // Italian and German pronouns are accepted side by side, and no language is passed in.
  // Punctuation is ignored, so "..." has no word that could fail and gives true, but the empty
  // text gives false.
  EXPECT_TRUE(isAllPronouns("lui, ich"));
  EXPECT_TRUE(isAllPronouns("..."));
  EXPECT_FALSE(isAllPronouns(""));
  EXPECT_FALSE(isAllPronouns("ich Hans"));
  EXPECT_TRUE(hasColonFollowedByPronoun("Name: ich"));
  // Only white space follows the colon, and unlike the dots above, having no word there does not
  // count as a pronoun.
  EXPECT_FALSE(hasColonFollowedByPronoun("Name:  "));
  EXPECT_FALSE(hasColonFollowedByPronoun("Name: Hans"));
  EXPECT_FALSE(hasColonFollowedByPronoun("ich"));
}

TEST(FilterRules, CitationNumberWindowIsSixtyBytes) {
  std::string pad(56, 'x');
  // "cc " takes 3 bytes, the padding 56 and the space 1, so the amount starts at 60 and the window
  // reaches back to byte 0. One more x puts it at 61, and the window then begins at the second c.
  std::string text = "cc " + pad + " 100" + pad + "zz";  // "cc" 60 bytes before the amount
  EXPECT_TRUE(isLegalCitationNumber(text, entityAt(text, "amount", "100")));
  std::string far = "cc " + pad + "x 100" + pad;  // only its second letter in the window
  EXPECT_FALSE(isLegalCitationNumber(far, entityAt(far, "amount", "100")));
  // The entity's offsets point past the end of the empty text, so the window must not be cut from
  // it.
  EXPECT_FALSE(isLegalCitationNumber("", entityAt("100", "amount", "100")));
  std::string after = "100 " + std::string(52, 'x') + " ART.";
  EXPECT_TRUE(isLegalCitationNumber(after, entityAt(after, "amount", "100")));  // lower-cased window
}

TEST(FilterRules, AmountOverlappingOrganisation) {
  std::string text = "Muster 100 AG";
  Entity amount = entityAt(text, "amount", "100");
  // The amount is in the list itself, even twice, and must not count as its own overlap. The
  // person covers it fully and does not count either; only money and organisation labels do.
  std::vector<Entity> list{amount, amount, entityAt(text, "person", "Muster 100")};
  EXPECT_FALSE(isAmountOverlappingOtherEntity(list, amount));
  list.push_back(entityAt(text, "Company Name", "100 AG"));
  EXPECT_TRUE(isAmountOverlappingOtherEntity(list, amount));
  std::vector<Entity> partly{entityAt(text, "money", "Muster 1")};
  EXPECT_TRUE(isAmountOverlappingOtherEntity(partly, amount));  // only partly over the amount
  // Ends at 7, exactly where the amount starts, so they touch without overlapping.
  std::vector<Entity> before{entityAt(text, "money", "Muster ")};
  EXPECT_FALSE(isAmountOverlappingOtherEntity(before, amount));
  std::vector<Entity> overlap{entityAt(text, "organisation", "10")};
  EXPECT_TRUE(isAmountOverlappingOtherEntity(overlap, amount));
}

// The sorted index answers exactly as the scan over the list, for every amount
// span against every small set of money, organisation and other spans.
TEST(FilterRules, AmountOverlapIndexAgreesWithTheScan) {
  auto span = [](const char* label, int64_t start, int64_t end) {
    return Entity{label, "", start, end, 0.9, "", ""};
  };
  // The first list is empty, so the index is also tried with nothing in it.
  std::vector<std::vector<Entity>> lists{{}};
  const char* labels[] = {"money", "Organisation", "person"};
  // The end may equal the start, so empty spans are included, as they are among the amounts below.
  // Whatever the scan answers for them, the index has to answer too.
  for (int64_t s = 0; s <= 4; ++s)
    for (int64_t e = s; e <= 5; ++e)
      for (const char* l : labels) lists.push_back({span(l, s, e)});
  // Lists of several spans, given out of order or nested, test the sorting inside the index, which
  // lists of one span cannot.
  lists.push_back({span("money", 0, 1), span("company name", 4, 5), span("amount", 1, 4)});
  lists.push_back({span("organization", 3, 3), span("money", 0, 6), span("person", 2, 3)});
  lists.push_back({span("money", 2, 2), span("organisation", 1, 2), span("money", 5, 9)});
  for (const std::vector<Entity>& list : lists) {
    AmountOverlapIndex index(list);
    for (int64_t s = 0; s <= 6; ++s)
      for (int64_t e = s; e <= 6; ++e) {
        Entity amount = span("amount", s, e);
        EXPECT_EQ(index.overlaps(amount), isAmountOverlappingOtherEntity(list, amount))
            << list.size() << " spans, amount " << s << ".." << e;
      }
  }
}

TEST(FilterRules, StandaloneCitationPrefix) {
  struct Case {
    const char* text;
    bool want;
  };
  // What follows the prefix decides: a number or a short Roman numeral. The letters are looked at
  // and not the value, so IVX passes although it is no proper numeral, while MMMCCCX with its
  // seven letters does not. "Ivan" merely begins like one.
  const Case cases[] = {
      {"art. 12", true},    {"Art.\u00A012", true}, {"art. IV", true},       {"art. IVX", true},
      {"art. Ivan", false}, {"art.", false},        {"art. MMMCCCX", false}, {"art. XIV.", true},
      {"chapter, 7", true}, {"art. (12)", false},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Cuts the first word at a space or at C2, the first byte of the no-break space in UTF-8. A
    // comma is then taken off, so the entity for "chapter, 7" is just "chapter" and the rule has
    // to step over the comma itself.
    std::size_t end = text.find_first_of(" \xC2", 0);
    std::string word = text.substr(0, end == std::string::npos ? text.size() : end);
    if (!word.empty() && word.back() == ',') word.pop_back();
    EXPECT_EQ(isStandaloneCitationPrefix(text, entityAt(text, "person", word)), c.want) << c.text;
  }
  // A number after an ordinary name is not enough; the entity itself must be a citation word.
  EXPECT_FALSE(isStandaloneCitationPrefix("Hans 12", entityAt("Hans 12", "person", "Hans")));
}

}  // namespace
}  // namespace ordavix::pii
