// Template fields (roots, merge and split, group names, preview tokens) and
// the layout tokens, checked against the vectors the service's tests use.
import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { Entity } from "../../src/state";
import { decodeTemplateLayout, markPromptLayout, unmarkPromptLayout } from "../../src/services/layout_tokens";
import {
  definitionsToSave,
  fieldsOf,
  fieldToken,
  mergeInto,
  previewMarks,
  rootOf,
  takeOut,
  type FieldRecord,
} from "../../src/views/templates/fields";
import { labelClass, populatedExtension, populatedName, tokenSpans } from "../../src/views/templates/hub";

const vectors: Array<{ text: string; encoded: string }> = JSON.parse(
  readFileSync(path.resolve(__dirname, "../../../tests/fixtures/templates/layout_vectors.json"), "utf8"),
).vectors;

describe("layout tokens", () => {
  it("turns every stored vector back into its text, as filling in does", () => {
    expect(vectors.length).toBeGreaterThan(20);
    for (const v of vectors) expect(decodeTemplateLayout(v.encoded), JSON.stringify(v.encoded)).toBe(v.text);
  });

  it("marks a prompt's layout and turns the answer's tokens back", () => {
    const text = "Title\n\n\nFirst\tcell\n\n- one\n  • two\n1. first\n2) second";
    const marked = markPromptLayout(text);
    expect(marked).toBe(
      "Title\n[[SECTION_BREAK]]\nFirst[[TAB]]cell\n[[PARAGRAPH]]\n[[BULLET]] one\n[[BULLET]] two\n[[LIST_ITEM]] 1. first\n[[LIST_ITEM]] 2) second",
    );
    expect(unmarkPromptLayout(marked)).toBe("Title\n\n\nFirst\tcell\n\n• one\n• two\n1. first\n2) second");
  });

  it("keeps a hyphen that ends a line where it is", () => {
    expect(markPromptLayout("a -\nb")).toBe("a -\nb");
    expect(markPromptLayout("-\nb")).toBe("-\nb");
  });
});

const ent = (text: string, start: number, label = "person"): Entity => ({ label, text, start, end: start + text.length, score: 1 });

function record(entities: Entity[]): FieldRecord {
  return { entities, enabled: new Set(entities.map((_, i) => i)), markerDefs: {}, groups: {} };
}

describe("template fields", () => {
  it("makes one keyword per text key and numbers unnamed fields in order", () => {
    const r = record([ent("Anna", 0), ent("ACME", 10, "organization"), ent(" anna ", 20), ent("   ", 30)]);
    const fields = fieldsOf(r);
    expect(fields.map((f) => [f.root, f.autoName, f.keywords[0]!.members])).toEqual([
      ["anna", "FIELD_001", [0, 2]],
      ["acme", "FIELD_002", [1]],
    ]);
    r.markerDefs.anna = { custom_name: "client name", description: "" };
    expect(fieldsOf(r).map((f) => fieldToken(f))).toEqual(["[[PII_CLIENT_NAME]]", "[[PII_FIELD_001]]"]);
  });

  it("follows roots without looping on a cycle", () => {
    expect(rootOf({ a: "b", b: "c" }, "a")).toBe("c");
    expect(rootOf({ a: "b", b: "a" }, "a")).toBe("a");
    expect(rootOf({}, "x")).toBe("x");
  });

  it("merges a field into another and takes keywords out again", () => {
    const r = record([ent("Anna", 0), ent("Rossi", 10), ent("Ms Rossi", 20)]);
    mergeInto(r, "rossi", "anna");
    mergeInto(r, "ms rossi", "anna");
    expect(fieldsOf(r).map((f) => f.keywords.map((k) => k.key))).toEqual([["anna", "rossi", "ms rossi"]]);
    // the root leaves: the first key that pointed to it takes over
    takeOut(r, "anna");
    expect(r.groups).toEqual({ "ms rossi": "rossi" });
    expect(fieldsOf(r).map((f) => f.keywords.map((k) => k.key))).toEqual([["anna"], ["rossi", "ms rossi"]]);
    takeOut(r, "ms rossi");
    expect(r.groups).toEqual({});
  });

  it("names merged unnamed fields GROUP_001 on, skipping names in use, and shares the name", () => {
    const r = record([ent("Anna", 0), ent("Rossi", 10), ent("Bern", 20, "location"), ent("Berne", 30, "location")]);
    r.markerDefs.x = { custom_name: "group 001", description: "" };
    mergeInto(r, "rossi", "anna");
    mergeInto(r, "berne", "bern");
    const defs = definitionsToSave(r);
    expect(defs.anna!.custom_name).toBe("GROUP_002");
    expect(defs.rossi!.custom_name).toBe("GROUP_002");
    expect(defs.bern!.custom_name).toBe("GROUP_003");
    expect(defs.berne!.custom_name).toBe("GROUP_003");
    expect(r.markerDefs.anna).toBeUndefined(); // the record itself is unchanged
  });

  it("keeps a merged field's own name for every key", () => {
    const r = record([ent("Anna", 0), ent("Rossi", 10)]);
    r.markerDefs.anna = { custom_name: "Client", description: "the client" };
    mergeInto(r, "rossi", "anna");
    expect(definitionsToSave(r)).toEqual({
      anna: { custom_name: "Client", description: "the client" },
      rossi: { custom_name: "Client", description: "" },
    });
  });

  it("gives the preview one token per field, longest entities first, punctuation kept", () => {
    const r = record([ent("Anna Rossi", 0), ent("Rossi", 5), ent("Bern", 20, "location"), ent("Anna Rossi", 30)]);
    r.markerDefs["anna rossi"] = { custom_name: "Dr. name", description: "" };
    r.enabled.delete(2);
    expect(previewMarks(r).map((m) => [m.entity.start, m.token])).toEqual([
      [0, "[[PII_DR._NAME]]"],
      [30, "[[PII_DR._NAME]]"],
    ]);
    mergeInto(r, "bern", "anna rossi");
    r.enabled.add(2);
    expect(previewMarks(r).map((m) => m.token)).toEqual(["[[PII_DR._NAME]]", "[[PII_DR._NAME]]", "[[PII_DR._NAME]]"]);
  });
});

