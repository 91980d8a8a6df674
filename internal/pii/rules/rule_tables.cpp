#include "internal/pii/rules/rule_tables.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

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

// Collects the patterns in build order and compiles them in one go. The
// compiles are independent of one another, so they share a few threads (a
// handful of address patterns take most of the time); the first failure in
// build order is the one reported.
class PatternBatch {
 public:
  void add(Pattern& into, std::string name, std::string expr, bool splitTail = false) {
    jobs_.push_back({&into, std::move(name), std::move(expr), splitTail, std::nullopt});
  }
  void single(Pattern& into, std::string_view name) { add(into, std::string(name), onlyLine(name)); }
  // A pattern table: its members are named NAME[1], NAME[2], ... in file order.
  // splitTail: members that end in a counted repetition of a group match it
  // group by group (Pattern::RepeatedTail).
  void table(std::vector<Pattern>& into, std::string_view name, bool splitTail = false) {
    std::vector<std::string> exprs = tableLines(name);
    into.resize(exprs.size());
    for (std::size_t i = 0; i < exprs.size(); ++i) {
      add(into[i], std::string(name) + "[" + std::to_string(i + 1) + "]", std::move(exprs[i]), splitTail);
    }
  }

  void compile() {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t k; (k = next.fetch_add(1)) < jobs_.size();) {
        Job& job = jobs_[k];
        try {
          *job.into = job.splitTail ? Pattern(job.name, job.expr, Pattern::RepeatedTail::Split)
                                    : Pattern(job.name, job.expr);
        } catch (const Error& e) {
          job.error = e;
        }
      }
    };
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < n; ++i) threads.emplace_back(work);
    work();
    for (std::thread& th : threads) th.join();
    for (const Job& job : jobs_) {
      if (job.error) throw *job.error;
    }
  }

 private:
  struct Job {
    Pattern* into;
    std::string name;
    std::string expr;
    bool splitTail;
    std::optional<Error> error;
  };
  std::vector<Job> jobs_;
};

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
  PatternBatch b;  // patterns are registered in order and compiled at the end
  // 1. Derived organisation and place patterns.
  b.add(t.companySuffixPattern, "companySuffixPattern", companySuffixExpr(tableLines("companySuffixes")));
  b.add(t.companyAmpersandPattern, "companyAmpersandPattern",
        companyAmpersandExpr(tableLines("companyAmpersandForms")));
  b.add(t.courtPattern, "courtPattern",
        courtExpr(tableLines("courtWords"), onlyLine("courtConnector"), onlyLine("courtName")));
  b.add(t.compoundPlacePattern, "compoundPlacePattern",
        compoundPlaceExpr(tableLines("placePrefixes"), onlyLine("placeName")));
  // 2. The country table is lower-case already; its 3-byte short forms are dropped.
  t.sortedCountries =
      buildGazetteer(tableLines("sortedCountries"), {.trim = false, .lower = false, .minBytes = 3});
  // 3-4.
  t.nameishLabels = wordSet("nameishLabels");
  b.single(t.citationNumberPattern, "citationNumberPattern");
  b.single(t.citationRefPattern, "citationRefPattern");
  b.single(t.singleLetterPattern, "singleLetterPattern");
  b.single(t.bracketedMarkPattern, "bracketedMarkPattern");
  b.single(t.functionWordPattern, "functionWordPattern");
  // 5-9.
  t.phraseBoundaryWords = stringSet(tableLines("phraseBoundaryWords"));
  for (const char* lang : {"en", "it", "de", "fr"}) {
    t.phraseBoundaryWordsByLang[lang] =
        stringSet(tableLines(std::string("phraseBoundaryWordsByLang.") + lang));
  }
  t.dateLikeLabels = wordSet("dateLikeLabels");
  t.roleNouns = stringSet(tableLines("roleNouns"));
  t.citationWords = wordSet("citationWords");
  // 10-11.
  t.sortedGlobalCities =
      buildGazetteer(tableLines("sortedGlobalCities"), {.trim = true, .lower = true, .minBytes = 3});
  b.single(t.keywordPhrasePattern, "keywordPhrasePattern");
  b.single(t.keywordWordPattern, "keywordWordPattern");
  b.single(t.titledPersonPattern, "titledPersonPattern");
  // 12.
  b.table(t.referenceNumberPatterns, "referenceNumberPatterns");
  b.single(t.orderNumberPattern, "orderNumberPattern");
  b.table(t.currencyPatterns, "currencyPatterns");
  b.table(t.datePatterns, "datePatterns");
  b.table(t.credentialPatterns, "credentialPatterns");
  b.table(t.phonePatterns, "phonePatterns");
  b.table(t.secretPatterns, "secretPatterns");
  b.single(t.vinPattern, "vinPattern");
  b.single(t.imeiPattern, "imeiPattern");
  b.table(t.gpsPatterns, "gpsPatterns");
  b.single(t.gpsKeywordPattern, "gpsKeywordPattern");
  b.single(t.numberPattern, "numberPattern");
  // Their tails repeat Unicode classes up to 18 times inside a group that
  // repeats up to 5 times: compiled whole, each takes a quarter of a second.
  b.table(t.addressPatterns, "addressPatterns", /*splitTail=*/true);
  b.single(t.cityBeforeDatePattern, "cityBeforeDatePattern");
  b.single(t.postcodePattern, "postcodePattern");
  // 13-14.
  t.streetWords = stringSet(tableLines("streetWords"));
  t.countryWords = stringSet(tableLines("countryWords"));
  b.table(t.urlPatterns, "urlPatterns");
  b.table(t.ipPatterns, "ipPatterns");
  b.single(t.emailPattern, "emailPattern");
  // 15.
  buildLabelThresholds();
  // 16.
  t.religionTerms = buildGazetteer(tableLines("religionTerms"), kLowerCase);
  t.sexualOrientationTerms = buildGazetteer(tableLines("sexualOrientationTerms"), kLowerCase);
  // 17.
  buildLabelSlugs();
  // 18-19.
  b.table(t.quotedNamePatterns, "quotedNamePatterns");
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
  b.add(t.swissAcronymPattern, "swissAcronymPattern", acronymExpr(keysOf(t.swissOrgAcronyms)));
  t.locativePrepositions = stringSet(tableLines("locativePrepositions"));
  t.swissCantonCodes = wordSet("swissCantonCodes");
  b.single(t.swissPlatePattern, "swissPlatePattern");
  // 23-24.
  b.add(t.usCourtPattern, "usCourtPattern",
        usCourtExpr(tableLines("usCourtPieces"), tableLines("usStateAbbrevs")));
  t.usOrgAcronyms = stringMap("usOrgAcronyms");
  t.sortedUSOrgs = buildGazetteer(tableLines("sortedUSOrgs"), kLowerCase);
  std::vector<std::string> usKeys = keysOf(t.usOrgAcronyms);
  std::erase(usKeys, "State");  // "State" alone is far too common a word
  b.add(t.usAcronymPattern, "usAcronymPattern", acronymExpr(usKeys));
  // 25-27.
  b.single(t.emailValidationPattern, "emailValidationPattern");
  b.single(t.ipv4ShapePattern, "ipv4ShapePattern");
  b.single(t.ipv6GroupPattern, "ipv6GroupPattern");
  b.add(t.wordSplitPattern, "wordSplitPattern", std::string(pii::wordSplitPattern));
  t.orgKeywordSuffixes = longestFirst(t.orgKeywords, 3);

  t.swissPlaces = tableLines("swissPlaces");
  t.legalCitationMarkers = tableLines("legalCitationMarkers");
  t.elidedArticlePrefixes = tableLines("elidedArticlePrefixes");
  t.courtRolePhrases = tableLines("courtRolePhrases");
  t.quoteStopWords = tableLines("quoteStopWords");
  b.compile();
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
