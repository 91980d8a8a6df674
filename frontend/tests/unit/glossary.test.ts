// The glossary's CSV forms and the built-in default glossary.
import { describe, expect, it } from "vitest";
import { DEFAULT_GLOSSARY_CSV } from "../../src/services/default_glossary";
import {
  copyGlossary,
  exportGlossaryCSV,
  glossaryFromJSON,
  importGlossaryCSV,
  parseGlossaryCSV,
  serialiseGlossary,
  splitCSVLine,
  type Glossary,
} from "../../src/services/glossary_csv";

const TELLING_ROWS = [
  ["Mr", "Herr", "M.", "Sig."],
  ["Dr", "Dr.", "Dr", "Dott."],
  ["Ltd", "GmbH", "Sàrl", "Sagl"],
  ["Magistrate's Court", "Friedensrichteramt", "Justice de paix", "Pretura"],
  ["Debt Collection", "Schuldbetreibung und Konkurs", "Poursuite et faillite", "Esecuzione e fallimenti"],
  ["KESB", "KESB", "APEA", "ARP"],
  ["Permit B", "Aufenthaltsbewilligung B", "Permis B", "Permesso B"],
  ["Dear Sir or Madam", "Sehr geehrte Damen und Herren", "Madame Monsieur", "Egregi Signori"],
  ["Re", "Betr.", "Réf.", "Rif."],
  ["[REDACTED]", "[GESCHWÄRZT]", "[EXPURGÉ]", "[OSCURATO]"],
];

