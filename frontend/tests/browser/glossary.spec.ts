// The glossary view on the built page: loading, editing, export and import.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { EN, usePages, type PageOptions, type PageRun } from "./harness";

const pages = usePages({ beforeAll, afterAll, afterEach, expect });

async function open(options: PageOptions = {}): Promise<PageRun> {
  const run = await pages.open(options);
  await run.waitForCall("LoadUserGlossary");
  await run.waitForCall("SetLanguage");
  await run.page.click('[data-view="glossary"]');
  return run;
}

async function saves(r: PageRun): Promise<string[]> {
  return (await r.calls()).filter((c) => c.op === "SaveUserGlossary").map((c) => c.args![0] as string);
}

const rowCount = (r: PageRun) => r.page.locator("#glossary-tbody tr").count();

describe("loading", () => {
  it("reads the user's file and saves nothing", async () => {
    const r = await open({ script: { LoadUserGlossary: { result: "Term,DE\nCourt,Gericht\n" } } });
    expect(await rowCount(r)).toBe(1);
    expect(await r.page.inputValue("#glossary-tbody input >> nth=1")).toBe("Gericht");
    expect(await r.text("#glossary-thead")).toContain("DE");
    expect(await saves(r)).toEqual([]);
  });

  it("starts a missing file with the default glossary and saves it at once", async () => {
    const r = await open({ script: { LoadUserGlossary: { result: "" } } });
    const [saved] = await Promise.all([r.waitForCall("SaveUserGlossary")]);
    expect((saved.args![0] as string).startsWith("Term,EN,DE,FR,IT\nMr,Mr,Herr,M.,Sig.\n")).toBe(true);
    expect(await rowCount(r)).toBe(432);
  });

  it("takes the earlier local store once, saves it and removes it", async () => {
    const legacy = JSON.stringify({ langs: ["DE"], rows: [{ term: "Bail", translations: { DE: "Kaution" } }] });
    const r = await open({ script: { LoadUserGlossary: { result: "" } }, storage: { "tarnex.glossary": legacy } });
    const saved = await r.waitForCall("SaveUserGlossary");
    expect(saved.args![0]).toBe("Term,DE\nBail,Kaution\n");
    expect(await r.page.evaluate(() => localStorage.getItem("tarnex.glossary"))).toBeNull();
  });

  it.each([
    ["a rejected read", { error: "read glossary: permission denied" }, EN.err_permission],
    ["a text without a row", { result: "garbage\n" }, ""],
  ])("leaves the file alone after %s until the user edits it", async (_, answer, mapped) => {
    const r = await open({ script: { LoadUserGlossary: answer } });
    await r.page.waitForSelector("#glossary-file-warning:not([hidden])");
    expect(await r.text("#glossary-file-warning")).toBe(`${EN.status_glossary_unreadable}${mapped ? " " + mapped : ""}`);
    expect(await rowCount(r)).toBe(432);
    expect(await saves(r)).toEqual([]);
    await r.page.fill("#glossary-tbody tr:first-child td:nth-child(3) input", "Herr Dr.");
    await r.page.press("#glossary-tbody tr:first-child td:nth-child(3) input", "Tab");
    const saved = await r.waitForCall("SaveUserGlossary");
    expect(saved.args![0] as string).toContain("\nMr,Mr,Herr Dr.,M.,Sig.\n");
    expect(await r.page.isHidden("#glossary-file-warning")).toBe(true);
  });
});

