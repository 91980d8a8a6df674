// The review editor's pure parts: term matching, snippets, undo, the merge
// and the checks on typed pseudonyms.
import { describe, expect, it } from "vitest";
import { contextSnippet, groupEntities, mergeResults, newOccurrences, type ReviewState } from "../../src/review/model";
import { checkOverride } from "../../src/review/overrides";
import { UndoHistory } from "../../src/review/undo";
import { findMatches } from "../../src/review/search";
import { byteOffset } from "../../src/services/offsets";
import type { Entity } from "../../src/state";

const sliceBytes = (text: string, e: Entity) =>
  new TextDecoder().decode(new TextEncoder().encode(text).slice(e.start, e.end));

describe("custom terms", () => {
  const text = "Anna Müller met anna at ANNA's. Dr. Anna-Lena. İstanbul; (c) x(c)y 👩 Anna. Annabel";
  it.each([
    // term, mode, expected matched texts
    ["anna", "ascii", ["Anna", "anna", "ANNA", "Anna", "Anna"]],
    ["Dr.", "ascii", ["Dr."]],
    ["(c)", "ascii", ["(c)", "(c)"]],
    // ASCII boundaries: "ü" is no word character, so a piece of "Müller" is found
    ["üller", "ascii", ["üller"]],
    ["ller", "ascii", ["ller"]],
    ["ller", "unicode", []],
    ["Müller", "ascii", ["Müller"]],
    ["istanbul", "ascii", []],
    ["İstanbul", "ascii", ["İstanbul"]],
    ["(c)", "unicode", ["(c)"]],
    ["anna", "unicode", ["Anna", "anna", "ANNA", "Anna", "Anna"]],
  ] as const)("%s (%s)", (term, mode, want) => {
    const found = newOccurrences(text, term, "person", [], mode);
    expect(found.map((e) => e.text)).toEqual(want);
    for (const e of found) expect(sliceBytes(text, e)).toBe(e.text);
    expect(found.every((e) => e.source === "user" && e.score === 1)).toBe(true);
  });

  it("a term ending in a full stop also matches before a letter", () => {
    expect(newOccurrences("Dr.Smith and Dr. Jones", "Dr.", "other", [], "ascii").map((e) => e.start)).toEqual([0, 13]);
  });

  it("skips occurrences inside entities already listed", () => {
    const t = "Rossi wrote to Mario Rossi and Rossi.";
    const existing: Entity[] = [{ label: "person", text: "Mario Rossi", start: 15, end: 26, score: 0.9 }];
    const found = newOccurrences(t, "Rossi", "person", existing, "ascii");
    expect(found.map((e) => e.start)).toEqual([0, 31]);
  });

  it("takes byte offsets after accents, emoji and İ", () => {
    const t = "é👩İ Zoë";
    const [e] = newOccurrences(t, "zoë", "person", [], "ascii");
    expect(e).toMatchObject({ text: "Zoë", start: 2 + 4 + 2 + 1, end: 2 + 4 + 2 + 1 + 4 });
    expect(byteOffset(t, t.length)).toBe(13);
  });
});

describe("snippets", () => {
  const text = "a".repeat(40) + " \n\t Anna " + "b".repeat(40);
  it("cuts 30 characters each side and folds white space", () => {
    const start = byteOffset(text, 44);
    const s = contextSnippet(text, { label: "person", text: "Anna", start, end: start + 4, score: 1 });
    expect(s).toBe(`…${"a".repeat(26)} Anna ${"b".repeat(29)}…`);
  });
  it.each([
    [-1, 3],
    [5, 5],
    [0, 10_000],
  ])("none for offsets %i..%i", (start, end) => {
    expect(contextSnippet(text, { label: "x", text: "x", start, end, score: 1 })).toBeNull();
  });
});

describe("groups", () => {
  it("groups by label and text key, sorted by label then first start", () => {
    const es: Entity[] = [
      { label: "person", text: "Bob", start: 20, end: 23, score: 1 },
      { label: "date", text: "1 May", start: 30, end: 35, score: 1 },
      { label: "person", text: " bob ", start: 2, end: 7, score: 1 },
      { label: "person", text: "Ann", start: 10, end: 13, score: 1 },
    ];
    const g = groupEntities(es, new Set([2]));
    expect(g.map((x) => [x.label, x.display, x.members, x.ticked])).toEqual([
      ["date", "1 May", [1], false],
      ["person", "Bob", [0, 2], true],
      ["person", "Ann", [3], false],
    ]);
  });
});

