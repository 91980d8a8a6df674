// table, pattern: dump a rule table; run one rule pattern over stdin.
#include <functional>

#include "internal/pii/rules/rule_tables.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

using nlohmann::ordered_json;
using pii::RuleTables;

ordered_json list(const std::vector<std::string>& entries) { return ordered_json(entries); }

ordered_json sorted(const pii::WordSet& set) { return ordered_json(std::vector<std::string>(set.begin(), set.end())); }

ordered_json object(const pii::StringMap& map) {
  ordered_json out = ordered_json::object();
  for (const auto& [k, v] : map) out[k] = v;
  return out;
}

// Every table that is not a pattern, by its name.
const std::map<std::string, std::function<ordered_json(const RuleTables&)>>& tableDumps() {
  static const std::map<std::string, std::function<ordered_json(const RuleTables&)>> dumps = {
#define ORDAVIX_LIST(member) {#member, [](const RuleTables& t) { return list(t.member); }}
#define ORDAVIX_SET(member) {#member, [](const RuleTables& t) { return sorted(t.member); }}
#define ORDAVIX_MAP(member) {#member, [](const RuleTables& t) { return object(t.member); }}
      ORDAVIX_LIST(sortedCountries), ORDAVIX_LIST(phraseBoundaryWords), ORDAVIX_LIST(roleNouns),
      ORDAVIX_LIST(sortedGlobalCities), ORDAVIX_LIST(streetWords), ORDAVIX_LIST(countryWords),
      ORDAVIX_LIST(religionTerms), ORDAVIX_LIST(sexualOrientationTerms), ORDAVIX_LIST(titleWords),
      ORDAVIX_LIST(elidedArticles), ORDAVIX_LIST(stopWords), ORDAVIX_LIST(genericPlaceWords),
      ORDAVIX_LIST(genericOrgWords), ORDAVIX_LIST(pronounWords), ORDAVIX_LIST(articleWords),
      ORDAVIX_LIST(genericNouns), ORDAVIX_LIST(formFieldLabelWords), ORDAVIX_LIST(orgKeywords),
      ORDAVIX_LIST(sortedSwissOrgs), ORDAVIX_LIST(locativePrepositions), ORDAVIX_LIST(sortedUSOrgs),
      ORDAVIX_LIST(orgKeywordSuffixes), ORDAVIX_LIST(swissPlaces), ORDAVIX_LIST(legalCitationMarkers),
      ORDAVIX_LIST(elidedArticlePrefixes), ORDAVIX_LIST(courtRolePhrases), ORDAVIX_LIST(quoteStopWords),
      ORDAVIX_SET(nameishLabels), ORDAVIX_SET(dateLikeLabels), ORDAVIX_SET(citationWords),
      ORDAVIX_SET(swissCantonCodes), ORDAVIX_MAP(swissOrgAcronyms), ORDAVIX_MAP(usOrgAcronyms),
#undef ORDAVIX_LIST
#undef ORDAVIX_SET
#undef ORDAVIX_MAP
      {"phraseBoundaryWordsByLang",
       [](const RuleTables& t) {
         ordered_json out = ordered_json::object();
         for (const auto& [lang, words] : t.phraseBoundaryWordsByLang) out[lang] = words;
         return out;
       }},
  };
  return dumps;
}

Command table{"table", "table NAME", [](Args& a) {
  std::string name = a.positional("NAME");
  a.done();
  auto it = tableDumps().find(name);
  if (it == tableDumps().end()) throw UsageError("unknown table: " + name);
  printJson(it->second(pii::ruleTables()));
}};

ordered_json spanJson(const pii::Span& s) {
  if (!s.matched()) return nullptr;
  return ordered_json::array({s.Start, s.End});
}

Command pattern{"pattern", "pattern NAME < text", [](Args& a) {
  std::string name = a.positional("NAME");
  a.done();
  const pii::Pattern* p = pii::ruleTables().pattern(name);
  if (!p) throw UsageError("unknown pattern: " + name);
  auto out = ordered_json::array();
  for (const pii::Match& m : p->FindAll(readStdin())) {
    auto groups = ordered_json::array();
    for (const pii::Span& g : m.Groups) groups.push_back(spanJson(g));
    out.push_back({{"start", m.Start}, {"end", m.End}, {"groups", groups}});
  }
  printJson(out);
}};

}  // namespace
}  // namespace ordavix::probe
