// DetectPINs: the seven pattern groups, their labels, trimming and the merge.
#include "internal/pii/rules/credentials.h"

#include <gtest/gtest.h>

#include "tests/pii/entity_checks.h"

namespace ordavix::pii {
namespace {

using testing::described;
using testing::entityAt;
using testing::expectOffsetsRoundTrip;
using Strings = std::vector<std::string>;

TEST(DetectPINs, EachGroupWithItsLabel) {
  // Each expected string is the label, a bar and the exact value found. An empty list means that
  // the text must give no finding.
  const struct {
    std::string text;
    Strings want;
  } cases[] = {
      // The keyword is never part of the value; PIN patterns 1 and 6 give one entity.
      {"PIN: 1234", {"credential|1234"}},
      {"PIN: 123456789", {}},                                     // nine digits
      {"password: abc", {}},                                      // three characters
      {"Passwort: geheim123; weiter", {"credential|geheim123"}},  // ends before the semicolon
      {"password: s3cret, next", {"credential|s3cret"}},          // and before the comma
      {"mot de passe : Soleil2024", {"credential|Soleil2024"}},
      {"API key: sk-abcdef123456", {"credential|sk-abcdef123456"}},
      {"Allergie: Penicillin\nNext", {"credential|Penicillin"}},
      {"BIC: UBSWCHZH80A", {"credential|UBSWCHZH80A"}},
      {"codice fiscale: RSSMRA85T10A562S", {"credential|RSSMRA85T10A562S"}},
      {"carta d’identità: CA1234567", {"credential|CA1234567"}},
      {"numéro d'assuré: 7561234", {"credential|7561234"}},
      {"IBAN CH93 0076 2011 6238 5295 7", {"credential|CH93 0076 2011 6238 5295 7"}},
      {"Karte 4111 1111 1111 1111", {"credential|4111 1111 1111 1111"}},
      {"AHV-Nr. 756.1234.5678.97", {"credential|756.1234.5678.97"}},
      {"UID CHE-123.456.789", {"credential|CHE-123.456.789"}},
      {"MAC 00:1A:2B:3C:4D:5E", {"credential|00:1A:2B:3C:4D:5E"}},
      {"Telefon: +41 91 123 45 67", {"phone number|+41 91 123 45 67"}},
      {"<tel>+41 91 123 45 67</tel>", {"phone number|+41 91 123 45 67"}},
      {R"("phone": "+41 91 123 45 67")", {"phone number|+41 91 123 45 67"}},
      {"IMEI: 356938035643809", {"credential|356938035643809"}},
      {"VIN: WVWZZZ1JZXW000001", {"vehicle registration number|WVWZZZ1JZXW000001"}},
      {"46.0037° N, 8.9511° E", {"location|46.0037° N, 8.9511° E"}},
      {"GPS: 46.0037, 8.9511", {"location|46.0037, 8.9511"}},
      // A span an earlier group took keeps its label: the card number after "Fax".
      {"Fax: 4111 1111 1111 1111", {"credential|4111 1111 1111 1111"}},
  };
  for (const auto& c : cases) {
    // No entities are passed in, so Merged holds only what the patterns found, after overlaps
    // among those findings were settled.
    MergeResult r = DetectPINs(c.text, {});
    EXPECT_EQ(described(r.Merged), c.want) << c.text;
    // Offsets are bytes, and some rows have multi-byte characters before or inside the value, such
    // as the apostrophe in "d’identità" or the degree sign. Counting characters would shift those
    // spans.
    expectOffsetsRoundTrip(c.text, r.Merged);
    // The score is the same for every group, so it says nothing about which pattern matched.
    for (const Entity& e : r.Merged) EXPECT_EQ(e.Score, 0.95) << c.text;
  }
}

TEST(DetectPINs, PhoneNumbersStayOnTheirLine) {
  // The postcode on the next line must not join the number, and the space and carriage return
  // before a line break are trimmed off. A tab between digits is kept as part of the value. A
  // number broken across lines inside the tag gives no finding, not even its first half.
  const struct {
    std::string text;
    Strings want;
  } cases[] = {
      {"Telefon: +41 91 123 45 67\n8001 Zürich", {"phone number|+41 91 123 45 67"}},
      {"Tel. / phone: 091 123 45 67 \r\nFax", {"phone number|091 123 45 67"}},
      {"Telefon: 091\t123 45 67\n", {"phone number|091\t123 45 67"}},
      {"<tel>+41 91\n123</tel>", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(described(DetectPINs(c.text, {}).Merged), c.want) << c.text;
  }
}

TEST(DetectPINs, ProtectedEntitiesStayAndShorterFindingsGiveWay) {
  const std::string text = "Kontakt Anna Meier PIN: 4321";
  // For each of these labels the existing entity has exactly the span of the PIN finding. Equal
  // length would let the finding replace an unprotected entity, so here only the label keeps it in
  // place.
  for (const char* label :
       {"person", "date", "address", "email", "credential", "registration number", "pin"}) {
    MergeResult r = DetectPINs(text, {entityAt(text, label, "4321")});
    EXPECT_EQ(described(r.Merged), Strings{std::string(label) + "|4321"}) << label;
    // The blocked finding must also be missing from Added, which lists just the findings that made
    // it into Merged.
    EXPECT_TRUE(r.Added.empty()) << label;
  }
  MergeResult r =
      DetectPINs(text, {entityAt(text, "person", "Anna Meier"), entityAt(text, "organization", "432")});
  EXPECT_EQ(described(r.Merged), (Strings{"person|Anna Meier", "credential|4321"}));
  EXPECT_EQ(described(r.Added), Strings{"credential|4321"});
}

}  // namespace
}  // namespace ordavix::pii