function review(n: number): ReviewState {
  const entities = Array.from({ length: n }, (_, i) => ({ label: "person", text: `P${i}`, start: i * 3, end: i * 3 + 2, score: 1 }));
  return { entities, enabled: new Set(entities.map((_, i) => i)), pseudoOverrides: {}, pseudoRows: [] };
}

describe("undo", () => {
  it("keeps at most 100 steps", () => {
    const s = review(1);
    const h = new UndoHistory();
    for (let i = 0; i < 101; i++) {
      h.take(s);
      s.pseudoOverrides.k = String(i);
    }
    let steps = 0;
    while (h.undo(s)) steps++;
    expect(steps).toBe(100);
    expect(s.pseudoOverrides.k).toBe("0"); // the state before the first change is gone
  });

  it("a new change after an undo empties the redo stack", () => {
    const s = review(2);
    const h = new UndoHistory();
    h.take(s);
    s.enabled.delete(0);
    expect(h.undo(s)).toBe(true);
    expect([...s.enabled]).toEqual([0, 1]);
    expect(h.canRedo()).toBe(true);
    h.take(s);
    s.enabled.delete(1);
    expect(h.canRedo()).toBe(false);
    expect(h.redo(s)).toBe(false);
  });

  it("restores in place, so holders of the objects see the change", () => {
    const s = review(2);
    const { entities, enabled, pseudoOverrides } = s;
    const h = new UndoHistory();
    h.take(s);
    s.entities.pop();
    s.pseudoOverrides.p0 = "X";
    h.undo(s);
    expect(s.entities).toBe(entities);
    expect(s.enabled).toBe(enabled);
    expect(s.pseudoOverrides).toBe(pseudoOverrides);
    expect(entities).toHaveLength(2);
    expect(pseudoOverrides).toEqual({});
  });
});

describe("merge", () => {
  it("keeps disabled entities disabled and user terms that detection did not find", () => {
    const e = (start: number, label: string, source?: string): Entity => ({ label, text: "x", start, end: start + 1, score: 1, source });
    const old = [e(0, "person"), e(5, "date"), e(9, "other", "user"), e(12, "person", "user")];
    const { entities, enabled } = mergeResults(old, new Set([0, 2, 3]), [e(5, "date"), e(12, "person"), e(20, "person")]);
    expect(entities.map((x) => x.start)).toEqual([5, 12, 20, 9]);
    expect([...enabled].sort()).toEqual([1, 2, 3]);
  });
});

describe("typed pseudonyms", () => {
  const rows = [
    { original: "Anna", key: "anna", pseudo: "[[PII_PERSON_001]]", label: "person", count: 1 },
    { original: "Bob", key: "bob", pseudo: "Mr Blue", label: "person", count: 1 },
    { original: "Carl", key: "carl", pseudo: "[[PII_PERSON_003]]", label: "person", count: 2 },
  ];
  const overrides = { bob: "Mr Blue" };
  const text = "Anna, Bob and Carl met in the Green Room.";
  it.each([
    ["carl", "", "empty"],
    ["carl", "Mr Red", "ok"],
    ["carl", " mr blue ", "taken"],
    ["carl", "[[pii_person_001]]", "taken"],
    ["carl", "[[PII_PERSON_003]]", "ok"],
    ["carl", "green room", "in-text"],
    ["carl", "anna", "in-text"],
    ["bob", "Mr Blue", "ok"],
  ])("%s as %j is %s", (key, value, kind) => {
    expect(checkOverride(key, value, rows, overrides, text).kind).toBe(kind);
  });
  it("an override typed for another key counts even before the rows are rebuilt", () => {
    expect(checkOverride("anna", "Mr Green", rows, { ...overrides, carl: "mr green" }, text)).toEqual({ kind: "taken", by: "Carl" });
  });
});

describe("preview search", () => {
  it.each([
    ["Anna anna ANNA", "anna", [[0, 4], [5, 9], [10, 14]]],
    ["aaaa", "aa", [[0, 2], [2, 4]]],
    ["x", "", []],
    // lower-casing İ changes the length: the search goes case-sensitive
    ["İstanbul istanbul", "istanbul", [[9, 17]]],
  ])("%j finds %j", (text, query, want) => {
    expect(findMatches(text, query)).toEqual(want);
  });
});
