#include "internal/pii/rules/rule_tables.h"

#include <cstdio>
#include <cstdlib>

#include "internal/base/error.h"
#include "internal/pii/rules/derived_patterns.h"
#include "internal/pii/rules/table_data.h"
#include "internal/pii/startup_hooks.h"
#include "internal/pii/words.h"

namespace ordavix::pii {

bool contains(const WordSet& set, std::string_view key) { return set.find(key) != set.end(); }

std::string_view lookup(const StringMap& map, std::string_view key) {
  auto it = map.find(key);
  return it == map.end() ? std::string_view() : std::string_view(it->second);
}

namespace {

std::string onlyLine(std::string_view name) {
  std::vector<std::string> lines = tableLines(name);
  if (lines.size() != 1) throw Error("rule table " + std::string(name) + ": expected one line");
  return lines[0];
}

Pattern single(std::string_view name) { return Pattern(std::string(name), onlyLine(name)); }

// A pattern table: its members are named NAME[1], NAME[2], ... in file order.
std::vector<Pattern> patternTable(std::string_view name) {
  std::vector<Pattern> out;
  for (const std::string& expr : tableLines(name)) {
    out.emplace_back(std::string(name) + "[" + std::to_string(out.size() + 1) + "]", expr);
  }
  return out;
}

WordSet wordSet(std::string_view name) {
  std::vector<std::string> lines = tableLines(name);
  return WordSet(lines.begin(), lines.end());
}

StringMap stringMap(std::string_view name) {
  StringMap out;
  for (auto& [k, v] : tablePairs(name)) {
    if (!out.emplace(std::move(k), std::move(v)).second) {
      throw Error("rule table " + std::string(name) + ": repeated key");
    }
  }
  return out;
}

std::vector<std::string> keysOf(const StringMap& map) {
  std::vector<std::string> keys;
  for (const auto& kv : map) keys.push_back(kv.first);
  return keys;
}

const GazetteerBuild kLowerCase{.trim = false, .lower = true, .minBytes = 0};

}  // namespace

RuleTables RuleTables::Build() {
  RuleTables t;
  // 1. Derived organisation and place patterns.
  t.companySuffixPattern = Pattern("companySuffixPattern", companySuffixExpr(tableLines("companySuffixes")));
  t.companyAmpersandPattern =
      Pattern("companyAmpersandPattern", companyAmpersandExpr(tableLines("companyAmpersandForms")));
  t.courtPattern = Pattern("courtPattern",
                           courtExpr(tableLines("courtWords"), onlyLine("courtConnector"), onlyLine("courtName")));
  t.compoundPlacePattern =
      Pattern("compoundPlacePattern", compoundPlaceExpr(tableLines("placePrefixes"), onlyLine("placeName")));
  // 2. The country table is lower-case already; its 3-byte short forms are dropped.
  t.sortedCountries = buildGazetteer(tableLines("sortedCountries"), {.trim = false, .lower = false, .minBytes = 3});
  // 3-4.
  t.nameishLabels = wordSet("nameishLabels");
  t.citationNumberPattern = single("citationNumberPattern");
  t.citationRefPattern = single("citationRefPattern");
  t.singleLetterPattern = single("singleLetterPattern");
  t.bracketedMarkPattern = single("bracketedMarkPattern");
  t.functionWordPattern = single("functionWordPattern");
  // 5-9.
  t.phraseBoundaryWords = stringSet(tableLines("phraseBoundaryWords"));
  for (const char* lang : {"en", "it", "de", "fr"}) {
    t.phraseBoundaryWordsByLang[lang] = stringSet(tableLines(std::string("phraseBoundaryWordsByLang.") + lang));
  }
  t.dateLikeLabels = wordSet("dateLikeLabels");
  t.roleNouns = stringSet(tableLines("roleNouns"));
  t.citationWords = wordSet("citationWords");
  // 10-11.
  t.sortedGlobalCities = buildGazetteer(tableLines("sortedGlobalCities"), {.trim = true, .lower = true, .minBytes = 3});
  t.keywordPhrasePattern = single("keywordPhrasePattern");
  t.keywordWordPattern = single("keywordWordPattern");
  t.titledPersonPattern = single("titledPersonPattern");
  // 12.
  t.referenceNumberPatterns = patternTable("referenceNumberPatterns");
  t.orderNumberPattern = single("orderNumberPattern");
  t.currencyPatterns = patternTable("currencyPatterns");
  t.datePatterns = patternTable("datePatterns");
  t.credentialPatterns = patternTable("credentialPatterns");
  t.phonePatterns = patternTable("phonePatterns");
  t.secretPatterns = patternTable("secretPatterns");
  t.vinPattern = single("vinPattern");
  t.imeiPattern = single("imeiPattern");
  t.gpsPatterns = patternTable("gpsPatterns");
  t.gpsKeywordPattern = single("gpsKeywordPattern");
  t.numberPattern = single("numberPattern");
  t.addressPatterns = patternTable("addressPatterns");
  t.cityBeforeDatePattern = single("cityBeforeDatePattern");
  t.postcodePattern = single("postcodePattern");
  // 13-14.
  t.streetWords = stringSet(tableLines("streetWords"));
  t.countryWords = stringSet(tableLines("countryWords"));
  t.urlPatterns = patternTable("urlPatterns");
  t.ipPatterns = patternTable("ipPatterns");
  t.emailPattern = single("emailPattern");
  // 15.
  buildLabelThresholds();
  // 16.
  t.religionTerms = buildGazetteer(tableLines("religionTerms"), kLowerCase);
  t.sexualOrientationTerms = buildGazetteer(tableLines("sexualOrientationTerms"), kLowerCase);
  // 17.
  buildLabelSlugs();
  // 18-19.
  t.quotedNamePatterns = patternTable("quotedNamePatterns");
  t.titleWords = stringSet(tableLines("titleWords"));
  t.elidedArticles = stringSet(tableLines("elidedArticles"));
  t.stopWords = stringSet(tableLines("stopWords"));
  t.genericPlaceWords = stringSet(tableLines("genericPlaceWords"));
  t.genericOrgWords = stringSet(tableLines("genericOrgWords"));
  t.pronounWords = stringSet(tableLines("pronounWords"));
  t.articleWords = stringSet(tableLines("articleWords"));
  t.genericNouns = stringSet(tableLines("genericNouns"));
  t.formFieldLabelWords = stringSet(tableLines("formFieldLabelWords"));
  t.orgKeywords = stringSet(tableLines("orgKeywords"));
  // 20-22.
  t.swissOrgAcronyms = stringMap("swissOrgAcronyms");
  t.sortedSwissOrgs = buildGazetteer(tableLines("sortedSwissOrgs"), kLowerCase);
  t.swissAcronymPattern = Pattern("swissAcronymPattern", acronymExpr(keysOf(t.swissOrgAcronyms)));
  t.locativePrepositions = stringSet(tableLines("locativePrepositions"));
  t.swissCantonCodes = wordSet("swissCantonCodes");
  t.swissPlatePattern = single("swissPlatePattern");
  // 23-24.
  t.usCourtPattern = Pattern("usCourtPattern", usCourtExpr(tableLines("usCourtPieces"), tableLines("usStateAbbrevs")));
  t.usOrgAcronyms = stringMap("usOrgAcronyms");
  t.sortedUSOrgs = buildGazetteer(tableLines("sortedUSOrgs"), kLowerCase);
  std::vector<std::string> usKeys = keysOf(t.usOrgAcronyms);
  std::erase(usKeys, "State");  // "State" alone is far too common a word
  t.usAcronymPattern = Pattern("usAcronymPattern", acronymExpr(usKeys));
  // 25-27.
  t.emailValidationPattern = single("emailValidationPattern");
  t.ipv4ShapePattern = single("ipv4ShapePattern");
  t.ipv6GroupPattern = single("ipv6GroupPattern");
  t.wordSplitPattern = Pattern("wordSplitPattern", pii::wordSplitPattern);
  t.orgKeywordSuffixes = longestFirst(t.orgKeywords, 3);

  t.swissPlaces = tableLines("swissPlaces");
  t.legalCitationMarkers = tableLines("legalCitationMarkers");
  t.elidedArticlePrefixes = tableLines("elidedArticlePrefixes");
  t.courtRolePhrases = tableLines("courtRolePhrases");
  t.quoteStopWords = tableLines("quoteStopWords");
  return t;
}

std::vector<const Pattern*> RuleTables::patterns() const {
  std::vector<const Pattern*> out;
  auto add = [&](const Pattern& p) { out.push_back(&p); };
  auto addAll = [&](const std::vector<Pattern>& ps) {
    for (const Pattern& p : ps) out.push_back(&p);
  };
  add(companySuffixPattern);
  add(companyAmpersandPattern);
  add(courtPattern);
  add(compoundPlacePattern);
  add(citationNumberPattern);
  add(citationRefPattern);
  add(singleLetterPattern);
  add(bracketedMarkPattern);
  add(functionWordPattern);
  add(keywordPhrasePattern);
  add(keywordWordPattern);
  add(titledPersonPattern);
  addAll(referenceNumberPatterns);
  add(orderNumberPattern);
  addAll(currencyPatterns);
  addAll(datePatterns);
  addAll(credentialPatterns);
  addAll(phonePatterns);
  addAll(secretPatterns);
  add(vinPattern);
  add(imeiPattern);
  addAll(gpsPatterns);
  add(gpsKeywordPattern);
  add(numberPattern);
  addAll(addressPatterns);
  add(cityBeforeDatePattern);
  add(postcodePattern);
  addAll(urlPatterns);
  addAll(ipPatterns);
  add(emailPattern);
  addAll(quotedNamePatterns);
  add(swissAcronymPattern);
  add(swissPlatePattern);
  add(usCourtPattern);
  add(usAcronymPattern);
  add(emailValidationPattern);
  add(ipv4ShapePattern);
  add(ipv6GroupPattern);
  add(wordSplitPattern);
  return out;
}

const Pattern* RuleTables::pattern(std::string_view name) const {
  for (const Pattern* p : patterns()) {
    if (p->name() == name) return p;
  }
  return nullptr;
}

const WordList& RuleTables::phraseBoundaryWordsFor(std::string_view lang) const {
  static const WordList kNone;
  auto it = phraseBoundaryWordsByLang.find(lang);
  return it == phraseBoundaryWordsByLang.end() ? kNone : it->second;
}

namespace {
RuleTables buildOrStop() {
  try {
    return RuleTables::Build();
  } catch (const Error& e) {
    std::fprintf(stderr, "ordavix: cannot build the rule tables: %s\n", e.what());
    std::abort();
  }
}
}  // namespace

const RuleTables& ruleTables() {
  static const RuleTables tables = buildOrStop();
  return tables;
}

}  // namespace ordavix::pii
