// The tours' pure parts: card placement, the controller, the chained steps
// and the sample data of the four languages.
import { describe, expect, it } from "vitest";
import { TourController } from "../../src/tours/controller";
import { cardSize, placeCard, type Rect } from "../../src/tours/placement";
import { restoreSampleText, tourSamples } from "../../src/tours/samples";
import { chainedSteps, FEATURE_TOURS, FIRST_RUN_TOUR } from "../../src/tours/steps";

const VIEW = { width: 1100, height: 760 };
const CARD = { width: 340, height: 200 };
const rect = (left: number, top: number, width: number, height: number): Rect => ({ left, top, width, height });

describe("placeCard", () => {
  it.each([
    // target, expected side and position
    ["room below", rect(100, 100, 200, 40), "below", 100, 152],
    ["bottom edge: above", rect(100, 600, 200, 100), "above", 100, 388],
    ["tall at the left: right", rect(20, 20, 200, 720), "right", 232, 20],
    ["tall at the right: left", rect(740, 20, 340, 720), "left", 388, 20],
    ["right edge at full height: left, clamped to the top margin", rect(900, 0, 190, 760), "left", 548, 12],
    ["near the right edge: left edges no longer aligned", rect(1000, 100, 90, 30), "left", 648, 100],
    ["a zero-sized target at the origin: the most room, clamped", rect(0, 0, 0, 0), "right", 12, 12],
  ] as const)("%s", (_name, target, side, left, top) => {
    expect(placeCard(target, CARD, VIEW)).toEqual({ side, left, top });
  });

  it("takes the side with the most room when none fits, the earlier one among equals", () => {
    // the whole window: nothing fits; below and above have no room, right and left equal ones
    expect(placeCard(rect(0, 0, 1100, 760), CARD, VIEW).side).toBe("below");
    // wide and tall in the middle: more room above than below
    const mid = placeCard(rect(0, 300, 1100, 420), CARD, VIEW);
    expect(mid.side).toBe("above");
    expect(mid.top).toBe(88);
  });

  it("keeps the card inside the margin in a window smaller than the card", () => {
    expect(placeCard(rect(50, 50, 10, 10), CARD, { width: 200, height: 100 })).toMatchObject({ left: 12, top: 12 });
  });

  it("measures an unmeasurable card as 320 by 180", () => {
    expect(cardSize({ width: 0, height: 0 })).toEqual({ width: 320, height: 180 });
    expect(cardSize({ width: 300, height: 150 })).toEqual({ width: 300, height: 150 });
  });
});

describe("TourController", () => {
  function make() {
    const events: string[] = [];
    const c = new TourController({
      show: (t) => events.push(`show ${t.index}`),
      closed: (_t, completed) => events.push(completed ? "completed" : "skipped"),
    });
    return { c, events };
  }

  it("walks forward and back, never before the first step, and completes at the last", () => {
    const { c, events } = make();
    c.start(FIRST_RUN_TOUR.slice(0, 3), true);
    c.back();
    c.next();
    c.next();
    c.back();
    c.next();
    c.next();
    expect(events).toEqual(["show 0", "show 1", "show 2", "show 1", "show 2", "completed"]);
    expect(c.open).toBe(false);
    expect(c.completed).toBe(true);
    c.next();
    expect(events).toHaveLength(6);
  });

  it("skip closes without completing", () => {
    const { c, events } = make();
    c.start(FIRST_RUN_TOUR, true);
    c.skip();
    expect(events).toEqual(["show 0", "skipped"]);
    expect(c.completed).toBe(false);
  });
});

describe("feature tours", () => {
  it("chain in the fixed order whatever the order they are ticked in", () => {
    const ids = chainedSteps(["glossary", "redact"]).map((s) => s.id);
    expect(ids).toEqual([
      "redact-pick",
      "redact-review",
      "redact-apply",
      "redact-result",
      "redact-save",
      "glossary-table",
      "glossary-add",
      "glossary-export",
    ]);
  });

  it("are the seven tours with their step counts", () => {
    expect(FEATURE_TOURS.map((t) => [t.id, t.steps.length])).toEqual([
      ["detect", 4],
      ["redact", 5],
      ["bulk", 3],
      ["depseudo", 4],
      ["roundtrip", 5],
      ["glossary", 3],
      ["templates", 5],
    ]);
  });
});

const SLUGS = ["ORGANIZATION", "ADDRESS", "LOCATION", "DATE", "REG", "PERSON", "CRED", "AMOUNT", "EMAIL", "PHONE"];

describe.each(["en", "de", "fr", "it"])("the %s samples", (lang) => {
  const s = tourSamples(lang);

  it("pseudonymise the letter with every slug, no original left, and restore it exactly", () => {
    const markers = Object.keys(s.key.pseudo_to_original);
    const slugs = new Set(markers.map((m) => /^\[\[PII_([A-Z]+)_\d{3}\]\]$/.exec(m)?.[1]));
    expect([...slugs].sort()).toEqual([...SLUGS].sort());
    for (const m of markers) expect(s.pseudonymizedLetter).toContain(m);
    for (const original of Object.values(s.key.pseudo_to_original)) expect(s.pseudonymizedLetter).not.toContain(original);
    const restored = restoreSampleText(s.pseudonymizedLetter, s.key.pseudo_to_original);
    expect(restored.text).toBe(s.letter);
    expect(restored.count).toBe(markers.length);
    expect(s.key).toMatchObject({ file: "sample-letter.docx", mode: "pseudonym" });
  });

  it("number each slug from 001 in order of first appearance", () => {
    const seen = [...s.pseudonymizedLetter.matchAll(/\[\[PII_([A-Z]+)_(\d{3})\]\]/g)];
    const highest = new Map<string, number>();
    for (const [, slug, n] of seen) {
      const k = Number(n);
      expect(k).toBeLessThanOrEqual((highest.get(slug!) ?? 0) + 1);
      highest.set(slug!, Math.max(k, highest.get(slug!) ?? 0));
    }
  });

  it("hold a template with seven named markers, all in its text", () => {
    const tokens = Object.keys(s.template.markers ?? {});
    expect(tokens).toHaveLength(7);
    for (const token of tokens) {
      expect(token).toMatch(/^\[\[PII_[A-Z_]+\]\]$/);
      expect(s.template.pseudonymized_text).toContain(token);
      expect(s.template.markers![token]!.custom_name).toBe(token.slice(6, -2));
    }
    expect(s.template.pseudonymized_text).not.toMatch(/\n\n/);
  });

  it("have a sentence with an amount and an e-mail address", () => {
    expect(s.sentence).toMatch(/\d/);
    expect(s.sentence).toMatch(/@[a-z-]+\.example/);
  });
});

it("gives an unknown language the English samples", () => {
  expect(tourSamples("es").letter).toBe(tourSamples("en").letter);
});

it("counts only pseudonyms that changed the text", () => {
  expect(restoreSampleText("A [[PII_PERSON_001]] and [[PII_PERSON_001]]", { "[[PII_PERSON_001]]": "Ann", "[[PII_DATE_001]]": "May" })).toEqual({
    text: "A Ann and Ann",
    count: 1,
  });
});
