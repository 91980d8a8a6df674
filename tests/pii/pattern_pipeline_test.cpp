// The pattern detectors inside the post-processing order: identifiers that
// earlier versions of the rules left in clear text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/pii/post_process.h"
#include "tests/pii/entity_checks.h"

namespace ordavix::pii {
namespace {

using ::testing::Contains;
using testing::described;
using testing::entityAt;
using testing::expectOffsetsRoundTrip;
using ::testing::Not;

// The whole order without a model; `model` stands for the merged model findings.
std::vector<std::string> run(const std::string& text, std::vector<Entity> model = {}) {
  PostProcessRun settings{"de", true, nullptr};
  std::vector<Entity> out = postProcessEntities(text, {model}, {0}, false, settings);
  expectOffsetsRoundTrip(text, out);
  return described(out);
}

TEST(PatternPipeline, PhoneNumberBeforeAPostcodeLineStaysAPhoneNumber) {
  // The number used to run on into "8001", so the address rule removed it.
  auto out = run("Telefon: +41 91 123 45 67\n8001 Zürich");
  EXPECT_THAT(out, Contains("phone number|+41 91 123 45 67"));
  EXPECT_THAT(out, Contains("address|8001 Zürich"));
}

TEST(PatternPipeline, EntityOfADroppedAddressStays) {
  // The address runs into the date and is dropped; the place it overlapped stays.
  const std::string text = "Bahnhofstrasse 12 May 2024";
  auto out = run(text, {entityAt(text, "location", "Bahnhofstrasse")});
  EXPECT_THAT(out, Contains("location|Bahnhofstrasse"));
  EXPECT_THAT(out, Contains("date|12 May 2024"));
}

TEST(PatternPipeline, EntityAnAddressOverlapsJoinsIt) {
  const std::string text = "Kanzlei Studio Rossi Via Roma 12, 6900 Lugano";
  auto out = run(text, {entityAt(text, "organization", "Studio Rossi Via Roma")});
  EXPECT_THAT(out, Contains("address|Studio Rossi Via Roma 12, 6900 Lugano"));
  EXPECT_THAT(out, Not(Contains("organization|Studio Rossi Via Roma")));
  // An address that covers a model finding still replaces it.
  const std::string covered = "Kanzlei an der Via Roma 12, 6900 Lugano";
  out = run(covered, {entityAt(covered, "location", "Lugano")});
  EXPECT_THAT(out, Contains("address|Via Roma 12, 6900 Lugano"));
  EXPECT_THAT(out, Not(Contains("location|Lugano")));
}

TEST(PatternPipeline, InvoiceNumberWithNrKeepsTheKeyword) {
  EXPECT_THAT(run("Rechnung Nr. 2024-0117 vom Mai"), Contains("registration number|Nr. 2024-0117"));
  EXPECT_THAT(run("Rechnung 2024-0117 vom Mai"), Contains("registration number|2024-0117"));
}

TEST(PatternPipeline, IdentityNumbersAfterAccentedKeywords) {
  EXPECT_THAT(run("carta d’identità: CA1234567"), Contains("credential|CA1234567"));
  EXPECT_THAT(run("numéro d'assuré: 7561234"), Contains("credential|7561234"));
}

TEST(PatternPipeline, EarlierProtectedFindingKeepsItsLabel) {
  // Both the reference-number and the date rule match; the earlier step wins.
  EXPECT_THAT(run("Akte 12-03-2024"), Contains("registration number|12-03-2024"));
}

}  // namespace
}  // namespace ordavix::pii
