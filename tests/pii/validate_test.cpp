/*
 * Checks whether found text can be what its label says, first for IBANs and card numbers and then
 * for entities by label. The number tests start from values that pass and change a single digit
 * through a shared helper, so that the check sum has to catch the difference. Further cases vary
 * length, grouping and stray characters. The last test runs a table of labels and texts through
 * validateEntity, where number labels must reach the same verdicts as the number checks. The tests
 * share no state and can run in any order.
 */
#include "internal/pii/rules/validate.h"

#include <gtest/gtest.h>

namespace ordavix::pii {
namespace {

// One digit of an otherwise valid number changed.
std::string oneDigitOff(std::string s, std::size_t digitIndex) {
  // The index counts digits only, so letters, spaces and hyphens do not shift it. Index 2 in
  // DE89370400440532013000 is the 3 after 89, and the result starts with DE8947.
  std::size_t seen = 0;
  for (char& c : s) {
    if (c < '0' || c > '9') continue;
    if (seen++ == digitIndex) {
      // A 9 wraps to 0, as adding one to its character code would give a colon.
      c = c == '9' ? '0' : static_cast<char>(c + 1);
      break;
    }
  }
  // With fewer digits than the index asks for, the text comes back unchanged.
  return s;
}

TEST(ValidateIBAN, ValidNumbersInAnyGrouping) {
  for (const char* iban :
       {"CH9300762011623852957", "CH93 0076 2011 6238 5295 7", "ch93-0076-2011-6238-5295-7",
        "DE89370400440532013000", "DE89 3704 0044 0532 0130 00", "GB82WEST12345698765432",
        "gb82 west 1234 5698 7654 32", "FR1420041010050500013M02606", "IT60X0542811101000000123456",
        "NO9386011117947", "MT84MALT011000012345MTLCAST001S"})
    EXPECT_TRUE(validateIBAN(iban)) << iban;
}

TEST(ValidateIBAN, OneDigitOffFails) {
  for (std::string iban : {"CH9300762011623852957", "DE89370400440532013000", "GB82WEST12345698765432",
                           "IT60X0542811101000000123456"}) {
    // Digit 0 is the first of the two check digits; the others lie behind them. A single changed
    // digit always alters the remainder modulo 97, so no such change can slip through.
    for (std::size_t d : {0u, 2u, 5u, 10u}) {
      std::string changed = oneDigitOff(iban, d);
      EXPECT_FALSE(validateIBAN(changed)) << changed;
    }
  }
}

TEST(ValidateIBAN, ShapeAndLength) {
  // This is the 15-character Norwegian number accepted above without its last digit.
  EXPECT_FALSE(validateIBAN("NO938601111794"));                       // 14 characters
  EXPECT_FALSE(validateIBAN("MT84MALT011000012345MTLCAST001S0000"));  // 35
  EXPECT_FALSE(validateIBAN("CHA300762011623852957"));                // third character a letter
  EXPECT_FALSE(validateIBAN("CH9X00762011623852957"));                // fourth character a letter
  EXPECT_FALSE(validateIBAN("1H9300762011623852957"));                // first character a digit
  EXPECT_FALSE(validateIBAN("CH93007620116238529_7"));                // other character
  EXPECT_FALSE(validateIBAN("CH93.0076.2011.6238.5295.7"));           // only spaces and hyphens go
  EXPECT_FALSE(validateIBAN(""));
}

// For 4111111111111111, doubling every second digit from the right gives 22 (seven twos and an
// eight), the other eight ones add 8, and the total of 30 divides by ten.
TEST(ValidateCreditCard, LuhnAndDigitCount) {
  for (const char* card : {"4111111111111111", "4111 1111 1111 1111", "4012-8888-8888-1881",
                           "378282246310005", "5555555555554444", "4222222222222", "6011111111111117"})
    EXPECT_TRUE(validateCreditCard(card)) << card;
  // Changing the leading 4 to 5 turns its doubled value from 8 into 10, which counts as 1, so the
  // sum falls from 30 to 23.
  for (std::size_t d : {0u, 7u, 15u}) EXPECT_FALSE(validateCreditCard(oneDigitOff("4111 1111 1111 1111", d)));
  // Zeros pass the Luhn sum at any length, which leaves the digit count alone to decide these
  // three cases.
  EXPECT_FALSE(validateCreditCard("000000000000"));          // 12 digits, Luhn sum 0
  EXPECT_TRUE(validateCreditCard("0000000000000"));          // 13 digits
  EXPECT_FALSE(validateCreditCard("00000000000000000000"));  // 20 digits
}

TEST(ValidateEntity, ByLabel) {
  struct Case {
    const char* label;
    const char* text;
    bool valid;
  };
  // Rows often come in pairs on either side of a limit, such as "123" and "12-34" for a bank
  // account. Label case is ignored, but the label must otherwise match: "1234" fails as "phone
  // number" and passes as "phone", which has no such rule. The IP row with 999 shows that ranges
  // are not checked here. Blank text fails even under "website".
  const Case cases[] = {
      {"website", "   ", false},
      {"person", "\t\n", false},
      {"date", "12.03.1980", true},
      {"date", "gestern", false},
      {"iban", " CH93 0076 2011 6238 5295 7 ", true},
      {"IBAN", "CH93 0076 2011 6238 5295 8", false},
      {"email", "anna.muster@example.ch", true},
      {"Email Address", "zoë@bücher.de", true},
      {"email", "anna@example", false},
      {"email", "anna @example.ch", false},
      {"person", "Anna", true},
      {"person", "12345", false},
      {"company name", "3 4", false},
      {"organization", "1 AG", true},
      {"organisation", "12345", true},  // not in the table
      {"address", "8", false},
      {"address", "8001 Zürich", true},
      {"address", "2024 und", false},
      {"address", "2024 Vertrag", false},
      {"address", "2024 und mehr", true},
      {"ip address", "999.999.999.999", true},
      {"ip address", "fe80::1", true},
      {"ip address", "localhost", false},
      {"medication", "ab", false},
      {"medical condition", "abc", true},
      {"passport number", "AB", false},
      {"passport number", "AB1", true},
      {"tax identification number", "ABC", false},
      {"driver's license number", "Z-1", false},
      {"driver's license number", "Z-1-2", true},
      {"credit card number", "4111 1111 1111 1111", true},
      {"credit card number", "4111 1111 1111 1112", false},
      {"bank account number", "123", false},
      {"bank account number", "12-34", true},
      {"phone number", "1234", false},
      {"Phone Number", "1234", false},
      {"phone", "1234", true},
      {"fax number", "+41 1 2 3 4", true},
      {"social_security_number", "756.1", false},
      {"credential", "x", true},
      {"location", "?", true},
  };
  for (const Case& c : cases) {
    // Only label and text are set, so no verdict may depend on position or score.
    Entity e;
    e.Label = c.label;
    e.Text = c.text;
    EXPECT_EQ(validateEntity(e), c.valid) << c.label << ": " << c.text;
  }
}

}  // namespace
}  // namespace ordavix::pii
