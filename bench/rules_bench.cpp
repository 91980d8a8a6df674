// The post-processing with no model over 1 MB of mixed legal text in four
// languages: every rule step, the filter and expansion, as `ordavix-probe
// rules --round` runs them. Prints the one-time table build, the best of
// several runs of the whole order, and the time of every step on that text.
//
//   build/bin/bench_rules [--mb 1] [--runs 3] [--lang unknown] [--write FILE]
//
// --write stores the text (for timing the probe itself, see
// bench/rules_probe_time.sh). Run it on one core: taskset -c 0 build/bin/bench_rules
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/mixed_legal_text.h"
#include "internal/pii/post_process.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/steps.h"

namespace {

using namespace ordavix;
using Clock = std::chrono::steady_clock;

const char* arg(int argc, char** argv, const char* name, const char* def) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return def;
}

double bestMs(int runs, const std::function<void()>& fn) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto a = Clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - a).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const double mb = std::atof(arg(argc, argv, "--mb", "1"));
  const int runs = std::max(1, std::atoi(arg(argc, argv, "--runs", "3")));
  const std::string lang = arg(argc, argv, "--lang", "unknown");
  const std::string text = benchtext::mixedText(static_cast<std::size_t>(mb * 1024 * 1024));
  if (const char* out = arg(argc, argv, "--write", nullptr)) {
    std::ofstream(out, std::ios::binary) << text;
    std::printf("wrote %zu bytes to %s\n", text.size(), out);
    return 0;
  }

  auto t0 = Clock::now();
  pii::ruleTables();
  const double tablesMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

  pii::PostProcessRun run;
  run.Lang = lang;
  run.SkipNumbers = false;
  std::vector<pii::Entity> result;
  // The first run also builds the gazetteer searches; count it separately.
  const double firstMs = bestMs(1, [&] { result = pii::postProcessEntities(text, {{}}, {0}, false, run); });
  const double wholeMs =
      bestMs(runs, [&] { result = pii::postProcessEntities(text, {{}}, {0}, false, run); });

  std::printf("text %zu bytes, lang %s; rule tables built once in %.1f ms\n", text.size(), lang.c_str(),
              tablesMs);
  std::printf("post-processing, all steps: first run %.1f ms, best of %d runs %.1f ms, %zu entities\n",
              firstMs, runs, wholeMs, result.size());

  // Every step of the order over the final list (the lists they meet in the
  // order are a little shorter, so these are upper bounds), in order.
  auto added = [&](pii::MergeResult (*step)(std::string_view, const std::vector<pii::Entity>&)) {
    return step(text, result).Added.size();
  };
  struct Step {
    const char* name;
    std::function<std::size_t()> run;
  } steps[] = {
      {"FilterFalsePositivesWithLang",
       [&] { return result.size() - pii::FilterFalsePositivesWithLang(result, text, lang).size(); }},
      {"DetectKeywordEntities", [&] { return pii::DetectKeywordEntities(text, {}).Added.size(); }},
      {"DetectTitledPersonsWithLang",
       [&] { return pii::DetectTitledPersonsWithLang(text, result, lang).Added.size(); }},
      {"DetectReferenceNumbers", [&] { return added(pii::DetectReferenceNumbers); }},
      {"DetectCurrencyAmounts", [&] { return added(pii::DetectCurrencyAmounts); }},
      {"DetectDates", [&] { return added(pii::DetectDates); }},
      {"DetectCityBeforeDate", [&] { return pii::DetectCityBeforeDate(text, result).size(); }},
      {"DetectEmails", [&] { return added(pii::DetectEmails); }},
      {"DetectPINs", [&] { return added(pii::DetectPINs); }},
      {"DetectNumbers", [&] { return pii::DetectNumbers(text, result).size(); }},
      {"DetectAddresses", [&] { return added(pii::DetectAddresses); }},
      {"ExpandAddressEntities", [&] { return pii::ExpandAddressEntities(text, result).size(); }},
      {"DetectSwissPlaces", [&] { return pii::DetectSwissPlaces(text, result).size(); }},
      {"DetectCountries", [&] { return pii::DetectCountries(text, result).size(); }},
      {"DetectGlobalCities", [&] { return pii::DetectGlobalCities(text, result).size(); }},
      {"DetectCompoundPlaces", [&] { return pii::DetectCompoundPlaces(text, result).size(); }},
      {"DetectCompaniesBySuffix", [&] { return pii::DetectCompaniesBySuffix(text, result).size(); }},
      {"DetectSwissOrgs", [&] { return pii::DetectSwissOrgs(text, result).size(); }},
      {"DetectUSFederalOrgs", [&] { return pii::DetectUSFederalOrgs(text, result).size(); }},
      {"DetectCompoundCourts", [&] { return pii::DetectCompoundCourts(text, result).size(); }},
      {"DetectUSCourts", [&] { return pii::DetectUSCourts(text, result).size(); }},
      {"DetectReligions", [&] { return pii::DetectReligions(text, result).size(); }},
      {"DetectSexualOrientation", [&] { return pii::DetectSexualOrientation(text, result).size(); }},
      {"DetectSwissPlates", [&] { return pii::DetectSwissPlates(text, result).size(); }},
      {"DetectURLs", [&] { return added(pii::DetectURLs); }},
      {"DetectIPs", [&] { return added(pii::DetectIPs); }},
      {"DetectQuotedNames", [&] { return pii::DetectQuotedNames(text, result).size(); }},
      {"ExpandEntities", [&] { return pii::ExpandEntities(result, text).size() - result.size(); }},
  };
  double sum = 0;
  for (const Step& s : steps) {
    std::size_t n = 0;
    const double ms = bestMs(runs, [&] { n = s.run(); });
    sum += ms;
    std::printf("  %-28s %8.2f ms  %7zu found\n", s.name, ms, n);
  }
  std::printf("  all steps together             %8.2f ms\n", sum);
  // The first run of a process also builds RE2's lazy automata and the
  // rules' shared searches; later runs (a detection's partial results) do not.
  std::printf("goal: all steps under 1000 ms per MB on one core: warm %s, first run %s\n",
              wholeMs < 1000 * mb ? "met" : "NOT met", firstMs < 1000 * mb ? "met" : "NOT met");
  return 0;
}
