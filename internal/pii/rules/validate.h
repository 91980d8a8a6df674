// Plausibility checks by label, the last step of the false-positive filter:
// enough digits for numbers, the ISO 7064 MOD 97-10 check for IBANs, Luhn for
// card numbers, the shape of e-mail and IP addresses, a letter in names.
//
//   validateIBAN("CH93 0076 2011 6238 5295 7");   // true
//   validateEntity(Entity{.Label = "Phone Number", .Text = "1234"});   // false: under 5 digits
//
// Each validator takes the entity's text trimmed of white space. Labels are
// compared lower-cased, exactly; a label without a check is valid when its
// text is not blank. Pure functions; thread-safe.
#pragma once

#include <string_view>

#include "internal/pii/entity.h"

namespace ordavix::pii {

bool validateEntity(const Entity& e);

bool validateIBAN(std::string_view t);
bool validateCreditCard(std::string_view t);
bool validateIP(std::string_view t);
bool validateIDNumber(std::string_view t);
bool validateDate(std::string_view t);
bool validatePerson(std::string_view t);
bool validateOrganization(std::string_view t);
bool validateAddress(std::string_view t);

}  // namespace ordavix::pii
