/*
 * Decides whether an entity's text is plausible for its label. validateEntity trims the text,
 * lower-cases the label and passes the text to the check that this exact label selects. The checks
 * keep no state and share only the read-only rule tables. IBAN, card and phone checks work on
 * ASCII digits byte by byte, while the tests for names, dates and identity numbers decode UTF-8
 * and accept letters and digits of other scripts.
 */
#include "internal/pii/rules/validate.h"

#include <re2/re2.h>

#include <string>

#include "internal/base/unicode.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/rules/word_tests.h"

namespace ordavix::pii {

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Counting bytes works in UTF-8 because every byte of a multi-byte character is 0x80 or above and
// cannot look like a digit.
std::size_t asciiDigits(std::string_view t) {
  std::size_t n = 0;
  for (char c : t) n += isAsciiDigit(c);
  return n;
}

template <typename Pred>
bool anyChar(std::string_view t, Pred pred) {
  for (std::size_t i = 0; i < t.size();) {
    unicode::Decoded d = unicode::DecodeAt(t, i);
    if (pred(d.cp)) return true;
    i += d.len;
  }
  return false;
}

bool hasLetter(std::string_view t) {
  return anyChar(t, [](char32_t c) { return isLetterChar(c); });
}

}  // namespace

bool validateIBAN(std::string_view t) {
  std::string s;
  for (char c : t)
    if (c != ' ' && c != '-') s.push_back(c);
  // The lower bound also guarantees that s[0] to s[3] exist for the next test and that substr(4)
  // is in range.
  if (s.size() < 15 || s.size() > 34) return false;
  if (!isAsciiLetter(s[0]) || !isAsciiLetter(s[1]) || !isAsciiDigit(s[2]) || !isAsciiDigit(s[3]))
    return false;
  for (char c : s)
    if (!isAsciiLetter(c) && !isAsciiDigit(c)) return false;
  // The first four characters go to the end; letters count A = 10 .. Z = 35.
  std::string rearranged = s.substr(4) + s.substr(0, 4);
  // The whole number would overflow any integer type, so only its remainder is carried from digit
  // to digit. It stays below 97, so no step exceeds 96 * 10 + 9 = 969.
  int remainder = 0;
  auto feed = [&remainder](int digit) { remainder = (remainder * 10 + digit) % 97; };
  for (char c : rearranged) {
    if (isAsciiDigit(c)) {
      feed(c - '0');
    } else {
      // A letter enters as two decimal digits: 'C' or 'c' is 12, fed as 1 and then 2.
      int value = (c >= 'a' ? c - 'a' : c - 'A') + 10;
      feed(value / 10);
      feed(value % 10);
    }
  }
  return remainder == 1;
}

bool validateCreditCard(std::string_view t) {
  std::string digits;
  for (char c : t)
    if (isAsciiDigit(c)) digits.push_back(c);
  if (digits.size() < 13 || digits.size() > 19) return false;
  int sum = 0;
  bool doubleIt = false;
  // Walking from the right leaves the last digit as it is and doubles every second one before it,
  // whatever the length. A doubled 8 gives 16, which counts as 7, the sum of its digits.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int v = *it - '0';
    if (doubleIt) {
      v *= 2;
      if (v > 9) v -= 9;
    }
    sum += v;
    doubleIt = !doubleIt;
  }
  return sum % 10 == 0;
}

bool validateIP(std::string_view t) {
  const RuleTables& tables = ruleTables();
  return tables.ipv4ShapePattern.Test(t) || tables.ipv6GroupPattern.Test(t);
}

// Separators do not count towards the three characters: "AB1" passes, "A-1" has only two, and
// "ABC" fails for want of a digit.
bool validateIDNumber(std::string_view t) {
  std::size_t alnum = 0;
  bool digit = false;
  for (std::size_t i = 0; i < t.size();) {
    unicode::Decoded d = unicode::DecodeAt(t, i);
    bool isDigit = isDigitChar(d.cp);
    if (isDigit || isLetterChar(d.cp)) ++alnum;
    digit = digit || isDigit;
    i += d.len;
  }
  return alnum >= 3 && digit;
}

bool validateDate(std::string_view t) {
  return anyChar(t, [](char32_t c) { return isDigitChar(c); });
}

bool validatePerson(std::string_view t) { return hasLetter(t); }

bool validateOrganization(std::string_view t) { return hasLetter(t); }

bool validateAddress(std::string_view t) {
  if (t.size() < 2) return false;
  std::vector<std::string_view> words = fieldWords(t);
  // Size 4 together with four digits means that the first word is digits and nothing else. Such a
  // text may be a postcode and a town, so it is refused only when the second word is a stop word
  // or a generic noun.
  if (words.size() == 2 && words[0].size() == 4 && asciiDigits(words[0]) == 4) {
    const RuleTables& tables = ruleTables();
    std::string w = normaliseWord(words[1]);
    if (inList(tables.stopWords, w) || inList(tables.genericNouns, w)) return false;
  }
  return true;
}

bool validateEntity(const Entity& e) {
  std::string_view t = unicode::TrimWhiteSpace(e.Text);
  if (t.empty()) return false;
  std::string label = lowerText(e.Label);
  if (label == "date") return validateDate(t);
  if (label == "iban") return validateIBAN(t);
  if (label == "email" || label == "email address")
    return re2::RE2::FullMatch(t, ruleTables().emailValidationPattern.re2());
  if (label == "person") return validatePerson(t);
  if (label == "company name" || label == "organization") return validateOrganization(t);
  if (label == "address") return validateAddress(t);
  if (label == "ip address") return validateIP(t);
  if (label == "medication" || label == "medical condition") return t.size() >= 3;
  if (label == "passport number" || label == "national id number" || label == "identity card number" ||
      label == "license plate number" || label == "driver's license number" ||
      label == "identity document number" || label == "tax identification number")
    return validateIDNumber(t);
  if (label == "credit card number") return validateCreditCard(t);
  if (label == "bank account number") return asciiDigits(t) >= 4;
  // Only digits count, so "+41 44" has four and fails, however many signs and blanks it holds.
  if (label == "phone number" || label == "mobile phone number" || label == "landline phone number" ||
      label == "fax number" || label == "social security number" || label == "social_security_number")
    return asciiDigits(t) >= 5;
  return true;
}

}  // namespace ordavix::pii
