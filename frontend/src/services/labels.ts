// Display names and descriptions of entity labels.
import { t } from "./i18n";

const LABEL_KEYS: Record<string, string> = {
  person: "label_person",
  organization: "label_organization",
  "company name": "label_company",
  address: "label_address",
  location: "label_location",
  email: "label_email",
  "phone number": "label_phone",
  iban: "label_iban",
  ahv: "label_ahv",
  avs: "label_avs",
  date: "label_date",
  "date of birth": "label_date_of_birth",
  amount: "label_amount",
  "currency amount": "label_currency_amount",
  court: "label_court",
  "case number": "label_case_number",
  judgement: "label_judgement",
  "social security number": "label_ssn",
  credential: "label_credential",
  user: "label_other",
  passport: "label_passport",
  "passport number": "label_passport",
  "passport expiration date": "label_passport_expiry",
  "bank account number": "label_bank_account",
  medication: "label_medication",
  "medical condition": "label_medical_condition",
  "driver's license number": "label_drivers_license",
  "tax identification number": "label_tax_id",
  "identity card number": "label_identity_card",
  "national id number": "label_national_id",
  "identity document number": "label_identity_document",
  "license plate number": "label_license_plate",
  "vehicle registration number": "label_vehicle_reg",
  "registration number": "label_reg_number",
  "credit card number": "label_credit_card",
  "credit card expiration date": "label_cc_expiry",
  "ip address": "label_ip_address",
  website: "label_website",
  "template marker": "label_template_marker",
  other: "label_other",
};

const DESCRIPTION_KEYS: Record<string, string> = {
  person: "label_desc_person",
  organization: "label_desc_organization",
  "company name": "label_desc_company",
  address: "label_desc_address",
  email: "label_desc_email",
  "phone number": "label_desc_phone",
  iban: "label_desc_iban",
  ahv: "label_desc_ahv",
  avs: "label_desc_avs",
  "date of birth": "label_desc_date_of_birth",
  date: "label_desc_date",
  court: "label_desc_court",
  "case number": "label_desc_case_number",
  judgement: "label_desc_judgement",
  "social security number": "label_desc_ssn",
  passport: "label_desc_passport",
  "currency amount": "label_desc_currency_amount",
  other: "label_desc_other",
};

const norm = (label: string) => label.toLowerCase().trim();

/** The catalogue keys the label tables use (for the catalogue check). */
export const LABEL_TABLE_KEYS: readonly string[] = [
  ...new Set([...Object.values(LABEL_KEYS), ...Object.values(DESCRIPTION_KEYS)]),
];

/** A label's display name; an unknown label shows as it is. */
export function labelDisplay(label: string): string {
  const key = LABEL_KEYS[norm(label)];
  return key ? t(key, label) : label;
}

/** A label's description, else its display name. */
export function labelDescription(label: string): string {
  const key = DESCRIPTION_KEYS[norm(label)];
  return key ? t(key, labelDisplay(label)) : labelDisplay(label);
}