describe("filling in", () => {
  it("finds tokens longest first and skips matches inside them", () => {
    expect(tokenSpans("[[PII_A_B]] [[PII_A]]", ["[[PII_A]]", "[[PII_A_B]]"])).toEqual([
      { from: 0, to: 11, token: "[[PII_A_B]]" },
      { from: 12, to: 21, token: "[[PII_A]]" },
    ]);
  });

  it.each([
    ["pdf", "docx"],
    ["PDF", "docx"],
    ["docx", "docx"],
    ["", "txt"],
  ])("saves a %j source as %j", (src, ext) => expect(populatedExtension(src)).toBe(ext));

  it("names the output after the source", () => {
    expect(populatedName("letter.v2.docx", "docx")).toBe("letter.v2_populated.docx");
    expect(populatedName("", "txt")).toBe("populated_populated.txt");
    expect(labelClass("Driver's  license")).toBe("driver-s-license");
  });
});

describe("round-trip texts", async () => {
  const { customPrompt, expectedTranslation, finalSpans, missingMarkers, residualMarkers, translationPrompt } = await import(
    "../../src/views/roundtrip/prompt"
  );
  const rows = [
    { term: "Dr.", translations: { DE: "Dr. med." } },
    { term: "Court", translations: { DE: "Gericht" } },
    { term: "District", translations: { DE: "Bezirk" } },
  ];

  it("builds both prompts around the marked text", () => {
    const c = customPrompt("a\n\nb", "  ");
    expect(c).toContain("YOUR TASK: summarise the document in clear, structured paragraphs");
    expect(c.endsWith("DOCUMENT:\n\n```\na\n[[PARAGRAPH]]\nb\n```")).toBe(true);
    const t = translationPrompt("x", "ES");
    expect(t).toContain("Translate the following text to ES.");
    expect(t).toContain("2. USE ES'S OWN LEGAL TERMINOLOGY");
  });

  it("counts missing and residual markers", () => {
    const map = { "[[PII_PERSON_001]]": "Anna", "[[PII_PERSON_002]]": "Bern" };
    expect(missingMarkers("[[PII_PERSON_001]] and [[PII_PERSON_01]]", map)).toEqual(["[[PII_PERSON_002]]"]);
    expect(residualMarkers("x [[PII_PERSON_01]] [[PII_]] [[pii_x_1]] [[PARAGRAPH]]")).toEqual(["[[PII_PERSON_01]]", "[[PII_]]"]);
  });

  it("expects glossary translations for whole originals, then word by word", () => {
    expect(expectedTranslation("dr", rows, "DE")).toBe("Dr. med.");
    expect(expectedTranslation("District Court", rows, "DE")).toBe("Bezirk Gericht");
    expect(expectedTranslation("Anna", rows, "DE")).toBe("Anna");
    expect(expectedTranslation("Court", rows, "FR")).toBe("Court");
  });

  it("merges a glossary underline inside a substitution and keeps whole words only", () => {
    const text = "Bezirk Gericht und Gerichte, Gericht [[PII_X_9]]";
    const spans = finalSpans(text, ["Bezirk Gericht"], ["Gericht", "Bezirk", "x"]);
    expect(spans.map((s) => [text.slice(s.from, s.to), s.kind])).toEqual([
      ["Bezirk Gericht", "substitution"],
      ["Gericht", "glossary"],
      ["[[PII_X_9]]", "residual"],
    ]);
  });
});
