// The post-processing with no model over runs of one repeated title ("Dr. Dr.
// Dr. …", "Avv. Avv. …") of growing length, each title run alone and with a
// model person at its end. Prints the time per KB for each length: in a
// linear order it stays flat while the length doubles.
//
//   build/bin/bench_title_runs [--max-kb 256] [--runs 3]
//
// Run it on one core: taskset -c 0 build/bin/bench_title_runs
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal/pii/post_process.h"
#include "internal/pii/rules/rule_tables.h"

namespace {

using namespace ordavix;
using Clock = std::chrono::steady_clock;

const char* arg(int argc, char** argv, const char* name, const char* def) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return def;
}

std::string titleRun(const std::string& title, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + title.size());
  while (s.size() < bytes) s += title;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t maxKb =
      static_cast<std::size_t>(std::max(8, std::atoi(arg(argc, argv, "--max-kb", "256"))));
  const int runs = std::max(1, std::atoi(arg(argc, argv, "--runs", "3")));
  pii::ruleTables();

  for (const char* title : {"Dr. ", "Avv. ", "Prof. Dr. ", "Herr ", "M. "}) {
    for (bool withName : {false, true}) {
      std::printf("\"%s\" repeated%s\n", title, withName ? ", then a model person" : "");
      double firstPerKb = 0;
      for (std::size_t kb = 8; kb <= maxKb; kb *= 2) {
        std::string text = titleRun(title, kb * 1024);
        std::vector<pii::Entity> model;
        if (withName) {
          const int64_t at = static_cast<int64_t>(text.size());
          text += "Hans Muster";
          model.push_back({"person", "Hans Muster", at, at + 11, 0.9, "", ""});
        }
        pii::PostProcessRun run;
        run.Lang = "fr";
        double best = 1e300;
        for (int r = 0; r < runs; ++r) {
          auto a = Clock::now();
          pii::postProcessEntities(text, {model}, {0}, false, run);
          best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        }
        const double perKb = best / static_cast<double>(kb);
        if (firstPerKb == 0) firstPerKb = perKb;
        std::printf("  %5zu KB  %9.2f ms  %7.4f ms/KB  (x%.2f of the 8 KB rate)\n", kb, best, perKb,
                    perKb / firstPerKb);
      }
    }
  }
  return 0;
}
