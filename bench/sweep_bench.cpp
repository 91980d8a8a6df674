// The sweep for missed occurrences over growing texts: 100 KB, 1 MB and
// 5 MB of mixed legal text with every twentieth word taken as an entity (so
// that most words of the text are seeds found many times), as saving a
// reviewed document runs it. Prints the time per size and per MB; linear
// growth keeps the time per MB about constant.
//
//   build/bin/bench_sweep [--runs 3]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/mixed_legal_text.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/words.h"

namespace {

using Clock = std::chrono::steady_clock;

double bestMs(int runs, const std::vector<ordavix::pii::Entity>& entities, const std::string& text,
              std::size_t& swept) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto t0 = Clock::now();
    swept = ordavix::pii::SweepMissedOccurrences(text, entities).size();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  double firstPerMB = 0;
  for (std::size_t bytes : {std::size_t{100} << 10, std::size_t{1} << 20, std::size_t{5} << 20}) {
    const std::string text = benchtext::mixedText(bytes);
    std::vector<ordavix::pii::Entity> entities;
    auto words = ordavix::pii::SplitWords(text);
    for (std::size_t i = 0; i < words.size(); i += 20) {
      entities.push_back({"person", words[i].Text, words[i].StartByte, words[i].EndByte, 1, "", ""});
    }
    std::size_t swept = 0;
    const double ms = bestMs(runs, entities, text, swept);
    const double perMB = ms / (static_cast<double>(text.size()) / (1 << 20));
    if (firstPerMB == 0) firstPerMB = perMB;
    std::printf("%8zu bytes, %6zu entities, %7zu swept: %9.1f ms, %8.1f ms per MB (%.2fx the 100 KB rate)\n",
                text.size(), entities.size(), swept, ms, perMB, perMB / firstPerMB);
  }
  return 0;
}
