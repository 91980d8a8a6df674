// Times every rule pattern's FindAll over 1 MB of mixed legal text in four
// languages and prints milliseconds per pattern, marking any pattern that
// takes more than 10 times the median.
//
//   build/bin/bench_rule_patterns [--mb N] [--runs N]
//
// Known to run well above the median:
// - addressPatterns[1..5]: counted repetitions of Unicode classes inside a
//   repeated group ([\p{L}\d \t.'\-]{0,18} within {1,5}) make programs of
//   ~290k instructions; the DFA's states no longer fit RE2's default memory
//   budget and it falls back to slower engines. [4] also starts \p{L}+ at
//   every word.
// - keywordPhrasePattern: a capturing group on a pattern that matches at
//   nearly every capitalised word, so each match pays the group engine.
// - wordSplitPattern: one match per word (about 270k per MB); splitting
//   itself is done by hand and never runs this pattern.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/mixed_legal_text.h"
#include "internal/pii/rules/rule_tables.h"

namespace {

using ordavix::pii::Pattern;

using benchtext::mixedText;

struct Timing {
  const Pattern* pattern;
  double ms;
  std::size_t matches;
};

}  // namespace

int main(int argc, char** argv) {
  double mb = 1;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--mb") mb = std::atof(argv[i + 1]);
    if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  auto t0 = std::chrono::steady_clock::now();
  const auto& tables = ordavix::pii::ruleTables();
  auto t1 = std::chrono::steady_clock::now();
  std::string text = mixedText(static_cast<std::size_t>(mb * 1024 * 1024));
  std::printf("tables built in %.1f ms; text %zu bytes; best of %d runs\n",
              std::chrono::duration<double, std::milli>(t1 - t0).count(), text.size(), runs);

  std::vector<Timing> timings;
  for (const Pattern* p : tables.patterns()) {
    Timing t{p, 1e300, 0};
    for (int r = 0; r < runs; ++r) {
      auto a = std::chrono::steady_clock::now();
      t.matches = p->FindAll(text).size();
      auto b = std::chrono::steady_clock::now();
      t.ms = std::min(t.ms, std::chrono::duration<double, std::milli>(b - a).count());
    }
    timings.push_back(t);
  }
  std::vector<double> sorted;
  for (const auto& t : timings) sorted.push_back(t.ms);
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  double total = 0;
  for (const auto& t : timings) {
    total += t.ms;
    std::printf("%-28s %9.2f ms %8zu matches%s\n", t.pattern->name().c_str(), t.ms, t.matches,
                t.ms > 10 * median ? "   > 10x median" : "");
  }
  std::printf("median %.2f ms, total %.1f ms over %zu patterns\n", median, total, timings.size());
  return 0;
}
