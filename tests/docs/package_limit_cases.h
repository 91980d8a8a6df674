// The package-limit cases every DOCX reader and writer is tried with: entry
// count, declared per-entry size and declared total, each at and past its
// limit. Each suite runs them with its own step and its own expectation.
//
//   for (const auto& c : packageLimitCases()) {
//     writePackage(path, c.entries);
//     ... c.cause.empty() ? accepted : "<step>: " + c.cause ...
//   }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/docs/rewrite_support.h"

namespace ordavix::docs::rewrite_test {

inline const std::string kLimitBody =
    "<w:document><w:body><w:p><w:r><w:t>Hallo</w:t></w:r></w:p></w:body></w:document>";

struct PackageLimitCase {
  const char* name;
  std::vector<CraftedEntry> entries;  // word/document.xml (kLimitBody) first
  std::string cause;                  // "": within the limits; else the refusal, without its step
  // An entry's directory declares more bytes than its data holds: reading
  // only the text does not notice, a full copy refuses the entry as truncated.
  bool declaresMoreThanItHolds = false;
};

// The name of the first entry that declares more than it holds.
inline std::string firstShortEntry(const std::vector<CraftedEntry>& entries) {
  for (const auto& e : entries) {
    if (e.declaredSize && *e.declaredSize > e.data.size()) return e.name;
  }
  return "";
}

inline std::vector<PackageLimitCase> packageLimitCases() {
  constexpr std::uint64_t entryLimit = 104857600;
  auto many = [](int n) {
    std::vector<CraftedEntry> e{{"word/document.xml", kLimitBody}};
    for (int i = 1; i < n; ++i) e.push_back({"f" + std::to_string(i), "x", 0});
    return e;
  };
  auto declared = [](std::vector<std::uint64_t> sizes) {
    std::vector<CraftedEntry> e{{"word/document.xml", kLimitBody}};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      e.push_back({"word/media/big" + std::to_string(i) + ".bin", "x", 0, sizes[i]});
    }
    return e;
  };
  const std::uint64_t body = kLimitBody.size();
  const std::string big0Over =
      "entry \"word/media/big0.bin\" declares 104857601 bytes uncompressed, exceeds 104857600 byte per-entry "
      "limit";
  const std::string big4Over =
      "entry \"word/media/big4.bin\" declares 104857601 bytes uncompressed, exceeds 104857600 byte per-entry "
      "limit";
  const std::string totalOver = "DOCX declared uncompressed total exceeds 524288000 bytes";
  const std::uint64_t L = entryLimit;
  return {
      {"1000 entries", many(1000), ""},
      {"1001 entries", many(1001), "DOCX has 1001 entries, exceeds limit of 1000"},
      {"entry at the limit", declared({L}), "", true},
      {"entry over the limit", declared({L + 1}), big0Over, true},
      // the body's own bytes count too: five full entries and the body pass 500 MiB
      {"total at the limit", declared({L, L, L, L, L - body}), "", true},
      {"total over the limit", declared({L, L, L, L, L + 1 - body}), totalOver, true},
      {"entry test before total test", declared({L, L, L, L, L + 1}), big4Over, true},
  };
}

}  // namespace ordavix::docs::rewrite_test
