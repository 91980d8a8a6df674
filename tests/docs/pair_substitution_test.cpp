/*
 * Checks how entity texts are found and replaced in ancillary document XML, from plain decoded
 * text up to whole parts with markup. buildAncillaryPairs turns entities and a replacement
 * function into search pairs, and those pairs feed replaceInDecoded on plain text and
 * substituteAcrossRanges on byte ranges of raw XML. rewriteAncillaryXML takes the entities and the
 * function directly and returns the rewritten part. Tests that don't care about the replacement
 * text use an empty table, so every hit reads [R].
 */
#include "internal/docs/pair_substitution.h"

#include <gtest/gtest.h>

#include "internal/base/error.h"

namespace ordavix::docs {
namespace {

using pii::Entity;

// Everything but the text is fixed, so results can differ only by the texts and their order.
Entity named(std::string text) { return Entity{"person", std::move(text), 0, 0, 1, "", ""}; }

// The lookup is exact, including case and spaces, and a text missing from the map becomes [R]. The
// map is moved into the closure, so the returned function doesn't depend on the argument's
// lifetime.
ReplacementFunc table(std::map<std::string, std::string> m) {
  return [m = std::move(m)](const Entity& e) {
    auto it = m.find(std::string(e.Text));
    return it == m.end() ? std::string("[R]") : it->second;
  };
}

std::string footer(const std::string& runs) { return "<w:ftr><w:p>" + runs + "</w:p></w:ftr>"; }

TEST(PairSubstitution, BuildsOnePairPerTextLongestFirst) {
  int calls = 0;
  ReplacementFunc fn = [&](const Entity& e) {
    ++calls;
    return e.Text == " Same " ? std::string("Same") : "<" + e.Text + ">";
  };
  // The four calls are for "Ann", " Same ", "Jane Doe" and the last "Same". The blank text is
  // skipped before the function is asked, and "ann" folds to the key already taken by "Ann".
  auto pairs = buildAncillaryPairs(
      {named("Ann"), named(" Same "), named("  "), named("Jane Doe"), named("ann"), named("Same")}, fn);
  // "Same" gave back its own text, so the later "Same" is a candidate again.
  EXPECT_EQ(calls, 4);
  // Lengths run 8, 4, 3 although "Ann" came first in the input. The key is the lower-cased text,
  // while the second field keeps the spelling of the entity that made the pair.
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0], (ancillaryPair{"jane doe", "Jane Doe", "<Jane Doe>"}));
  EXPECT_EQ(pairs[1], (ancillaryPair{"same", "Same", "<Same>"}));
  EXPECT_EQ(pairs[2], (ancillaryPair{"ann", "Ann", "<Ann>"}));
}

