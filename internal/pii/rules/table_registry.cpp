/*
 * Describes the rule tables as an ordered list of rows, each tying a name and a kind to the
 * RuleTables member it fills and, where the entries are not used as they stand, to the way they
 * are built. The order is part of the contract: some rows compute their content from members that
 * earlier rows have filled. The list itself holds only names, member pointers and function
 * pointers, so creating it reads no table data. Lookups by name and the size count work from the
 * same rows.
 */
#include "internal/pii/rules/table_registry.h"

#include <algorithm>

#include "internal/pii/rules/derived_patterns.h"
#include "internal/pii/rules/table_data.h"
#include "internal/pii/words.h"

namespace ordavix::pii {
namespace {

using K = TableKind;
using T = RuleTables;

// The map is ordered, so the keys come out ascending by bytes, whatever order the entries were
// inserted in.
std::vector<std::string> keysOf(const StringMap& map) {
  std::vector<std::string> keys;
  for (const auto& kv : map) keys.push_back(kv.first);
  return keys;
}

// For gazetteers whose entries are not known to be lower-case already; RuleTables promises
// lower-case entries to its readers.
constexpr GazetteerBuild kLowerCase{.trim = false, .lower = true, .minBytes = 0};

// Like the helpers below, sets only the pointer that belongs to its kind and leaves the other
// fields at their defaults. TableRow::size() relies on that pairing of kind and pointer.
TableRow pattern(std::string_view name, Pattern T::*member) {
  return {.name = name, .kind = K::Pattern, .pattern = member};
}
// The expression comes from `derive` instead of a data table of the row's own name:
// companySuffixPattern, for example, is put together from companySuffixes. `derive` is a plain
// function pointer, so the lambdas passed here cannot capture anything; what they need must come
// from the data files or from the tables they are handed.
TableRow derived(std::string_view name, Pattern T::*member, std::string (*derive)(const RuleTables&)) {
  return {.name = name, .kind = K::Pattern, .pattern = member, .derive = derive};
}
// One row stands for a whole vector of patterns. splitTail stays off unless a row asks for it,
// which only addressPatterns does.
TableRow patternTable(std::string_view name, std::vector<Pattern> T::*member, bool splitTail = false) {
  return {.name = name, .kind = K::PatternTable, .patterns = member, .splitTail = splitTail};
}
// WordList is the same type as std::vector<std::string>, so a wrong kind still compiles. The
// choice matters: RuleTables promises word lists sorted and without duplicates, but written lists
// in their original order.
TableRow list(std::string_view name, TableKind kind, std::vector<std::string> T::*member) {
  return {.name = name, .kind = kind, .list = member};
}
// Shares the `list` pointer with the word lists; the kind and `how` are what set a gazetteer
// apart.
TableRow gazetteer(std::string_view name, Gazetteer T::*member, GazetteerBuild how) {
  return {.name = name, .kind = K::Gazetteer, .list = member, .gazetteer = how};
}
TableRow set(std::string_view name, WordSet T::*member) {
  return {.name = name, .kind = K::Set, .set = member};
}
TableRow map(std::string_view name, StringMap T::*member) {
  return {.name = name, .kind = K::Map, .map = member};
}

// Rows that read other tables must stay below them: swissAcronymPattern needs swissOrgAcronyms,
// usAcronymPattern needs usOrgAcronyms, and orgKeywordSuffixes needs orgKeywords. Moved above its
// source, such a row would see an empty table and derive from nothing, without an error at this
// point. RuleTables::patterns() also promises wordSplitPattern last, so new pattern rows belong
// before it.
std::vector<TableRow> buildRegistry() {
  return {
      // Organisation and place patterns assembled from their pieces.
      derived("companySuffixPattern", &T::companySuffixPattern,
              [](const T&) { return companySuffixExpr(tableLines("companySuffixes")); }),
      derived("companyAmpersandPattern", &T::companyAmpersandPattern,
              [](const T&) { return companyAmpersandExpr(tableLines("companyAmpersandForms")); }),
      derived("courtPattern", &T::courtPattern,
              [](const T&) {
                // The court words may fill many lines, but the connector and the name are single
                // pieces: a second line in either makes tableLine throw instead of adding an
                // alternative.
                return courtExpr(tableLines("courtWords"), tableLine("courtConnector"),
                                 tableLine("courtName"));
              }),
      derived(
          "compoundPlacePattern", &T::compoundPlacePattern,
          [](const T&) { return compoundPlaceExpr(tableLines("placePrefixes"), tableLine("placeName")); }),
      // The country table is lower-case already; its 3-byte short forms are dropped.
      gazetteer("sortedCountries", &T::sortedCountries, {.trim = false, .lower = false, .minBytes = 3}),
      set("nameishLabels", &T::nameishLabels),
      // The filter's patterns, each tested against a whole candidate text.
      pattern("citationNumberPattern", &T::citationNumberPattern),
      pattern("citationRefPattern", &T::citationRefPattern),
      pattern("singleLetterPattern", &T::singleLetterPattern),
      pattern("bracketedMarkPattern", &T::bracketedMarkPattern),
      pattern("functionWordPattern", &T::functionWordPattern),
      list("phraseBoundaryWords", K::WordList, &T::phraseBoundaryWords),
      {.name = "phraseBoundaryWordsByLang", .kind = K::ListsByLang, .byLang = &T::phraseBoundaryWordsByLang},
      set("dateLikeLabels", &T::dateLikeLabels),
      list("roleNouns", K::WordList, &T::roleNouns),
      set("citationWords", &T::citationWords),
      gazetteer("sortedGlobalCities", &T::sortedGlobalCities, {.trim = true, .lower = true, .minBytes = 3}),
      pattern("keywordPhrasePattern", &T::keywordPhrasePattern),
      pattern("keywordWordPattern", &T::keywordWordPattern),
      pattern("titledPersonPattern", &T::titledPersonPattern),
      // Reference numbers, amounts, dates, credentials, numbers, addresses.
      patternTable("referenceNumberPatterns", &T::referenceNumberPatterns),
      pattern("orderNumberPattern", &T::orderNumberPattern),
      patternTable("currencyPatterns", &T::currencyPatterns),
      patternTable("datePatterns", &T::datePatterns),
      patternTable("credentialPatterns", &T::credentialPatterns),
      patternTable("phonePatterns", &T::phonePatterns),
      patternTable("secretPatterns", &T::secretPatterns),
      pattern("vinPattern", &T::vinPattern),
      pattern("imeiPattern", &T::imeiPattern),
      patternTable("gpsPatterns", &T::gpsPatterns),
      pattern("gpsKeywordPattern", &T::gpsKeywordPattern),
      pattern("numberPattern", &T::numberPattern),
      // Their tails repeat Unicode classes up to 18 times inside a group that
      // repeats up to 5 times: compiled whole, each takes a quarter of a second.
      patternTable("addressPatterns", &T::addressPatterns, /*splitTail=*/true),
      pattern("cityBeforeDatePattern", &T::cityBeforeDatePattern),
      pattern("postcodePattern", &T::postcodePattern),
      list("streetWords", K::WordList, &T::streetWords),
      list("countryWords", K::WordList, &T::countryWords),
      patternTable("urlPatterns", &T::urlPatterns),
      patternTable("ipPatterns", &T::ipPatterns),
      pattern("emailPattern", &T::emailPattern),
      gazetteer("religionTerms", &T::religionTerms, kLowerCase),
      gazetteer("sexualOrientationTerms", &T::sexualOrientationTerms, kLowerCase),
      patternTable("quotedNamePatterns", &T::quotedNamePatterns),
      list("titleWords", K::WordList, &T::titleWords),
      list("elidedArticles", K::WordList, &T::elidedArticles),
      list("stopWords", K::WordList, &T::stopWords),
      list("genericPlaceWords", K::WordList, &T::genericPlaceWords),
      list("genericOrgWords", K::WordList, &T::genericOrgWords),
      list("pronounWords", K::WordList, &T::pronounWords),
      list("articleWords", K::WordList, &T::articleWords),
      list("genericNouns", K::WordList, &T::genericNouns),
      list("formFieldLabelWords", K::WordList, &T::formFieldLabelWords),
      list("orgKeywords", K::WordList, &T::orgKeywords),
      // Swiss bodies, places and plates.
      map("swissOrgAcronyms", &T::swissOrgAcronyms),
      gazetteer("sortedSwissOrgs", &T::sortedSwissOrgs, kLowerCase),
      derived("swissAcronymPattern", &T::swissAcronymPattern,
              [](const T& t) { return acronymExpr(keysOf(t.swissOrgAcronyms)); }),
      list("locativePrepositions", K::WordList, &T::locativePrepositions),
      set("swissCantonCodes", &T::swissCantonCodes),
      pattern("swissPlatePattern", &T::swissPlatePattern),
      // US courts and bodies.
      derived(
          "usCourtPattern", &T::usCourtPattern,
          [](const T&) { return usCourtExpr(tableLines("usCourtPieces"), tableLines("usStateAbbrevs")); }),
      map("usOrgAcronyms", &T::usOrgAcronyms),
      gazetteer("sortedUSOrgs", &T::sortedUSOrgs, kLowerCase),
      derived("usAcronymPattern", &T::usAcronymPattern,
              [](const T& t) {
                // A copy, so removing a key below affects only the pattern; usOrgAcronyms keeps
                // its entries for lookups.
                std::vector<std::string> keys = keysOf(t.usOrgAcronyms);
                // Removes only the key that equals "State" exactly; longer keys containing the
                // word stay, and nothing happens if it is absent.
                std::erase(keys, "State");  // "State" alone is far too common a word
                return acronymExpr(keys);
              }),
      // Validation and word splitting.
      pattern("emailValidationPattern", &T::emailValidationPattern),
      pattern("ipv4ShapePattern", &T::ipv4ShapePattern),
      pattern("ipv6GroupPattern", &T::ipv6GroupPattern),
      derived("wordSplitPattern", &T::wordSplitPattern,
              [](const T&) { return std::string(pii::wordSplitPattern); }),
      {.name = "orgKeywordSuffixes",
       .kind = K::DerivedList,
       .list = &T::orgKeywordSuffixes,
       .deriveList = [](const T& t) { return longestFirst(t.orgKeywords, 3); }},
      // Used unchanged, in their written order.
      list("swissPlaces", K::WrittenList, &T::swissPlaces),
      list("legalCitationMarkers", K::WrittenList, &T::legalCitationMarkers),
      list("elidedArticlePrefixes", K::WrittenList, &T::elidedArticlePrefixes),
      list("courtRolePhrases", K::WrittenList, &T::courtRolePhrases),
      list("quoteStopWords", K::WrittenList, &T::quoteStopWords),
  };
}

}  // namespace

// Counts what the member holds at the moment of the call, so a table not yet built counts as
// empty, except that a single pattern is 1 regardless.
std::size_t TableRow::size(const RuleTables& t) const {
  switch (kind) {
    case K::Pattern:
      return 1;
    case K::PatternTable:
      return (t.*patterns).size();
    case K::Set:
      return (t.*set).size();
    case K::Map:
      return (t.*map).size();
    case K::ListsByLang:
      // Counts languages, not words: lists for "en", "it", "de" and "fr" make 4.
      return (t.*byLang).size();
    // These four kinds share the `list` pointer and meet at the return below the switch. A newly
    // added kind without a case would also end up there and read `list`, so give it its own case
    // if it stores its entries elsewhere.
    case K::WordList:
    case K::Gazetteer:
    case K::WrittenList:
    case K::DerivedList:
      break;
  }
  return (t.*list).size();
}

const std::vector<TableRow>& tableRegistry() {
  // Built once, on the first call, and never changed afterwards, so the row pointers that
  // findTable hands out stay valid while the program runs.
  static const std::vector<TableRow> rows = buildRegistry();
  return rows;
}

const TableRow* findTable(std::string_view name) {
  const std::vector<TableRow>& rows = tableRegistry();
  // Compares whole names, case-sensitively. Rows carry table names only: "credentialPatterns" is
  // found, while "credentialPatterns[21]" gives nullptr.
  auto it = std::find_if(rows.begin(), rows.end(), [&](const TableRow& r) { return r.name == name; });
  return it == rows.end() ? nullptr : &*it;
}

}  // namespace ordavix::pii
