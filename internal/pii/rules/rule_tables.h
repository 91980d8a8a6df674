// RuleTables: every read-only table of the rule detectors, the false-positive
// filter, validation and expansion — compiled patterns, sorted word lists,
// gazetteers and small maps — built once in the fixed order of the table
// registry (table_registry.h).
//
// How other code reads a table:
//
//   const RuleTables& t = ruleTables();             // built on first use; call once early at start
//   inSortedList(t.stopWords, lowered)             // word lists: exact bytes, callers lower-case first
//   contains(t.citationWords, "art.")              // sets (labels, citation words, canton codes)
//   lookup(t.swissOrgAcronyms, "BAG")              // maps: "" when the key is absent
//   t.phraseBoundaryWordsFor("de")                 // per-language list, empty for other codes
//   for (const std::string& n : t.sortedCountries) // gazetteers: lower-case, longest first
//   t.vinPattern.FindAll(text)                     // single patterns (see pattern.h for the three uses)
//   t.credentialPatterns[20]                       // a table member: index = its line number - 1,
//                                                  //   named "credentialPatterns[21]"
//
// Word lists are ascending by bytes without duplicates; gazetteers are
// lower-case without duplicates, longest first (equal lengths in source
// order); the unchanged lists (swissPlaces, legalCitationMarkers, ...) keep
// their written order. All offsets the patterns report are byte offsets.
//
// Thread-safety: ruleTables() builds the tables exactly once (a function-local
// static), so concurrent first calls are safe; afterwards everything is
// read-only and shared without locks. A table that fails to build (a pattern
// RE2 refuses, a missing data file) is a defect of the program: ruleTables()
// prints the pattern's name and RE2's message and stops the program. Do not
// call it from a static initialiser: the compiled-in data may not be ready.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/rules/pattern.h"
#include "internal/pii/rules/word_lists.h"

namespace ordavix::pii {

// Exact, case-sensitive keys.
using WordSet = std::set<std::string, std::less<>>;
using StringMap = std::map<std::string, std::string, std::less<>>;
// Language code ("en", "it", "de", "fr") to its word list.
using WordListsByLang = std::map<std::string, WordList, std::less<>>;

bool contains(const WordSet& set, std::string_view key);
// The value of key, or "" when it is absent.
std::string_view lookup(const StringMap& map, std::string_view key);

struct RuleTables {
  // Builds every table in the fixed start-up order. Throws Error on a defect.
  // Prefer ruleTables(); this is for tests.
  static RuleTables Build();

  // Every compiled pattern, in build order (132 rule patterns, then
  // wordSplitPattern), each under its table name ("vinPattern",
  // "credentialPatterns[21]").
  std::vector<const Pattern*> patterns() const;
  // The pattern of that name ("vinPattern", "credentialPatterns[21]"), or nullptr.
  const Pattern* pattern(std::string_view name) const;

  const WordList& phraseBoundaryWordsFor(std::string_view lang) const;

  // Organisation and place patterns assembled from their pieces.
  Pattern companySuffixPattern;
  Pattern companyAmpersandPattern;
  Pattern courtPattern;
  Pattern compoundPlacePattern;
  Gazetteer sortedCountries;
  WordSet nameishLabels;
  // The filter's patterns, each tested against a whole candidate text.
  Pattern citationNumberPattern;
  Pattern citationRefPattern;
  Pattern singleLetterPattern;
  Pattern bracketedMarkPattern;
  Pattern functionWordPattern;
  WordList phraseBoundaryWords;
  WordListsByLang phraseBoundaryWordsByLang;  // "en", "it", "de", "fr"
  WordSet dateLikeLabels;
  WordList roleNouns;
  WordSet citationWords;
  Gazetteer sortedGlobalCities;
  Pattern keywordPhrasePattern;
  Pattern keywordWordPattern;
  Pattern titledPersonPattern;
  // Reference numbers, amounts, dates, credentials, numbers, addresses.
  std::vector<Pattern> referenceNumberPatterns;  // 23 patterns
  Pattern orderNumberPattern;
  std::vector<Pattern> currencyPatterns;    // 4 patterns
  std::vector<Pattern> datePatterns;        // 11 patterns
  std::vector<Pattern> credentialPatterns;  // 26 patterns
  std::vector<Pattern> phonePatterns;       // 3 patterns
  std::vector<Pattern> secretPatterns;      // 20 patterns
  Pattern vinPattern;
  Pattern imeiPattern;
  std::vector<Pattern> gpsPatterns;  // 2 patterns
  Pattern gpsKeywordPattern;
  Pattern numberPattern;
  std::vector<Pattern> addressPatterns;  // 6 patterns
  Pattern cityBeforeDatePattern;
  Pattern postcodePattern;
  // Addresses, web and IP addresses.
  WordList streetWords;
  WordList countryWords;
  std::vector<Pattern> urlPatterns;  // 2 patterns
  std::vector<Pattern> ipPatterns;   // 4 patterns
  Pattern emailPattern;
  // Protected categories and quoted names.
  Gazetteer religionTerms;
  Gazetteer sexualOrientationTerms;
  std::vector<Pattern> quotedNamePatterns;  // 4 patterns
  // The filter's and expansion's word lists.
  WordList titleWords;
  WordList elidedArticles;
  WordList stopWords;
  WordList genericPlaceWords;
  WordList genericOrgWords;
  WordList pronounWords;
  WordList articleWords;
  WordList genericNouns;
  WordList formFieldLabelWords;
  WordList orgKeywords;
  // Swiss bodies, places and plates.
  StringMap swissOrgAcronyms;
  Gazetteer sortedSwissOrgs;
  Pattern swissAcronymPattern;
  WordList locativePrepositions;
  WordSet swissCantonCodes;
  Pattern swissPlatePattern;
  // US courts and bodies.
  Pattern usCourtPattern;
  StringMap usOrgAcronyms;
  Gazetteer sortedUSOrgs;
  Pattern usAcronymPattern;
  // Validation and word splitting.
  Pattern emailValidationPattern;
  Pattern ipv4ShapePattern;
  Pattern ipv6GroupPattern;
  Pattern wordSplitPattern;
  std::vector<std::string> orgKeywordSuffixes;  // orgKeywords over 3 bytes, longest first

  // Used unchanged, in their written order.
  std::vector<std::string> swissPlaces;
  std::vector<std::string> legalCitationMarkers;
  std::vector<std::string> elidedArticlePrefixes;
  std::vector<std::string> courtRolePhrases;
  std::vector<std::string> quoteStopWords;
};

// The process-wide tables, built on the first call (thread-safe). Stops the
// program with a message on stderr when they cannot be built.
const RuleTables& ruleTables();

}  // namespace ordavix::pii