describe("editing", () => {
  const twoRows = "Term,DE\nCourt,Gericht\nJudge,Richter\n";

  it("adds a language in capitals once and refuses it again", async () => {
    const r = await open({ script: { LoadUserGlossary: { result: twoRows } } });
    await r.page.fill("#glossary-lang-input", "es");
    await r.page.click("#glossary-add-lang");
    expect(await r.text("#status-text")).toBe(EN.status_glossary_lang_added.replace("{code}", "ES"));
    expect(await r.page.inputValue("#glossary-lang-input")).toBe("");
    expect((await saves(r)).at(-1)).toBe("Term,DE,ES\nCourt,Gericht,\nJudge,Richter,\n");
    await r.page.fill("#glossary-lang-input", "ES");
    await r.page.click("#glossary-add-lang");
    expect(await r.text("#status-text")).toBe(EN.status_glossary_lang_exists.replace("{code}", "ES"));
    await r.page.fill("#glossary-lang-input", "  ");
    await r.page.click("#glossary-add-lang");
    expect(await r.text("#status-text")).toBe(EN.status_glossary_lang_first);
  });

  it("searches terms and translations, removes a row and a language", async () => {
    const r = await open({ script: { LoadUserGlossary: { result: twoRows } } });
    await r.page.fill("#glossary-search", "RICHTER");
    expect(await rowCount(r)).toBe(1);
    await r.page.fill("#glossary-search", "nothing");
    expect(await r.text("#glossary-tbody")).toBe(EN.glossary_no_matches);
    await r.page.fill("#glossary-search", "judge");
    await r.page.click("#glossary-tbody .glossary-remove");
    expect(await r.page.inputValue("#glossary-search")).toBe("");
    expect((await saves(r)).at(-1)).toBe("Term,DE\nCourt,Gericht\n");
    await r.page.click("#glossary-thead .glossary-remove");
    expect((await saves(r)).at(-1)).toBe("Term\nCourt\n");
    await r.page.click("#glossary-tbody .glossary-remove");
    expect(await r.text("#glossary-tbody")).toBe(EN.glossary_no_terms);
  });

  it("keeps a typed comma and quote, and deletes a translation left empty", async () => {
    const r = await open({ script: { LoadUserGlossary: { result: twoRows } } });
    await r.page.click("#glossary-add-row");
    expect(await r.page.evaluate(() => document.activeElement === document.querySelector("#glossary-tbody tr:last-child input"))).toBe(true);
    await r.page.keyboard.type('Smith, "Jr"');
    await r.page.keyboard.press("Tab");
    await r.page.fill("#glossary-tbody tr:first-child td:nth-child(2) input", " ");
    await r.page.press("#glossary-tbody tr:first-child td:nth-child(2) input", "Tab");
    expect((await saves(r)).at(-1)).toBe('Term,DE\nCourt,\nJudge,Richter\n"Smith, ""Jr""",\n');
  });

  it("resets to the default glossary after a yes", async () => {
    const r = await open({ script: { LoadUserGlossary: { result: twoRows }, ConfirmDialog: [{ result: false }, { result: true }] } });
    await r.page.click('[data-view="settings"]');
    await r.page.click("#glossary-reset");
    await r.waitForCall("ConfirmDialog");
    expect(await saves(r)).toEqual([]);
    await r.page.click("#glossary-reset");
    await r.waitForCall("SaveUserGlossary");
    expect(await r.text("#status-text")).toBe(EN.status_glossary_reset);
    expect((await saves(r))[0]!.split("\n")).toHaveLength(434);
  });
});

describe("export and import", () => {
  it("downloads glossary.csv and imports it back without adding anything", async () => {
    const r = await open({ script: { LoadUserGlossary: { result: 'Term,DE\n"A, ""b""",c\n' } } });
    const [download] = await Promise.all([r.page.waitForEvent("download"), r.page.click("#glossary-export")]);
    expect(download.suggestedFilename()).toBe("glossary.csv");
    const path = await download.path();
    const { readFileSync } = await import("node:fs");
    const text = readFileSync(path, "utf8");
    expect(text).toBe('term,"DE"\n"A, ""b""","c"');
    expect(await r.text("#status-text")).toBe(EN.status_glossary_exported);
    const [chooser] = await Promise.all([r.page.waitForEvent("filechooser"), r.page.click("#glossary-import")]);
    await chooser.setFiles({ name: "glossary.csv", mimeType: "text/csv", buffer: Buffer.from(text) });
    await r.page.waitForFunction(() => document.getElementById("status-text")!.textContent!.startsWith("Imported"));
    expect(await r.text("#status-text")).toBe(EN.status_glossary_imported.replace("{added}", "0").replace("{rows}", "1"));
    expect(await rowCount(r)).toBe(1);
  });

  it("refuses an empty export and an import without data lines", async () => {
    const r = await open({ script: { LoadUserGlossary: { result: "Term,DE\nx,y\n" } } });
    await r.page.click("#glossary-tbody .glossary-remove");
    await r.page.click("#glossary-export");
    expect(await r.text("#status-text")).toBe(EN.status_glossary_empty);
    const [chooser] = await Promise.all([r.page.waitForEvent("filechooser"), r.page.click("#glossary-import")]);
    await chooser.setFiles({ name: "g.csv", mimeType: "text/csv", buffer: Buffer.from("term,DE\n") });
    await r.page.waitForFunction((t) => document.getElementById("status-text")!.textContent === t, EN.status_glossary_csv_empty);
  });
});
