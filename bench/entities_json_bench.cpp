// Times the JSON text of a partial result's entity list: written directly
// (AppendEntitiesJson) against building nlohmann's value and dumping it, as
// the events were written before. Prints the median milliseconds per list.
//
//   build/bin/bench_entities_json [--entities 8000] [--runs 200]
//
// The list looks like a long contract's: names and places with accents,
// dates and amounts, model scores of full double precision.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "internal/pii/entity.h"

namespace {

using ordavix::pii::Entity;

std::vector<Entity> entities(std::size_t n) {
  struct Kind {
    const char* label;
    const char* text;
    const char* source;
  };
  static const Kind kKinds[] = {{"person", "Anna Müller", "ner2"},
                                {"location", "Zürich", "ner2"},
                                {"organization", "Société Générale d'Études SA", "ner2"},
                                {"date", "1. März 2024", ""},
                                {"amount", "CHF 1'250.50", ""},
                                {"person", "Jean-François Lefèvre", "quoted"}};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> score(0.5, 1.0);
  std::vector<Entity> out;
  int64_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Kind& k = kKinds[i % (sizeof kKinds / sizeof *kKinds)];
    const auto len = static_cast<int64_t>(std::strlen(k.text));
    out.push_back({k.label, k.text, at, at + len, score(rng), "", k.source});
    at += len + 37;
  }
  return out;
}

long arg(int argc, char** argv, const char* name, long def) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::strtol(argv[i + 1], nullptr, 10);
  }
  return def;
}

// The median of `runs` timed calls: the machine is shared, and the median
// shrugs off the runs another process interrupted.
template <typename Fn>
double medianMs(int runs, Fn&& fn) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
  return ms[runs / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const auto n = static_cast<std::size_t>(arg(argc, argv, "--entities", 8000));
  const int runs = std::max(1, static_cast<int>(arg(argc, argv, "--runs", 200)));
  const std::vector<Entity> list = entities(n);

  std::string viaValue, direct;
  const auto dumpValue = [&] {
    viaValue = ordavix::pii::EntitiesToJson(list).dump(-1, ' ', false,
                                                       nlohmann::ordered_json::error_handler_t::replace);
  };
  const auto writeDirect = [&] {
    std::string text;  // fresh, as each event's
    ordavix::pii::AppendEntitiesJson(text, list);
    direct = std::move(text);
  };
  dumpValue();
  writeDirect();
  if (viaValue != direct) {
    std::fprintf(stderr, "entities_json: the two texts differ\n");
    return 1;
  }
  const double valueMs = medianMs(runs, dumpValue);
  const double directMs = medianMs(runs, writeDirect);
  std::printf("entities json: %zu entities, %zu bytes\n", n, direct.size());
  std::printf("  build + dump %.3f ms, written directly %.3f ms (%.1fx)\n", valueMs, directMs,
              valueMs / directMs);
  return 0;
}
