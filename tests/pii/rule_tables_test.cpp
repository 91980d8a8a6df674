// RuleTables: the built tables' sizes and lookups, and the derived patterns.
#include "internal/pii/rules/rule_tables.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <set>
#include <thread>

#include "internal/pii/rules/derived_patterns.h"
#include "internal/pii/words.h"

namespace ordavix::pii {
namespace {

// Tries the built tables and the expression builders on small inputs whose results can be read
// off. T() gives the RuleTables object that the tests share and only read. found() turns a
// pattern's matches into texts, so a PatternCase row can state a whole result, order included. The
// builders are called directly with a few pieces to show the exact joined expression, while the
// assembled patterns are fetched by name and run on sentences.
const RuleTables& T() { return ruleTables(); }

// The text of each match (group 0) or of the given group.
std::vector<std::string> found(const Pattern& p, std::string_view text, std::size_t group = 0) {
  std::vector<std::string> out;
  for (const Match& m : p.FindAll(text)) {
    Span s = m.group(group);
    // Start and End are byte offsets into text. A group that took no part in the match gives
    // <unset>, so it cannot be confused with one that matched an empty string.
    out.push_back(s.matched() ? std::string(text.substr(s.Start, s.End - s.Start)) : "<unset>");
  }
  return out;
}
using Texts = std::vector<std::string>;

TEST(RuleTables, EveryPatternCompilesUnderItsTableName) {
  std::vector<const Pattern*> ps = T().patterns();
  // The pattern lists add up to 105, among them 26 credential and 23 reference number patterns;
  // the other 27 rule patterns stand alone. A new pattern has to raise this number.
  EXPECT_EQ(ps.size(), 133u);  // 132 rule patterns and the word-split pattern
  std::set<std::string> names;
  for (const Pattern* p : ps) {
    EXPECT_TRUE(p->re2().ok()) << p->name();
    EXPECT_TRUE(names.insert(p->name()).second) << p->name();
    EXPECT_EQ(T().pattern(p->name()), p);
  }
  // Names count from 1 while the vector counts from 0, so [21] is element 20. The list has 26
  // patterns, hence [27] names nothing, and neither does the bare list name.
  EXPECT_EQ(T().pattern("credentialPatterns[21]"), &T().credentialPatterns[20]);
  EXPECT_EQ(T().pattern("credentialPatterns[27]"), nullptr);
  EXPECT_EQ(T().pattern("credentialPatterns"), nullptr);
}

TEST(RuleTables, PerLanguageListsAndLabelSets) {
  EXPECT_EQ(T().phraseBoundaryWordsFor("en").size(), 22u);
  EXPECT_EQ(T().phraseBoundaryWordsFor("it").size(), 14u);
  EXPECT_EQ(T().phraseBoundaryWordsFor("de").size(), 22u);
  EXPECT_EQ(T().phraseBoundaryWordsFor("fr").size(), 23u);
  // An unknown code gives an empty list and no error. Codes are matched by case, so EN is as
  // unknown as es.
  EXPECT_TRUE(T().phraseBoundaryWordsFor("es").empty());
  EXPECT_TRUE(T().phraseBoundaryWordsFor("EN").empty());
  EXPECT_EQ(T().nameishLabels, (WordSet{"person", "organization", "company name"}));
  EXPECT_EQ(T().dateLikeLabels,
            (WordSet{"date of birth", "credit card expiration date", "passport expiration date"}));
}

// The lookups neither fold case nor accept part of an entry, so callers bring a word into the
// table's form first. A miss is an ordinary result: false from inSortedList and contains, an empty
// string from lookup.
TEST(RuleTables, LookupsAreExact) {
  EXPECT_TRUE(inSortedList(T().orgKeywords, "bank"));
  EXPECT_FALSE(inSortedList(T().orgKeywords, "Bank"));
  EXPECT_FALSE(inSortedList(T().stopWords, ""));
  EXPECT_FALSE(inSortedList({}, "a"));
  EXPECT_TRUE(inSortedList(T().phraseBoundaryWords, "über"));
  EXPECT_TRUE(inSortedList(T().countryWords, "united kingdom"));
  EXPECT_FALSE(inSortedList(T().countryWords, "united"));
  EXPECT_TRUE(contains(T().citationWords, "art."));
  EXPECT_FALSE(contains(T().citationWords, "Art."));
  EXPECT_TRUE(contains(T().swissCantonCodes, "TI"));
  EXPECT_FALSE(contains(T().swissCantonCodes, "ti"));
  EXPECT_EQ(lookup(T().swissOrgAcronyms, "BAG"), "Bundesamt für Gesundheit");
  EXPECT_EQ(lookup(T().swissOrgAcronyms, "bag"), "");
  EXPECT_EQ(lookup(T().usOrgAcronyms, "State"), "Department of State");
}

TEST(RuleTables, StringSetKeepsOneCopyWithoutFoldingOrTrimming) {
  // Only the second avenue goes, as it is the one exact repeat, so six inputs give five. The order
  // is that of the first bytes: blank 0x20, A 0x41, a 0x61, u 0x75, then ü with 0xC3.
  EXPECT_EQ(stringSet({"avenue", "Avenue", "avenue", " avenue", "über", "uber"}),
            (WordList{" avenue", "Avenue", "avenue", "uber", "über"}));
  EXPECT_TRUE(stringSet({}).empty());
}

TEST(RuleTables, GazetteersDropShortAndRepeatedNames) {
  // A linear search, because gazetteers are ordered by length and a binary search by text could
  // miss entries.
  auto has = [](const Gazetteer& g, std::string_view n) {
    return std::find(g.begin(), g.end(), n) != g.end();
  };
  for (const char* n : {"uae", "usa", "bvi"}) EXPECT_FALSE(has(T().sortedCountries, n)) << n;
  for (const char* n : {"rom", "aja", "rio"}) EXPECT_FALSE(has(T().sortedGlobalCities, n)) << n;
  EXPECT_TRUE(has(T().sortedCountries, "korea, republic of"));
  EXPECT_TRUE(has(T().sortedSwissOrgs, "bundesamt für gesundheit"));
  // Trimming and lowering come before the other two rules: both spellings of Roma become roma and
  // count once, as do those of Zürich. rom has 3 bytes and is dropped, so a name must be longer
  // than minBytes. The 7 bytes of zürich put it before the 4 of roma.
  EXPECT_EQ(buildGazetteer({" Roma ", "roma", "ROM", "Zürich", "ZÜRICH"},
                           {.trim = true, .lower = true, .minBytes = 3}),
            (Gazetteer{"zürich", "roma"}));
  EXPECT_EQ(buildGazetteer({"Ab", "abc", "aB"}, {}), (Gazetteer{"abc", "ab"}));
}

TEST(RuleTables, OrgKeywordSuffixesLeaveOutShortKeywordsLongestFirst) {
  const auto& s = T().orgKeywordSuffixes;
  for (std::size_t i = 1; i < s.size(); ++i) EXPECT_GE(s[i - 1].size(), s[i].size());
  // These seven are the whole difference between the 226 keywords and the 219 suffixes.
  for (const char* w : {"amt", "lab", "ltd", "rat", "sec", "spa", "srl"}) {
    EXPECT_TRUE(inSortedList(T().orgKeywords, w));
    EXPECT_EQ(std::find(s.begin(), s.end(), w), s.end()) << w;
  }
}

TEST(RuleTables, DerivedPatternsJoinTheirPiecesInOrder) {
  EXPECT_EQ(detail::joinPieces({"a", "b\\.", "c"}), "a|b\\.|c");
  EXPECT_EQ(detail::escapeLiteral(R"(a.b+c*d?e(f)g|h[i]j{k}l^m$n\o-p)"),
            R"(a\.b\+c\*d\?e\(f\)g\|h\[i\]j\{k\}l\^m\$n\\o-p)");
  // Longer keys go first because RE2 prefers the earlier alternative. With keys CDF and CDF-GWK in
  // the other order, CDF would win, since the hyphen after it is a word boundary.
  EXPECT_EQ(acronymExpr({"AB", "A.B.C", "ABC"}), R"(\b(?:A\.B\.C|ABC|AB)\b)");
  // RE2 has no lookahead, so the character that ends the suffix is part of the match. That is why
  // the cases below expect a comma after GmbH.
  EXPECT_EQ(companySuffixExpr({"AG", "SA"}), R"(\b(?:AG|SA)(?:\.|$|[\s,;:)\]/]))");
  EXPECT_EQ(companyAmpersandExpr({"& Co"}), R"((?:^|\s)(?:& Co)(?:\.|$|[\s,;:)\]/]))");
  // Case is ignored for the court words and switched back on for the name, so bezirksgericht
  // zürich in lower case finds nothing.
  EXPECT_EQ(courtExpr({"Cour", "Tribunal"}, R"(\s+)", "X"), R"((?i)\b(?:Cour|Tribunal)\s+(?-i:X))");
  EXPECT_EQ(compoundPlaceExpr({"Kanton"}, "X"), R"((?i)\b(?:Kanton)\s+(?-i:X))");
  // The pieces are joined without a separator, and the piece S is replaced by the state
  // alternatives.
  EXPECT_EQ(usCourtExpr({"(?:", "S", ")"}, {"Ala", "N\\.Y"}), "(?:Ala|N\\.Y)");
}

struct PatternCase {
  const char* pattern;
  std::string text;
  Texts want;
  std::size_t group = 0;
};

TEST(RuleTables, DerivedPatternsMatchTheirForms) {
  const PatternCase cases[] = {
      {"companySuffixPattern", "Muster GmbH, Rossi S.p.A. and Foo Ltd.", {"GmbH,", "S.p.A. ", "Ltd."}},
      {"companySuffixPattern", "AGB SAGLIO", {}},
      {"companyAmpersandPattern", "Müller & Söhne, Smith & Co Ltd.", {" & Söhne,", " & Co Ltd."}},
      {"courtPattern",
       "vor dem Bezirksgericht Zürich sowie dem tribunale d’appello di Lugano",
       {"Bezirksgericht Zürich", "tribunale d’appello di Lugano"}},
      {"courtPattern", "bezirksgericht zürich", {}},
      {"compoundPlacePattern", "im Kanton Zürich und Canton de Vaud", {"Kanton Zürich", "Canton de Vaud"}},
      // The longest key wins; a key followed by a letter or digit is no match.
      {"swissAcronymPattern", "CDF-GWK, BAG, BAGX, BAG1, FINMA", {"CDF-GWK", "BAG", "FINMA"}},
      {"usAcronymPattern", "State and SEC and FinCEN and FINCEN", {"SEC", "FinCEN", "FINCEN"}},
      // The written form without a blank after the district is found too.
      {"usCourtPattern",
       "S.D.N.Y. / S.D. N.Y. / D. Mass. / 2d Cir. / D.C. Cir. / Bankr. D. N.J.",
       {"S.D.N.Y.", "S.D. N.Y.", "D. Mass.", "2d Cir.", "D.C. Cir.", "Bankr. D. N.J."}},
  };
  for (const auto& c : cases) {
    const Pattern* p = T().pattern(c.pattern);
    ASSERT_NE(p, nullptr) << c.pattern;
    EXPECT_EQ(found(*p, c.text, c.group), c.want) << c.pattern << " on " << c.text;
  }
}

TEST(RuleTables, IdentityDocumentPatternsTakeTypographicApostrophes) {
  // RE2's \b knows only ASCII word characters and sees no boundary between à and a colon. The
  // accented cases require the keyword to end there all the same, and those with _ or X behind the
  // accent require that it does not.
  const PatternCase cases[] = {
      {"credentialPatterns[21]", "driver's license: AB12345", {"AB12345"}, 1},
      {"credentialPatterns[21]", "driver’s license: AB12345", {"AB12345"}, 1},
      {"credentialPatterns[21]", "driver‘s licence AB12345", {"AB12345"}, 1},
      {"credentialPatterns[22]", "carta d’identita: CA1234567", {"CA1234567"}, 1},
      {"credentialPatterns[22]", "numéro de carte d‘identite: X12345", {"X12345"}, 1},
      {"credentialPatterns[22]", "carta d'identita: CA1234567", {"CA1234567"}, 1},
      // A keyword ending in an accented letter ends at a word boundary too.
      {"credentialPatterns[22]", "carta d’identità: CA1234567", {"CA1234567"}, 1},
      {"credentialPatterns[22]", "N. carta d'identità: CA1234567", {"CA1234567"}, 1},
      {"credentialPatterns[22]", "numéro d’identité : X12345", {"X12345"}, 1},
      {"credentialPatterns[22]", "Numéro de carte d'identité: X12345", {"X12345"}, 1},
      {"credentialPatterns[22]", "carta d'identità_ CA1234567", {}, 1},
      {"credentialPatterns[22]", "n. carta: CA1234567", {"CA1234567"}, 1},
      {"credentialPatterns[18]", "numéro d'assuré: 756-1234", {"756-1234"}, 1},
      {"credentialPatterns[18]", "numero d'assure 756-1234", {"756-1234"}, 1},
      {"credentialPatterns[18]", "Versichertennummer: 80756", {"80756"}, 1},
      {"credentialPatterns[18]", "numéro d'assuréX 756-1234", {}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(found(*T().pattern(c.pattern), c.text, c.group), c.want) << c.pattern << " on " << c.text;
  }
}

TEST(RuleTables, SecretPatternsFindHostingTokens) {
  const std::string gh = "ghp_" + std::string(36, 'a');
  const std::string gl = "glpat-" + std::string(20, 'x');
  EXPECT_EQ(found(T().secretPatterns[2], "token " + gh + " end"), Texts{gh});
  EXPECT_EQ(found(T().secretPatterns[2], "ghx_" + std::string(36, 'a')), Texts{});
  EXPECT_EQ(found(T().secretPatterns[3], "token " + gl + "."), Texts{gl});
  EXPECT_EQ(found(T().secretPatterns[3], "glpat-short"), Texts{});
}

TEST(RuleTables, WordSplitPatternAgreesWithSplitWordsOnTheTables) {
  // Every name of the tables, one text: accents, apostrophes, punctuation and
  // several scripts' letters.
  std::string text;
  for (const auto* g : {&T().sortedCountries, &T().sortedGlobalCities, &T().sortedSwissOrgs,
                        &T().religionTerms, &T().stopWords, &T().formFieldLabelWords}) {
    for (const auto& n : *g) text += n + ", ";
  }
  Texts viaPattern = found(T().wordSplitPattern, text);
  Texts viaSplit;
  for (const Word& w : SplitWords(text)) viaSplit.push_back(w.Text);
  // Compares order and count as well as the words, so a change to either way of splitting has to
  // be made in both.
  EXPECT_EQ(viaPattern, viaSplit);
  EXPECT_EQ(T().wordSplitPattern.expr(), wordSplitPattern);
}

TEST(ConcurrencyRuleTables, FirstUseFromManyThreadsBuildsOnceAndMatches) {
  std::vector<const RuleTables*> seen(8);
  std::vector<std::size_t> counts(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // i is captured by value because the loop goes on changing it. Each thread writes only its own
    // element of vectors that are not resized, so no lock is needed, and the joins come before the
    // results are read. The build itself is met only if nothing earlier in the process has called
    // ruleTables().
    threads.emplace_back([&, i] {
      seen[i] = &ruleTables();
      counts[i] = seen[i]->datePatterns[7].FindAll("2024-01-02 und 2025-03-04").size();
    });
  }
  for (auto& th : threads) th.join();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(counts[i], 2u);
  }
}

}  // namespace
}  // namespace ordavix::pii