TEST(PairSubstitution, MatchesAcrossRunsAndWritesIntoTheFirst) {
  struct Case {
    const char* name;
    // The input markup. In the split case the replacement lands in the first w:t, while the second
    // stays in place, emptied but with its attribute.
    std::string part;
    std::vector<std::string> entities;
    // WholeWords rejects a hit whose letter or digit edge touches another word character: "Ann" is
    // left alone in "Annual" and also in "ANN_1", so the underscore counts as one. Anywhere
    // accepts both.
    PairMatching matching;
    std::string expected;
  } cases[] = {
      {"split over two runs",
       footer("<w:r><w:t>Jane</w:t></w:r><w:r><w:t xml:space=\"preserve\"> Doe</w:t></w:r>"),
       {"Jane Doe"},
       PairMatching::WholeWords,
       footer("<w:r><w:t>[R]</w:t></w:r><w:r><w:t xml:space=\"preserve\"></w:t></w:r>")},
      {"longer pair first",
       footer("<w:r><w:t>Jane Doe and Jane</w:t></w:r>"),
       {"Jane", "Jane Doe"},
       PairMatching::WholeWords,
       footer("<w:r><w:t>[R] and [R]</w:t></w:r>")},
      {"ASCII case folded",
       footer("<w:r><w:t>JANE DOE, \xC3\x89MILE, \xC3\xA9mile</w:t></w:r>"),
       {"Jane Doe", "\xC3\x89mile"},
       PairMatching::WholeWords,
       footer("<w:r><w:t>[R], [R], \xC3\xA9mile</w:t></w:r>")},
      {"whole words when redacting",
       footer("<w:r><w:t>Annual report by Ann, ANN_1 and Ann.</w:t></w:r>"),
       {"Ann"},
       PairMatching::WholeWords,
       footer("<w:r><w:t>Annual report by [R], ANN_1 and [R].</w:t></w:r>")},
      {"an edge that is not a letter or digit needs no boundary",
       footer("<w:r><w:t>Tel+41 79 123 45 67, Fax(044) 555 12 34ext</w:t></w:r>"),
       {"+41 79 123 45 67", "(044) 555 12 34", "79 123"},
       PairMatching::WholeWords,
       footer("<w:r><w:t>Tel[R], Fax(044) 555 12 34ext</w:t></w:r>")},
      {"anywhere when restoring",
       footer("<w:r><w:t>Annual</w:t></w:r>"),
       {"Ann"},
       PairMatching::Anywhere,
       footer("<w:r><w:t>[R]ual</w:t></w:r>")},
      {"references outside the match stay",
       footer("<w:r><w:t>A &amp; B: Jane</w:t></w:r>"),
       {"Jane"},
       PairMatching::WholeWords,
       footer("<w:r><w:t>A &amp; B: [R]</w:t></w:r>")},
      {"not across paragraphs",
       "<w:p><w:r><w:t>Jane</w:t></w:r></w:p><w:p><w:r><w:t>Doe</w:t></w:r></w:p>",
       {"Jane Doe"},
       PairMatching::WholeWords,
       "<w:p><w:r><w:t>Jane</w:t></w:r></w:p><w:p><w:r><w:t>Doe</w:t></w:r></w:p>"},
      {"inside field instructions, each element alone",
       footer("<w:r><w:instrText> MERGEFIELD Jane &amp; </w:instrText><w:instrText>Doe</w:instrText></w:r>"),
       {"Jane Doe", "Jane"},
       PairMatching::WholeWords,
       footer("<w:r><w:instrText> MERGEFIELD [R] &amp; </w:instrText><w:instrText>Doe</w:instrText></w:r>")},
      {"field instruction words are whole words",
       footer("<w:r><w:instrText>HYPERLINK \"http://annual.example/Ann\"</w:instrText></w:r>"),
       {"Ann"},
       PairMatching::WholeWords,
       footer("<w:r><w:instrText>HYPERLINK \"http://annual.example/[R]\"</w:instrText></w:r>")},
      {"a changed instruction is re-escaped",
       footer("<w:r><w:instrText>REF &#65;nn &amp;</w:instrText></w:r>"),
       {"Ann"},
       PairMatching::WholeWords,
       footer("<w:r><w:instrText>REF [R] &amp;</w:instrText></w:r>")},
  };
  for (const auto& c : cases) {
    std::vector<Entity> entities;
    for (const auto& t : c.entities) entities.push_back(named(t));
    EXPECT_EQ(rewriteAncillaryXML(c.part, entities, table({}), c.matching), c.expected) << c.name;
  }
}

// "Jane" is listed first, yet "Jane Doe" must be tried first; in input order the result would be
// "J Doe and J".
TEST(PairSubstitution, DistinctReplacementsPerPair) {
  std::string part = footer("<w:r><w:t>Jane Doe and Jane</w:t></w:r>");
  EXPECT_EQ(rewriteAncillaryXML(part, {named("Jane"), named("Jane Doe")},
                                table({{"Jane", "J"}, {"Jane Doe", "JD"}}), PairMatching::WholeWords),
            footer("<w:r><w:t>JD and J</w:t></w:r>"));
}

// The hit at offset 1 is rejected because x precedes it. The search must resume inside that hit,
// since the valid one at offset 4 overlaps it; skipping the full five characters would miss it.
TEST(PairSubstitution, WholeWordOccurrenceInsideARejectedOneIsFound) {
  auto pairs = buildAncillaryPairs({named("ab ab")}, table({}));
  EXPECT_EQ(replaceInDecoded("xab ab ab", pairs, PairMatching::WholeWords), "xab [R]");
}

TEST(PairSubstitution, RangesOutOfOrderAreRefused) {
  std::string part = "<w:t>ab</w:t><w:t>cd</w:t>";
  std::vector<textRange> ranges{{5, 7, 0}, {18, 20, 1}};
  try {
    substituteAcrossRanges(part, ranges, buildAncillaryPairs({named("cd")}, table({})));
    // Reached only when the call returns normally; without it, a run that throws nothing would
    // pass.
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "ancillary text ranges out of order at byte 18");
  }
}

TEST(PairSubstitution, Helpers) {
  // Only A to Z are folded; the two bytes of the accented capital pass through unchanged, which is
  // why \xC3\x89mile doesn't match \xC3\xA9mile above.
  EXPECT_EQ(asciiLower("AbZ\xC3\x89"), "abz\xC3\x89");
  EXPECT_EQ(detail::clampToRange(-3, 0, 5), 0);
  EXPECT_EQ(detail::clampToRange(9, 0, 5), 5);
  EXPECT_EQ(replaceInDecoded("", {}, PairMatching::Anywhere), "");
}

}  // namespace
}  // namespace ordavix::docs
