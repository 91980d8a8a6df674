// Times the false-positive filter and the five organisation detectors over
// about 1 MB of mixed legal text, with model-like candidates on every
// capitalised word run and every number, and prints milliseconds per pass.
//
//   build/bin/bench_filter_orgs [--mb N] [--runs N] [--every N]
//
// --every 1 (the default) makes a candidate of every capitalised word run and
// every number, about 90,000 per MB, far denser than any model finds; --every 8
// gives about one candidate per 90 bytes, near what a dense legal text yields.
// One pass is what a post-processing call spends in these steps: the
// filter over the candidates, the five detectors one after another (each
// seeing the additions of the ones before), and the filter over the result.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/mixed_legal_text.h"
#include "internal/base/unicode.h"
#include "internal/pii/entity.h"
#include "internal/pii/rules/filter.h"
#include "internal/pii/rules/organisations.h"
#include "internal/pii/rules/rule_tables.h"

namespace {

using ordavix::pii::Entity;
namespace unicode = ordavix::unicode;

// Runs of one to three capitalised words become persons, organisations and
// locations in turn; runs of digits become amounts, phone numbers and dates;
// of each kind, every `every`-th run is taken.
std::vector<Entity> candidates(const std::string& text, std::size_t every) {
  static const char* const kNameLabels[] = {"person", "organization", "location"};
  static const char* const kNumberLabels[] = {"amount", "phone number", "date"};
  std::vector<Entity> out;
  std::size_t names = 0, numbers = 0;
  for (std::size_t i = 0; i < text.size();) {
    unicode::Decoded d = unicode::DecodeAt(text, i);
    bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n';
    if (wordStart && unicode::IsUpper(d.cp)) {
      std::size_t end = i, words = 0;
      while (end < text.size() && words < 3 && unicode::IsUpper(unicode::DecodeAt(text, end).cp)) {
        while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
        ++words;
        if (end + 1 < text.size() && text[end] == ' ') ++end;
      }
      while (end > i && text[end - 1] == ' ') --end;
      if (names++ % every == 0)
        out.push_back({kNameLabels[names / every % 3], text.substr(i, end - i), static_cast<int64_t>(i),
                       static_cast<int64_t>(end), 0.8, "", ""});
      i = end;
    } else if (text[i] >= '0' && text[i] <= '9') {
      std::size_t end = i;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
      if (numbers++ % every == 0)
        out.push_back({kNumberLabels[numbers / every % 3], text.substr(i, end - i), static_cast<int64_t>(i),
                       static_cast<int64_t>(end), 0.8, "", ""});
      i = end;
    } else {
      i += d.len;
    }
  }
  return out;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  double mb = 1;
  int runs = 5;
  std::size_t every = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mb") == 0) mb = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--every") == 0)
      every = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
  }
  const std::string text = benchtext::mixedText(static_cast<std::size_t>(mb * (1 << 20)));
  const std::vector<Entity> found = candidates(text, every);
  ordavix::pii::ruleTables();
  // Build the detectors' gazetteer indexes before timing.
  ordavix::pii::DetectSwissOrgs("Bundesamt", {});
  ordavix::pii::DetectUSFederalOrgs("Agency", {});
  ordavix::pii::DetectCompoundCourts("Tribunale di Lugano", {});

  using Detector = std::vector<Entity> (*)(std::string_view, const std::vector<Entity>&);
  const std::pair<const char*, Detector> detectors[] = {
      {"DetectCompaniesBySuffix", ordavix::pii::DetectCompaniesBySuffix},
      {"DetectSwissOrgs", ordavix::pii::DetectSwissOrgs},
      {"DetectUSFederalOrgs", ordavix::pii::DetectUSFederalOrgs},
      {"DetectCompoundCourts", ordavix::pii::DetectCompoundCourts},
      {"DetectUSCourts", ordavix::pii::DetectUSCourts},
  };
  constexpr std::size_t kSteps = std::size(detectors) + 2;
  std::vector<double> best(kSteps, 1e300), total;
  std::vector<std::size_t> counts(kSteps);
  for (int r = 0; r < runs; ++r) {
    auto pass = std::chrono::steady_clock::now();
    auto t0 = pass;
    std::vector<Entity> list = ordavix::pii::FilterFalsePositivesWithLang(found, text, "unknown");
    best[0] = std::min(best[0], msSince(t0));
    counts[0] = list.size();
    for (std::size_t d = 0; d < std::size(detectors); ++d) {
      t0 = std::chrono::steady_clock::now();
      std::vector<Entity> added = detectors[d].second(text, list);
      best[d + 1] = std::min(best[d + 1], msSince(t0));
      counts[d + 1] = added.size();
      // The post-processing's own work between the steps, not timed per step.
      list.insert(list.end(), added.begin(), added.end());
      list = ordavix::pii::sortEntitiesByStart(std::move(list));
    }
    t0 = std::chrono::steady_clock::now();
    list = ordavix::pii::FilterFalsePositivesWithLang(list, text, "unknown");
    best[kSteps - 1] = std::min(best[kSteps - 1], msSince(t0));
    counts[kSteps - 1] = list.size();
    total.push_back(msSince(pass));
  }
  std::sort(total.begin(), total.end());
  std::printf("text %zu bytes, %zu candidates, %d runs (best of runs per step)\n", text.size(), found.size(),
              runs);
  std::printf("  %-28s %9.2f ms  kept %zu\n", "filter (candidates)", best[0], counts[0]);
  for (std::size_t d = 0; d < std::size(detectors); ++d)
    std::printf("  %-28s %9.2f ms  added %zu\n", detectors[d].first, best[d + 1], counts[d + 1]);
  std::printf("  %-28s %9.2f ms  kept %zu\n", "filter (final list)", best[kSteps - 1], counts[kSteps - 1]);
  double steps = 0;
  for (double b : best) steps += b;
  std::printf("steps: %.2f ms (sum of the best per step)\n", steps);
  std::printf(
      "pass: median %.2f ms, best %.2f ms with the merging and sorting between the steps (goal for the "
      "steps: < 200 ms per MB)\n",
      total[total.size() / 2], total.front());
  return 0;
}