describe("default glossary", () => {
  const lines = DEFAULT_GLOSSARY_CSV.split("\r\n");

  it("is the header and 432 plain rows of four fields, each line ended by CR LF", () => {
    expect(lines[0]).toBe("EN,DE,FR,IT");
    expect(lines.at(-1)).toBe("");
    const rows = lines.slice(1, -1);
    expect(rows).toHaveLength(432);
    for (const row of rows) {
      expect(row).not.toMatch(/["\r\n]/);
      const fields = row.split(",");
      expect(fields, row).toHaveLength(4);
      for (const f of fields) expect(f.trim() === f && f !== "", row).toBe(true);
    }
    expect(new Set(rows.map((r) => r.split(",")[0])).size).toBe(432);
  });

  it("reads as terms in English with all four columns as translations", () => {
    const g = parseGlossaryCSV(DEFAULT_GLOSSARY_CSV);
    expect(g.langs).toEqual(["EN", "DE", "FR", "IT"]);
    expect(g.rows).toHaveLength(432);
    expect(g.rows[0]).toEqual({ term: "Mr", translations: { EN: "Mr", DE: "Herr", FR: "M.", IT: "Sig." } });
    expect(g.rows.at(-1)!.term).toBe("[SIGNATURE]");
    for (const [en, de, fr, it] of TELLING_ROWS) {
      expect(g.rows.find((r) => r.term === en)?.translations).toEqual({ EN: en, DE: de, FR: fr, IT: it });
    }
  });
});

describe("reading glossary.csv", () => {
  it.each([
    ["Term,DE\nCourt,Gericht\n", ["DE"], { term: "Court", translations: { DE: "Gericht" } }],
    ["TERM,DE\nCourt,Gericht\n", ["DE"], { term: "Court", translations: { DE: "Gericht" } }],
    [" term ,DE,FR\nCourt,,Tribunal\n", ["DE", "FR"], { term: "Court", translations: { FR: "Tribunal" } }],
    ["EN,DE\nCourt,Gericht\n", ["EN", "DE"], { term: "Court", translations: { EN: "Court", DE: "Gericht" } }],
    ["EN,DE,FR\nCourt,,\n", ["EN", "DE", "FR"], { term: "Court", translations: { EN: "Court", DE: "Court", FR: "Court" } }],
    ["Term,DE\r\n\r\n  \nCourt , Gericht \r\n", ["DE"], { term: "Court", translations: { DE: "Gericht" } }],
    ['Term,DE\n"Smith, ""Jr""",x\n', ["DE"], { term: 'Smith, "Jr"', translations: { DE: "x" } }],
  ])("%j", (csv, langs, first) => {
    const g = parseGlossaryCSV(csv);
    expect(g.langs).toEqual(langs);
    expect(g.rows[0]).toEqual(first);
  });

  it("gives an empty record for fewer than two lines and keeps rows without a term", () => {
    expect(parseGlossaryCSV("Term,DE\n")).toEqual({ langs: [], rows: [] });
    expect(parseGlossaryCSV("")).toEqual({ langs: [], rows: [] });
    expect(parseGlossaryCSV("Term,DE\n,Gericht\n").rows).toEqual([{ term: "", translations: { DE: "Gericht" } }]);
  });

  it("splits fields by the quote rules", () => {
    expect(splitCSVLine('a,"b,c",d')).toEqual(["a", "b,c", "d"]);
    expect(splitCSVLine('"say ""hi"""')).toEqual(['say "hi"']);
    expect(splitCSVLine('a"b"c,')).toEqual(["abc", ""]);
    expect(splitCSVLine("x\r")).toEqual(["x\r"]);
  });
});

describe("saving and reloading", () => {
  it("keeps commas and quotes and turns a typed line break into a blank", () => {
    const g: Glossary = {
      langs: ["DE", "FR"],
      rows: [
        { term: 'Smith, "Jr"', translations: { DE: 'a "b", c' } },
        { term: "two\r\nlines", translations: { FR: "x\n\ny" } },
      ],
    };
    const text = serialiseGlossary(g);
    expect(text).toBe('Term,DE,FR\n"Smith, ""Jr""","a ""b"", c",\ntwo lines,,x y\n');
    const back = parseGlossaryCSV(text);
    expect(back.langs).toEqual(["DE", "FR"]);
    expect(back.rows).toEqual([
      { term: 'Smith, "Jr"', translations: { DE: 'a "b", c' } },
      { term: "two lines", translations: { FR: "x y" } },
    ]);
  });

  it("reads back the default glossary unchanged", () => {
    const g = parseGlossaryCSV(DEFAULT_GLOSSARY_CSV);
    const back = parseGlossaryCSV(serialiseGlossary(g));
    expect(back.langs).toEqual(g.langs);
    expect(back.rows).toEqual(g.rows);
  });
});

describe("export and import", () => {
  it("exports every field quoted, without a final line feed", () => {
    const g: Glossary = { langs: ["DE"], rows: [{ term: 'a "q"', translations: {} }] };
    expect(exportGlossaryCSV(g)).toBe('term,"DE"\n"a ""q""",""');
  });

  it("re-importing an export changes nothing and adds nothing", () => {
    const g = parseGlossaryCSV(DEFAULT_GLOSSARY_CSV);
    g.rows.push({ term: 'With "quotes", commas', translations: { DE: "x, y" } });
    const before = copyGlossary(g);
    const result = importGlossaryCSV(g, exportGlossaryCSV(g));
    expect(result).toEqual({ added: 0, rows: 433 });
    expect(g).toEqual(before);
  });

  it("merges on terms without regard to case and overwrites only given texts", () => {
    const g = parseGlossaryCSV(DEFAULT_GLOSSARY_CSV);
    const result = importGlossaryCSV(g, "term,DE,FR\ncourt,Gerichtshof,Cour\nNew Term,,\nunknown,,\n\n");
    expect(result).toEqual({ added: 2, rows: 3 });
    expect(g.langs).toEqual(["EN", "DE", "FR", "IT"]);
    expect(g.rows.find((r) => r.term === "Court")!.translations).toEqual({
      EN: "Court",
      DE: "Gerichtshof",
      FR: "Cour",
      IT: "Tribunale",
    });
    expect(g.rows.at(-1)).toEqual({ term: "unknown", translations: {} });
  });

  it("adds an unknown term with only an Italian text, and new languages in capitals", () => {
    const g: Glossary = { langs: ["DE"], rows: [] };
    expect(importGlossaryCSV(g, "term,it,es\nFoo,Bar,\n")).toEqual({ added: 1, rows: 1 });
    expect(g.langs).toEqual(["DE", "IT", "ES"]);
    expect(g.rows).toEqual([{ term: "Foo", translations: { IT: "Bar" } }]);
  });

  it("refuses a file without a data line", () => {
    expect(importGlossaryCSV({ langs: [], rows: [] }, "term,DE\n\n")).toBeNull();
  });
});

describe("the earlier local store", () => {
  it("takes an object with the two lists and drops what has the wrong type", () => {
    expect(glossaryFromJSON({ langs: ["DE", 3], rows: [{ term: "a", translations: { DE: "b", FR: 1 } }, 7] })).toEqual({
      langs: ["DE"],
      rows: [{ term: "a", translations: { DE: "b" } }],
    });
    expect(glossaryFromJSON({ langs: [] })).toBeNull();
    expect(glossaryFromJSON([])).toBeNull();
  });
});
