// The fixed label-to-slug table and the slug rule for labels outside it.
#include <string>

#include "internal/base/unicode.h"
#include "internal/pii/pseudonym.h"

namespace ordavix::pii {

// Several labels share one slug, for example "phone number", "mobile phone number" and "fax
// number" all give PHONE, so a slug does not lead back to a single label. Spelling variants such
// as "passport number" and "passport_number" need an entry each.
LabelSlugTable BuildLabelSlugs() {
  return LabelSlugTable{
      {"person", "PERSON"},
      {"organization", "ORGANIZATION"},
      {"company name", "ORGANIZATION"},
      {"phone number", "PHONE"},
      {"mobile phone number", "PHONE"},
      {"landline phone number", "PHONE"},
      {"fax number", "PHONE"},
      {"address", "ADDRESS"},
      {"email", "EMAIL"},
      {"email address", "EMAIL"},
      {"credit card number", "CREDIT_CARD"},
      {"social security number", "SSN"},
      {"social_security_number", "SSN"},
      {"health insurance id number", "HEALTH_INSURANCE"},
      {"health insurance number", "HEALTH_INSURANCE"},
      {"national health insurance number", "HEALTH_INSURANCE"},
      {"date of birth", "DATE_OF_BIRTH"},
      {"bank account number", "BANK_ACCOUNT"},
      {"iban", "IBAN"},
      {"medication", "MEDICATION"},
      {"cpf", "CPF"},
      {"cnpj", "CNPJ"},
      {"driver's license number", "DRIVER_LICENSE"},
      {"tax identification number", "TAX_ID"},
      {"medical condition", "MEDICAL_CONDITION"},
      {"identity card number", "ID_CARD"},
      {"national id number", "NATIONAL_ID"},
      {"identity document number", "ID_DOCUMENT"},
      {"ip address", "IP"},
      {"credit card expiration date", "CC_EXPIRY"},
      {"username", "USERNAME"},
      {"registration number", "REG_NUMBER"},
      {"student id number", "STUDENT_ID"},
      {"insurance number", "INSURANCE_NUMBER"},
      {"insurance company", "INSURANCE_COMPANY"},
      {"flight number", "FLIGHT_NUMBER"},
      {"blood type", "BLOOD_TYPE"},
      {"cvv", "CVV"},
      {"cvc", "CVC"},
      {"reservation number", "RESERVATION"},
      {"digital signature", "DIGITAL_SIG"},
      {"social media handle", "SOCIAL_MEDIA"},
      {"license plate number", "LICENSE_PLATE"},
      {"postal code", "POSTAL_CODE"},
      {"passport number", "PASSPORT"},
      {"passport_number", "PASSPORT"},
      {"serial number", "SERIAL_NUMBER"},
      {"vehicle registration number", "VEHICLE_REG"},
      {"credit card brand", "CC_BRAND"},
      {"visa number", "VISA"},
      {"transaction number", "TRANSACTION"},
      {"birth certificate number", "BIRTH_CERT"},
      {"train ticket number", "TRAIN_TICKET"},
      {"passport expiration date", "PASSPORT_EXPIRY"},
      {"user", "USER"},
      {"date", "DATE"},
      {"amount", "AMOUNT"},
      {"currency amount", "CURRENCY_AMOUNT"},
  };
}

const LabelSlugTable& labelSlugs() {
  // Built on the first call, under the language's guard for local statics, so concurrent first
  // callers get the same finished table. The reference stays valid until the program ends.
  static const LabelSlugTable table = BuildLabelSlugs();
  return table;
}

// The table decides first; a label it lacks gets a slug derived from its own text. "sexual
// orientation" has no entry and becomes SEXUAL_ORIENTATION.
std::string LabelToSlug(std::string_view label) {
  const auto& table = labelSlugs();
  // The lookup takes the label as it came in; trimming applies only to the derived slug below.
  if (auto it = table.find(label); it != table.end()) return it->second;
  // Trimming must come before the replacement, or outer spaces would turn into underscores.
  std::string spaced(unicode::TrimWhiteSpace(label));
  // Only the plain space is replaced, one for one: two inner spaces give two underscores, and an
  // inner tab stays.
  for (char& c : spaced) {
    if (c == ' ') c = '_';
  }
  return unicode::UpperSimple(spaced);
}

}  // namespace ordavix::pii
