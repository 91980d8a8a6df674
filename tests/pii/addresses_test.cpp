// Street addresses: detection, the merge with existing entities, and growth
// over neighbouring address parts.
#include "internal/pii/rules/addresses.h"

#include <gtest/gtest.h>

#include "tests/pii/entity_checks.h"

namespace ordavix::pii {
namespace {

using testing::described;
using testing::entityAt;
using testing::expectOffsetsRoundTrip;
using Strings = std::vector<std::string>;

// Runs tables of short texts through address detection and compares the outcome as "label|text"
// strings. For the merge tests, place turns Existing pairs into entities located in the text, and
// DetectAddresses combines them with the addresses it finds. ExpandAddressEntities is tested on
// its own, starting from an entity that covers just part of an address, and isAddressLikePart on
// single pieces of text. Expected texts are exact, so a stray comma, space or full stop at either
// end counts as a failure.
struct Existing {
  const char* text;
  const char* label;
};

std::vector<Entity> place(const std::string& text, const std::vector<Existing>& existing) {
  std::vector<Entity> out;
  // The entities keep the order of the table, which matters because the expected lists are
  // compared in order.
  for (const auto& x : existing) out.push_back(entityAt(text, x.label, x.text));
  return out;
}

// Closing punctuation stays outside the address, and a line above it is not drawn in: "Herrn
// Keller" is left out while the postcode and town on the next line are found.
TEST(DetectAddresses, FourLanguagesAndPostcodes) {
  testing::runCases(
      DetectAddresses,
      {
          {"Via Roma 12, 6900 Lugano",
           {"address|Via Roma 12, 6900 Lugano"}},  // "6900 Lugano" inside gives way
          {"Piazza della Riforma 1, 6900 Lugano.", {"address|Piazza della Riforma 1, 6900 Lugano"}},
          {"Hauptstrasse 5, 8001 Zürich", {"address|Hauptstrasse 5, 8001 Zürich"}},
          {"15 rue de la Paix, 75002 Paris, FR 75002", {"address|15 rue de la Paix, 75002 Paris, FR 75002"}},
          // Found by the house-number-first and the street-type pattern: one address.
          {"15 Rue de Lausanne, 1000 Lausanne", {"address|15 Rue de Lausanne, 1000 Lausanne"}},
          {"12 Baker Street, London;", {"address|12 Baker Street, London"}},
          {"Lungomare 5, 47921 Rimini", {"address|Lungomare 5, 47921 Rimini"}},
          {"Herrn Keller\n8001 Zürich", {"address|8001 Zürich"}},
          {"5 Ab,1", {"address|5 Ab,1"}},  // six bytes
          {"5 Rd, x", {}},
          {"nothing here", {}},
      });
}

TEST(DetectAddresses, MergeWithExistingEntities) {
  // Existing entities that survive come first in want, in their given order, and added addresses
  // follow, even where the address stands earlier in the text. Dates and registration numbers win
  // over an address: it is cut back to a comma before them or dropped. In "Bahnhofstrasse 12 May
  // 2024" the number 12 belongs to the date and no comma precedes it, so no address remains. Other
  // labels are replaced when covered and merged when they only overlap.
  const struct {
    const char* what;
    std::string text;
    std::vector<Existing> existing;
    Strings want;  // the merged list
  } cases[] = {
      {"cut at the comma before a date inside",
       "Via Roma 12, 6900 Lugano, 3 maggio 2024",
       {{"3 maggio 2024", "date"}},
       {"date|3 maggio 2024", "address|Via Roma 12, 6900 Lugano"}},
      {"a date inside without a comma before it: dropped",
       "Bahnhofstrasse 12 May 2024",
       {{"12 May 2024", "date"}},
       {"date|12 May 2024"}},
      {"a registration number at its start: dropped",
       "Via Roma 12, 6900 Lugano",
       {{"Via Roma", "registration number"}},
       {"registration number|Via Roma"}},
      {"a person it covers is replaced",
       "Via Mario Rossi 3, Lugano",
       {{"Mario Rossi", "person"}},
       {"address|Via Mario Rossi 3, Lugano"}},
      {"a place it covers is replaced",
       "Via Roma 12, 6900 Lugano",
       {{"Lugano", "location"}, {"Roma", "location"}},
       {"address|Via Roma 12, 6900 Lugano"}},
      // An entity gives way only to an address that is added.
      {"an address dropped for a date leaves the place",
       "Bahnhofstrasse 12 May 2024",
       {{"Bahnhofstrasse", "location"}, {"12 May 2024", "date"}},
       {"location|Bahnhofstrasse", "date|12 May 2024"}},
      // An unprotected entity it only overlaps joins it: the address is the
      // union of both, so nothing either covered stays in clear.
      {"a longer organisation it overlaps joins it",
       "Studio Rossi Via Roma 12, 6900 Lugano",
       {{"Studio Rossi Via Roma", "organization"}},
       {"address|Studio Rossi Via Roma 12, 6900 Lugano"}},
      {"a partly overlapping organisation after a comma joins it",
       "Via Roma 12, Lugano Consulting SA",
       {{"Lugano Consulting SA", "organization"}},
       {"address|Via Roma 12, Lugano Consulting SA"}},
      {"a place over its start joins it, the person before stays",
       "Anna Meier wohnt an der Bahnhofstrasse 12, 8001 Zürich, seit 2019.",
       {{"Anna Meier", "person"}, {"der Bahnhofstrasse", "location"}},
       {"person|Anna Meier", "address|der Bahnhofstrasse 12, 8001 Zürich"}},
      {"entities reached through a joined one join too",
       "Kanzlei Studio Rossi Via Roma 12, 6900 Lugano",
       {{"Kanzlei Studio", "organization"}, {"Studio Rossi Via", "organization"}},
       {"address|Kanzlei Studio Rossi Via Roma 12, 6900 Lugano"}},
      {"a union that would reach a date: cut before the entity instead",
       "Via Roma 12, 6900 Lugano, Lugano Consulting 2024",
       {{"2024", "date"}, {"Lugano Consulting 2024", "organization"}},
       {"date|2024", "organization|Lugano Consulting 2024", "address|Via Roma 12, 6900 Lugano"}},
  };
  for (const auto& c : cases) {
    MergeResult r = DetectAddresses(c.text, place(c.text, c.existing));
    EXPECT_EQ(described(r.Merged), c.want) << c.what;
    // The strings above hold labels and texts only, so a merged entity with wrong offsets would
    // pass without this check.
    expectOffsetsRoundTrip(c.text, r.Merged);
  }
}

TEST(DetectAddresses, NeverRemovesAProtectedEntity) {
  // The postcode-and-town candidate that holds the entity is dropped; the
  // street before it, found on its own, is added.
  const std::string text = "Via Roma 12 6900 Lugano";
  // These are the protected labels; each has to survive unchanged although an address candidate
  // covers it.
  for (const char* label : {"date", "email", "credential", "registration number", "pin"}) {
    MergeResult r = DetectAddresses(text, {entityAt(text, label, "6900")});
    EXPECT_EQ(described(r.Merged), (Strings{std::string(label) + "|6900", "address|Via Roma 12"})) << label;
  }
  // Unprotected, the same entity gives way to the address that covers it.
  MergeResult r = DetectAddresses(text, {entityAt(text, "location", "6900")});
  // With no comma between "12" and "6900", street and town come out as two addresses. That is why
  // losing the second one above does not cost the first.
  EXPECT_EQ(described(r.Merged), (Strings{"address|Via Roma 12", "address|6900 Lugano"}));
}

TEST(IsAddressLikePart, DigitsPostcodesCountriesAndStreetWords) {
  // Position and length decide about digits: "6900 Lugano" counts because it begins with one,
  // "Lugano 6900" does not, and "Lugano 69001" does through its five-digit postcode. Street words
  // must stand alone, so "Via Roma" passes and "Bahnhofstrasse" fails. Country names match in any
  // of the cases shown, "svizzera" included. At the length limit, "via " and 56 letters make
  // exactly 60 bytes and still pass.
  const struct {
    std::string piece;
    bool want;
  } cases[] = {
      {"6900 Lugano", true},
      {"  12", true},
      {"Lugano 69001", true},  // a five-digit postcode
      {"London SW1A 1AA", true},
      {"Switzerland", true},
      {"svizzera", true},
      {"United Kingdom", true},
      {"Via Roma", true},
      {"Piazza, Lugano", true},
      {"Bahnhofstrasse", false},
      {"see annex", false},
      {"Lugano 6900", false},
      {"", false},
      {" \t", false},
      {"Rossi & Partner", false},
      {"via " + std::string(57, 'a'), false},  // over 60 bytes
      {"via " + std::string(56, 'a'), true},
  };
  for (const auto& c : cases) EXPECT_EQ(isAddressLikePart(c.piece), c.want) << c.piece;
}

TEST(ExpandAddressEntities, GrowsOverNeighbouringParts) {
  // Behind "Lugano" the comma and 198 spaces use up 199 bytes, so a reach of 200 bytes ends after
  // the first letter of "Italia". With 150 spaces the country ends 157 bytes behind the entity and
  // is taken in.
  const std::string far = "Lugano," + std::string(198, ' ') + "Italia";
  const std::string near = "Lugano," + std::string(150, ' ') + "Italia";
  // The entity column is the part already labelled as an address, and want is the text it should
  // grow to. Growth goes in both directions and can take several pieces in a row: from "Via Roma
  // 12" it passes over "6900 Lugano" to "Switzerland". It stops at the first piece that is not
  // address-like, so in "Lugano, Switzerland." the full stop prevents the match.
  const struct {
    const char* what;
    std::string text;
    const char* entity;
    std::string want;
  } cases[] = {
      {"a street piece behind it", "Ufficio:\nVia Roma 12, Lugano", "Lugano", "Via Roma 12, Lugano"},
      {"a whole word that is no street word", "Bahnhofstrasse 12, Lugano", "Lugano", "Lugano"},
      {"a postcode on its line", "Herrn Keller\n8001 Zürich", "Zürich", "8001 Zürich"},
      {"not with a comma in reach", "Sehr geehrte Damen und Herren, bitte\n8001 Zürich", "Zürich", "Zürich"},
      {"a country ahead", "Via Roma 12, 6900 Lugano, Switzerland\n", "Via Roma 12",
       "Via Roma 12, 6900 Lugano, Switzerland"},
      {"a country name is compared whole", "Lugano, Switzerland.", "Lugano", "Lugano"},
      {"nothing address-like ahead", "Lugano, see annex", "Lugano", "Lugano"},
      {"forwards a line feed stops it", "Lugano, 6900\nSwitzerland", "Lugano", "Lugano, 6900"},
      {"text before the line feed is tested", "Lugano 6900\nSwitzerland", "Lugano", "Lugano 6900"},
      {"backwards a line feed after the comma stops it", "Via Roma 12,\nLugano", "Lugano", "Lugano"},
      {"a piece between commas may hold a line feed", "Casella 5, Via\nRoma 12, Lugano", "Lugano",
       "Via\nRoma 12, Lugano"},
      {"trailing spaces and commas trimmed", "Lugano, 6900 ,\nx", "Lugano", "Lugano, 6900"},
      {"beyond 200 bytes", far, "Lugano", "Lugano"},
      {"within 200 bytes", near, "Lugano", near},
  };
  for (const auto& c : cases) {
    // The same span is passed under two labels: the address has to grow, and the location shows
    // that nothing else is touched.
    std::vector<Entity> in = {entityAt(c.text, "address", c.entity), entityAt(c.text, "location", c.entity)};
    std::vector<Entity> out = ExpandAddressEntities(c.text, in);
    // Growing changes entities in place in the list, so count and order stay the same and the
    // indexes below are valid.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Text, c.want) << c.what;
    EXPECT_EQ(out[0].Label, "address");
    EXPECT_EQ(out[1], in[1]) << c.what;  // other labels pass through
    expectOffsetsRoundTrip(c.text, out);
  }
  // The label is compared lower-cased.
  const std::string text = "Via Roma 12, Lugano";
  // A capitalised label must grow exactly as in the first table case.
  EXPECT_EQ(ExpandAddressEntities(text, {entityAt(text, "Address", "Lugano")})[0].Text,
            "Via Roma 12, Lugano");
}

}  // namespace
}  // namespace ordavix::pii
