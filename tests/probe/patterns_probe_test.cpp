// ordavix-probe rule for the pattern detectors, and rules over a letter
// that mixes German, French, Italian and English.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/probe_runner.h"
#include "tests/support/test_models.h"

namespace ordavix {
namespace {

using nlohmann::json;
using ::testing::Contains;
using testing::RunProbe;

// "label|text" of each entity of a probe answer, after checking its offsets against the input.
std::vector<std::string> described(const std::string& input, const std::string& out) {
  // Any answer that isn't JSON makes json::parse throw, so callers assert the exit code first.
  std::vector<std::string> d;
  for (const json& e : json::parse(out)) {
    // Offsets count bytes, with end exclusive. In "99 €" the euro sign alone takes three bytes, so
    // an answer that counted characters would fail the comparison below.
    const auto start = e["start"].get<std::size_t>(), end = e["end"].get<std::size_t>();
    // The function returns a value, so the fatal ASSERT macros can't be used here. A mismatch is
    // recorded and the remaining entities are still collected.
    EXPECT_EQ(input.substr(start, end - start), e["text"].get<std::string>());
    d.push_back(e["label"].get<std::string>() + "|" + e["text"].get<std::string>());
  }
  return d;
}

// The wanted lists are compared in order, and that order is the rule's own rather than the order
// in the text: 4A_123/2024 comes before 2024-0117, and the full date before ", 2019".
TEST(ProbeRule, PatternDetectors) {
  const struct {
    const char* rule;
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {"DetectReferenceNumbers",
       "Rechnung 2024-0117, Urteil 4A_123/2024",
       {"registration number|4A_123/2024", "registration number|2024-0117"}},
      {"DetectCurrencyAmounts",
       "CHF 1'250.00 oder 99 €",
       {"currency amount|CHF 1'250.00", "currency amount|99 €"}},
      {"DetectDates", "Lugano, 2019 und 12.03.2024", {"date|12.03.2024", "date|, 2019"}},
      {"DetectCityBeforeDate", "Lugano, 3 marzo 2024", {"address|Lugano"}},
      {"DetectPINs",
       "PIN: 1234\nTelefon: +41 91 123 45 67\n8001 Zürich",
       {"credential|1234", "phone number|+41 91 123 45 67"}},
      {"DetectAddresses", "Via Roma 12, 6900 Lugano", {"address|Via Roma 12, 6900 Lugano"}},
      {"DetectURLs", "(see https://www.example.com/a).", {"website|https://www.example.com/a"}},
      {"DetectIPs", "host 10.0.0.1", {"ip address|10.0.0.1"}},
      {"DetectEmails", "an info@example.ch.", {"email|info@example.ch"}},
  };
  // ASSERT_EQ on the exit code ends the whole test at the first rule that fails to run, whereas a
  // wrong answer only marks its own row and the loop goes on.
  for (const auto& c : cases) {
    auto r = RunProbe({"rule", c.rule}, c.text);
    ASSERT_EQ(r.code, 0) << c.rule << ": " << r.err;
    EXPECT_EQ(described(c.text, r.out), c.want) << c.rule;
  }
}

// With the city already listed as a location at bytes 0 to 6, the city rule adds nothing, though
// the same text without a list gives address|Lugano in the test above.
TEST(ProbeRule, EntitiesFileIsTheCurrentList) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() + "/e.json",
                     R"([{"label":"location","text":"Lugano","start":0,"end":6,"score":0.9}])");
  const std::string text = "Lugano, 3 marzo 2024";
  auto r = RunProbe({"rule", "DetectCityBeforeDate", "--entities", dir.path() + "/e.json"}, text);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), json::array());
  // Expansion returns the whole list, the address grown over the date piece.
  testing::WriteFile(dir.path() + "/a.json",
                     R"([{"label":"address","text":"Lugano","start":0,"end":6,"score":0.85}])");
  r = RunProbe({"rule", "ExpandAddressEntities", "--entities", dir.path() + "/a.json"}, text);
  ASSERT_EQ(r.code, 0) << r.err;
  // The helper also checks the offsets, so the grown entity must span the full 20 bytes of the
  // text and not just carry the longer string.
  EXPECT_EQ(described(text, r.out), std::vector<std::string>{"address|Lugano, 3 marzo 2024"});
}

TEST(ProbeRules, MixedLanguageLetter) {
  // Binary mode keeps the letter's bytes as stored, which the offsets in the answer are checked
  // against.
  std::ifstream in(testing::SourceDir() + "/tests/fixtures/letters/mixed_letter.txt", std::ios::binary);
  ASSERT_TRUE(in) << "fixture missing";
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string letter = buffer.str();
  auto r = RunProbe({"rules"}, letter);
  ASSERT_EQ(r.code, 0) << r.err;
  // This checks the offsets of every entity found, including those the list below doesn't name.
  const auto found = described(letter, r.out);
  for (const char* want : {
           "credential|CH93 0076 2011 6238 5295 7",  // IBAN
           "credential|4111 1111 1111 1111",         // card number
           "phone number|+41 91 123 45 67",
           "date|12.03.2024",
           "date|3 marzo 2024",
           "date|15 aprile 2024",
           "address|Via Nassa 5, 6900 Lugano",
           "address|Hauptstrasse 5, 8001 Zürich",
           "email|avocat@studio-bianchi.ch",
           "website|www.studio-bianchi.ch",
           "website|https://portal.example.com/files",
           "registration number|Nr. 2024-0117",
           "currency amount|CHF 1'250.00",
       }) {
    // Contains ignores order and accepts further entities, so a new rule that finds more in the
    // letter doesn't break this test. A lost or differently cut entity does.
    EXPECT_THAT(found, Contains(want));
  }
}

}  // namespace
}  // namespace ordavix
