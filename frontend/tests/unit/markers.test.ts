import { beforeEach, describe, expect, it } from "vitest";
import { setCatalogue } from "../../src/services/i18n";
import { markerDisplay, numberLetters } from "../../src/services/markers";

beforeEach(() => setCatalogue({ label_person: "Person", label_reg_number: "Registration no.", marker_display: "{label} {letter}" }));

describe("marker display", () => {
  it.each([
    ["[[PII_PERSON_001]]", "Person A"],
    ["[[PII_PERSON_001_A]]", "Person A"],
    ["[[PII_PERSON_001_B]]", "Person A.b"],
    ["[[PII_PERSON_027]]", "Person AA"],
    ["[[PII_PERSON_000]]", "Person A"],
    ["[[PII_REG_NUMBER_002]]", "Registration no. B"],
    ["[[PII_CASE_NUMBER_003]]", "Case Number C"],
    ["[[PII_12]]", "PII L"],
    ["[[PII_PHONE]]", "Phone"],
    ["[[PII_CASE_NUMBER]]", "Case Number"],
    ["[[PII_PERSON_00001]]", "Person 00001"],
  ])("%s shows as %s", (marker, shown) => {
    expect(markerDisplay(marker)).toBe(shown);
  });

  it.each(["[[PII_person_001]]", "[PII_PERSON_001]", "[[PERSON_001]]", "text", "[[PII_]]"])("%s is no marker", (s) => {
    expect(markerDisplay(s)).toBeNull();
  });

  it.each([
    [1, "A"],
    [26, "Z"],
    [27, "AA"],
    [28, "AB"],
    [52, "AZ"],
    [53, "BA"],
    [702, "ZZ"],
    [703, "AAA"],
    [0, "A"],
  ])("number %i is %s", (n, letters) => {
    expect(numberLetters(n)).toBe(letters);
  });
});
