/*
 * Drops entities whose score is below the floor set for their label. The floors are written as
 * groups of labels, flattened into one lookup table on first use and only read after that. A label
 * without an entry falls back to 0.5, so an unknown label is still filtered.
 */
#include "internal/pii/post_process.h"

namespace ordavix::pii {
namespace {

// Minimum span-model score per label, grouped by floor.
struct FloorGroup {
  // Inclusive: a score equal to the floor is kept.
  double floor;
  // The list does not own its strings' array; that array lives as long as the static kFloors it
  // initialises.
  std::initializer_list<const char*> labels;
};

const FloorGroup kFloors[] = {
    {0.4,
     {"address", "location", "email", "email address", "phone number", "mobile phone number",
      "landline phone number", "fax number", "medication", "medical condition", "insurance company"}},
    {0.45, {"person"}},
    {0.5,
     {"passport number",
      "passport_number",
      "driver's license number",
      "tax identification number",
      "ip address",
      "date of birth",
      "health insurance id number",
      "health insurance number",
      "national health insurance number",
      "identity card number",
      "national id number",
      "identity document number",
      "username",
      "credit card expiration date",
      "registration number",
      "student id number",
      "insurance number",
      "flight number",
      "blood type",
      "reservation number",
      "digital signature",
      "social media handle",
      "license plate number",
      "postal code",
      "serial number",
      "vehicle registration number",
      "credit card brand",
      "visa number",
      "birth certificate number",
      "train ticket number",
      "passport expiration date",
      "religion",
      "sexual orientation"}},
    {0.55, {"organization", "company name"}},
    {0.6,
     {"credit card number", "social security number", "social_security_number", "cpf", "cnpj", "cvv", "cvc"}},
    {0.7, {"transaction number"}},
    {0.8, {"bank account number", "iban"}},
};

}  // namespace

LabelThresholds makeLabelThresholds() {
  LabelThresholds t;
  for (const FloorGroup& g : kFloors) {
    // emplace leaves an existing entry alone, so a label listed in two groups would keep the floor
    // of the earlier one.
    for (const char* label : g.labels) t.emplace(label, g.floor);
  }
  return t;
}

const LabelThresholds& labelThresholds() {
  static const LabelThresholds table = makeLabelThresholds();  // thread-safe one-time build
  return table;
}

double labelThreshold(const std::string& label) {
  const LabelThresholds& t = labelThresholds();
  auto it = t.find(label);
  // The labels of the 0.5 group get the same result as unlisted ones today, but changing this
  // fallback would not move them.
  return it == t.end() ? 0.5 : it->second;
}

std::vector<Entity> applyLabelThresholds(const std::vector<Entity>& entities) {
  std::vector<Entity> kept;
  kept.reserve(entities.size());
  for (const Entity& e : entities) {
    // With the floors above, an "iban" scored 0.79 is dropped and a "person" scored 0.46 is kept.
    // A NaN score fails the comparison and is dropped too. The survivors are copies in their input
    // order.
    if (e.Score >= labelThreshold(e.Label)) kept.push_back(e);
  }
  return kept;
}

}  // namespace ordavix::pii
