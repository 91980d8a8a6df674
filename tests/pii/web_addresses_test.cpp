// Web, IP and e-mail addresses and how they merge with existing entities.
#include "internal/pii/rules/web_addresses.h"

#include <gtest/gtest.h>

#include "tests/pii/entity_checks.h"

namespace ordavix::pii {
namespace {

using testing::described;
using testing::entityAt;
using testing::runCases;
using Strings = std::vector<std::string>;

// Closing punctuation is cut from the address, and the www part inside an https address is not
// reported again. In the row with two addresses, the https one is expected first although it
// stands later in the text.
TEST(DetectURLs, TrailingPunctuationAndContainedWwwForms) {
  runCases(
      DetectURLs,
      {
          {"Visit https://www.example.com/path.", {"website|https://www.example.com/path"}},  // one entity
          {"(see www.example.ch)", {"website|www.example.ch"}},
          {"see https://example.com/a?b=1;", {"website|https://example.com/a?b=1"}},
          {"[http://x.org/a]", {"website|http://x.org/a"}},
          {"www.example.ch, https://a.io", {"website|https://a.io", "website|www.example.ch"}},
          {"no address", {}},
      });
}

TEST(DetectURLs, GivesWayToProtectedFindings) {
  const std::string text = "Portal www.studio-rossi.ch heute";
  // The organization lies inside the address and is shorter, 12 characters against 19, so the
  // address replaces it.
  MergeResult r = DetectURLs(text, {entityAt(text, "organization", "studio-rossi")});
  EXPECT_EQ(described(r.Merged), Strings{"website|www.studio-rossi.ch"});
  // Here the organization covers the address and has 25 characters against 19, so the address is
  // given up.
  r = DetectURLs(text, {entityAt(text, "organization", "www.studio-rossi.ch heute")});  // longer: stays
  EXPECT_EQ(described(r.Merged), Strings{"organization|www.studio-rossi.ch heute"});
  // For these labels length does not matter: five characters inside the address are enough to keep
  // it out.
  for (const char* label : {"person", "address", "email", "date"}) {
    r = DetectURLs(text, {entityAt(text, label, "rossi")});
    EXPECT_EQ(described(r.Merged), Strings{std::string(label) + "|rossi"}) << label;
  }
}

TEST(DetectIPs, FourFormsWinOverEverything) {
  runCases(
      DetectIPs,
      {
          {"Server 192.168.1.20.", {"ip address|192.168.1.20"}},
          {"256.1.1.1 and x1.2.3.4", {}},  // a part above 255; glued to a letter
          {"2001:0db8:85a3:0000:0000:8a2e:0370:7334", {"ip address|2001:0db8:85a3:0000:0000:8a2e:0370:7334"}},
          // The parts before and after a double colon overlap; both stay.
          {"fe80::1ff:fe23:4567:890a", {"ip address|fe80::", "ip address|::1ff:fe23:4567:890a"}},
      });
  // The first group of numbers is no address because 2024 is above 255. The date covers the same
  // characters as the second group, and the phone number lies within it, starting at its second
  // character.
  const std::string text = "Host 10.12.2024.1 und 10.1.20.24";
  MergeResult r =
      DetectIPs(text, {entityAt(text, "organization", "Host"), entityAt(text, "date", "10.1.20.24"),
                       entityAt(text, "phone number", "0.1.2")});
  // Both overlapping entities go, whatever their label, while Host touches no address and stays.
  EXPECT_EQ(described(r.Merged), (Strings{"organization|Host", "ip address|10.1.20.24"}));
  // Added lists the new findings alone; Merged also has the entities that were kept.
  EXPECT_EQ(described(r.Added), Strings{"ip address|10.1.20.24"});
  // Without a finding, the existing entities must come through unchanged.
  r = DetectIPs("none", {entityAt("none", "person", "none")});
  EXPECT_EQ(described(r.Merged), Strings{"person|none"});
}

// The rows place a space, bracket, colon or comma before the address, or nothing at all. None of
// these may end up in the result, and an address at the very start must not lose its first letter.
TEST(DetectEmails, AddressWithoutTheCharacterBefore) {
  runCases(DetectEmails, {
                             {"mail a.b@example.com, xa@b.ch [c@d.de]",
                              {"email|a.b@example.com", "email|xa@b.ch", "email|c@d.de"}},
                             {"über@bücher.ch", {"email|über@bücher.ch"}},
                             {"Schreiben Sie an rené.müller@bücher.ch.", {"email|rené.müller@bücher.ch"}},
                             {"name@host", {}},
                             // The character before the address is never a letter, digit or underscore:
                             // those belong to the address itself.
                             {"Mail:_a1@b.ch", {"email|_a1@b.ch"}},
                             {"x,a@b.ch", {"email|a@b.ch"}},
                             {"a@b.ch", {"email|a@b.ch"}},
                         });
  // The address takes bytes 3 to 24. The organization and the credential are inside it and are
  // dropped; the person is found from byte 20 on, at 30, and is kept.
  const std::string text = "an info@rossi-partner.ch oder Rossi";
  MergeResult r =
      DetectEmails(text, {entityAt(text, "organization", "rossi-partner.ch"),
                          entityAt(text, "credential", "info"), entityAt(text, "person", "Rossi", 0.9, 20)});
  // The kept person comes before the new e-mail although it stands later in the text, so the
  // merged list is not in text order.
  EXPECT_EQ(described(r.Merged), (Strings{"person|Rossi", "email|info@rossi-partner.ch"}));
}

}  // namespace
}  // namespace ordavix::pii
