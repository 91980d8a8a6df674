// The review editor and the views built on it (document, text, settings) in
// Chromium against the fake bridge.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { EN, usePages, type PageOptions, type PageRun, type Script } from "./harness";

const pages = usePages({ beforeAll, afterAll, afterEach, expect });

interface Ent {
  label: string;
  text: string;
  start: number;
  end: number;
  score: number;
  source?: string;
  original?: string;
}

const bytes = (s: string) => Buffer.byteLength(s, "utf8");

/** Entities for every occurrence of each (text, label), with byte offsets. */
function entitiesOf(text: string, found: Array<[string, string]>): Ent[] {
  const out: Ent[] = [];
  for (const [needle, label] of found) {
    for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) {
      out.push({ label, text: needle, start: bytes(text.slice(0, at)), end: bytes(text.slice(0, at + needle.length)), score: 0.9 });
    }
  }
  return out.sort((a, b) => a.start - b.start);
}

const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/** The preview fragment the service would render (marks with offsets, or with originals). */
function previewOf(text: string, es: Ent[], withOriginal = false): string {
  const buf = Buffer.from(text, "utf8");
  let out = '<pre class="pii-preview">';
  let at = 0;
  for (const e of es) {
    out += esc(buf.subarray(at, e.start).toString());
    const orig = withOriginal ? ` data-original="${esc(e.text)}"` : "";
    out += `<mark class="pii pii-${e.label}" data-label="${e.label}" data-score="0.90" data-start="${e.start}" data-end="${e.end}"${orig}>${esc(e.text)}</mark>`;
    at = e.end;
  }
  return out + esc(buf.subarray(at).toString()) + "</pre>";
}

const DOC_TEXT = "Anna Rossi wrote to Zoë Müller in İzmir 👩 about the lease.\nAnna Rossi signed on 1 May.";
const DOC_ENTITIES = entitiesOf(DOC_TEXT, [
  ["Anna Rossi", "person"],
  ["Zoë Müller", "person"],
  ["İzmir", "location"],
]);
const DOC = { path: "/docs/Letter.docx", filename: "Letter.docx", text: DOC_TEXT, html: previewOf(DOC_TEXT, []) };

function docScript(extra: Script = {}): Script {
  return {
    TryAutoLoadModel: { result: true },
    PickFile: { result: DOC.path },
    ExtractFileTextForReview: { result: DOC },
    DetectInTextWithProgress: { result: DOC_ENTITIES },
    PreviewHTML: { result: previewOf(DOC_TEXT, DOC_ENTITIES) },
    PreviewRedactedHTML: { result: '<pre class="pii-preview">[[PII_PERSON_001]] wrote</pre>' },
    WipeSession: { result: null },
    ...extra,
  };
}

async function open(options: PageOptions = {}): Promise<PageRun> {
  const run = await pages.open(options);
  await run.waitForCall("SetLanguage");
  if ((options.script?.TryAutoLoadModel as { result?: unknown } | undefined)?.result === true) await run.page.waitForFunction(() => (window as any).__state.modelLoaded === true);
  return run;
}

const status = (r: PageRun) => r.text("#status-text");
const fileState = (r: PageRun) =>
  r.page.evaluate(() => {
    const f = (window as any).__state.file;
    return { entities: f.entities as Ent[], enabled: [...f.enabled].sort((a: number, b: number) => a - b) as number[], overrides: f.pseudoOverrides };
  });

async function openDocument(r: PageRun): Promise<void> {
  await r.page.click("#pick-file");
  await r.page.waitForFunction((want) => document.getElementById("status-text")!.textContent === want, EN.status_found_entities_many!.replace("{count}", String(DOC_ENTITIES.length)));
}

const rowTexts = (r: PageRun, list = "#file-entity-list") =>
  r.page.$$eval(`${list} .entity-row[data-index]`, (rows) =>
    rows.map((x) => `${x.getAttribute("aria-checked") === "true" ? "+" : "-"}${x.querySelector(".entity-text")!.textContent}${x.querySelector(".entity-times")?.textContent ?? ""}`),
  );

describe("document view: opening and detecting", () => {
  it("opens in order: pick, cancel, review text, title, detect, preview; then lists the groups", async () => {
    const r = await open({ script: docScript() });
    await openDocument(r);
    const ops = (await r.ops()).filter((o) => !["GetVersion", "CheckLatestVersion", "GetLanguage", "Translations", "SetLanguage", "TryAutoLoadModel", "GetRedactionStyle", "LoadUserGlossary", "SaveUserGlossary"].includes(o));
    expect(ops).toEqual(["PickFile", "CancelDetection", "ExtractFileTextForReview", "SetWindowTitle", "DetectInTextWithProgress", "PreviewHTML"]);
    const calls = await r.calls();
    expect(calls.find((c) => c.op === "SetWindowTitle")!.args).toEqual(["Letter.docx — Ordavix"]);
    expect(calls.find((c) => c.op === "DetectInTextWithProgress")!.args).toEqual([DOC_TEXT]);
    expect(await rowTexts(r)).toEqual(["+İzmir", "+Anna Rossi× 2", "+Zoë Müller"]);
    expect(await r.text("#file-entity-count")).toBe("3");
    expect(await r.page.isEnabled("#save-redacted")).toBe(true);
    expect(await r.page.locator("#file-preview mark").count()).toBe(4);
    expect(await r.page.isHidden("#dropzone")).toBe(true);
    expect(await r.page.isVisible("#redact-reset")).toBe(true);
    // a second open of a reviewed document asks first; "No" stops before the picker
    await r.answer({ ConfirmDialog: { result: false } });
    await r.page.click("#pick-file");
    await r.waitForCall("ConfirmDialog");
    expect((await r.ops()).filter((o) => o === "PickFile")).toHaveLength(1);
    await r.answer({ ConfirmDialog: { error: "no app context" } });
    await r.page.click("#pick-file");
    await r.page.waitForFunction((want) => document.getElementById("status-text")!.textContent === want, EN.status_confirm_unavailable);
  });

  it("refuses without a model", async () => {
    const r = await open({ script: { ...docScript(), TryAutoLoadModel: { result: false } } });
    await r.page.waitForFunction(() => document.getElementById("status-text")!.textContent !== "Ready");
    await r.page.evaluate(() => document.getElementById("pick-file")!.click());
    expect(await status(r)).toBe(EN.status_load_model_first);
    expect(await r.ops()).not.toContain("PickFile");
  });

  it("moves the bar with progress, merges partial results and keeps a switched-off group off", async () => {
    const r = await open({ script: docScript({ DetectInTextWithProgress: { result: DOC_ENTITIES, delay: 800 } }) });
    await r.page.click("#pick-file");
    await r.waitForCall("DetectInTextWithProgress");
    expect(await r.page.isVisible("#detect-progress")).toBe(true);
    expect(await r.page.locator("#file-entity-list .entity-row.loading").count()).toBe(3);
    await r.emit("detect-started", { gen: 4 });
    await r.emit("detect-progress", { done: 3, total: 4, gen: 4 });
    expect(await r.page.getAttribute("#detect-progress-bar", "style")).toContain("width: 75%");
    expect(await r.text("#detect-progress-label")).toBe(EN.detecting_pii_progress!.replace("{done}", "3").replace("{total}", "4"));
    await r.emit("detect-progress", { done: 9, total: 4, gen: 3 }); // an older run: ignored
    expect(await r.page.getAttribute("#detect-progress-bar", "style")).toContain("width: 75%");
    const zoe = DOC_ENTITIES.find((e) => e.text === "Zoë Müller")!;
    await r.emit("detect-entities-partial", { gen: 4, entities: [zoe] });
    expect(await rowTexts(r)).toEqual(["+Zoë Müller"]);
    await r.page.click("#file-entity-list .entity-row[data-index='0']");
    expect(await rowTexts(r)).toEqual(["-Zoë Müller"]);
    await r.page.waitForFunction(() => document.getElementById("file-entity-count")!.textContent === "3", null, { timeout: 5000 });
    expect(await rowTexts(r)).toEqual(["+İzmir", "+Anna Rossi× 2", "-Zoë Müller"]);
    await r.page.waitForFunction(() => document.getElementById("detect-progress")!.hidden);
  });

  it("drops the first detection's answer when a second document opens meanwhile", async () => {
    const second = { path: "/docs/Second.docx", filename: "Second.docx", text: "Bob Brown", html: "<pre>Bob Brown</pre>" };
    const bob = entitiesOf(second.text, [["Bob Brown", "person"]]);
    const r = await open({
      script: docScript({
        ExtractFileTextForReview: [{ result: DOC }, { result: second }],
        DetectInTextWithProgress: [{ result: DOC_ENTITIES, delay: 900 }, { result: bob, delay: 100 }],
        PreviewHTML: [{ result: previewOf(second.text, bob) }],
      }),
    });
    await r.page.click("#pick-file");
    await r.waitForCall("DetectInTextWithProgress");
    await r.emit("file-dropped", { ...second, text: "" });
    await r.waitForCall("DetectInTextWithProgress", 2);
    await r.page.waitForFunction(() => (window as any).__state.file.entities.length === 1);
    await r.page.waitForTimeout(1000); // the first answer arrives now
    const f = await fileState(r);
    expect(f.entities.map((e) => e.text)).toEqual(["Bob Brown"]);
    expect(await r.text("#file-info-name")).toBe("Second.docx");
    // the running flag belongs to the second run, which has ended
    expect(await r.page.evaluate(() => document.getElementById("detect-progress")!.hidden)).toBe(true);
  });

  it("remembers at most ten recent files, newest first, and opens one", async () => {
    const stored = Array.from({ length: 10 }, (_, i) => ({ path: `/old/${i}.docx`, name: `${i}.docx`, ts: Date.now() - i * 3_600_000 }));
    const r = await open({ script: docScript(), storage: { "ordavix.recent_files": JSON.stringify(stored) } });
    expect(await r.page.locator("#recent-files-list li").count()).toBe(10);
    expect(await r.text("#recent-files-list li:nth-child(1) .recent-file-when")).toBe(EN.recent_when_now);
    expect(await r.text("#recent-files-list li:nth-child(3) .recent-file-when")).toBe(EN.recent_when_hours!.replace("{count}", "2"));
    await openDocument(r);
    const list = JSON.parse((await r.page.evaluate(() => localStorage.getItem("ordavix.recent_files")))!);
    expect(list.map((f: { path: string }) => f.path)).toEqual([DOC.path, ...stored.slice(0, 9).map((f) => f.path)]);
    await r.answer({ ExtractFileTextForReview: { error: "open /old/3.docx: no such file" }, ConfirmDialog: { result: true } });
    await r.page.click("#redact-reset");
    await r.page.waitForFunction(() => !document.getElementById("recent-files-wrap")!.hidden);
    await r.page.click("#recent-files-list li:nth-child(2) button");
    await r.page.waitForFunction((want) => document.getElementById("status-text")!.textContent === want, EN.status_open_file_failed);
    expect((await r.calls()).filter((c) => c.op === "ExtractFileTextForReview").pop()!.args).toEqual(["/old/0.docx"]);
  });

  it("resets: asks, cancels, blanks the record, wipes the session", async () => {
    const r = await open({ script: docScript({ ConfirmDialog: { result: true } }) });
    await openDocument(r);
    await r.page.click("#redact-reset");
    await r.waitForCall("WipeSession");
    await r.page.waitForFunction((want) => document.getElementById("status-text")!.textContent === want, EN.status_reset);
    const calls = await r.calls();
    expect(calls.find((c) => c.op === "ConfirmDialog")!.args).toEqual([EN.confirm_reset_redact_title, EN.confirm_reset_redact_body]);
    expect(calls.filter((c) => c.op === "SetWindowTitle").pop()!.args).toEqual(["Ordavix"]);
    expect(await fileState(r)).toEqual({ entities: [], enabled: [], overrides: {} });
    expect(await r.page.isHidden("#file-redact-workspace")).toBe(true);
    expect(await r.page.isVisible("#dropzone")).toBe(true);
    expect(await r.page.isDisabled("#save-redacted")).toBe(true);
    expect(await r.text("#file-info-name")).toBe("");
  });
});

describe("review editor in the document view", () => {
  it("undoes at most 100 steps, and a new change empties redo", async () => {
    const r = await open({ script: docScript() });
    await openDocument(r);
    expect(await r.page.isDisabled("#redact-undo")).toBe(true);
    await r.page.evaluate(() => {
      for (let i = 0; i < 101; i++) (document.querySelector("#file-entity-list .entity-row[data-index='0']") as HTMLElement).click();
    });
    let undos = 0;
    while (await r.page.isEnabled("#redact-undo")) {
      await r.page.click("#redact-undo");
      undos++;
    }
    expect(undos).toBe(100);
    expect(await status(r)).toBe(EN.status_undone);
    // 101 toggles from on, 100 undone: the first toggle stays, so the row is off
    expect((await rowTexts(r))[0]).toBe("-İzmir");
    await r.page.click("#redact-redo");
    expect(await status(r)).toBe(EN.status_redone);
    expect(await r.page.isEnabled("#redact-redo")).toBe(true);
    await r.page.click("#select-none");
    expect(await r.page.isDisabled("#redact-redo")).toBe(true);
    await r.page.keyboard.press("Control+z");
    expect((await fileState(r)).enabled).toHaveLength(4);
  });

  it("chips, filter, row keys and removal", async () => {
    const r = await open({ script: docScript() });
    await openDocument(r);
    const chips = await r.page.$$eval("#file-label-toggles .label-toggle", (cs) => cs.map((c) => `${c.textContent}:${c.getAttribute("data-state")}`));
    expect(chips).toEqual([`${EN.label_person}2:all`, `${EN.label_location}1:all`]);
    await r.page.click("#file-label-toggles [data-label='person']");
    expect(await rowTexts(r)).toEqual(["+İzmir", "-Anna Rossi× 2", "-Zoë Müller"]);
    expect(await r.text("#save-summary")).toBe(
      `${EN.save_summary_redact_many!.replace("{ticked}", "1").replace("{total}", "3")} · ${EN.save_summary_kept_many!.replace("{count}", "2")}`,
    );
    await r.page.fill("#entity-filter", "zo");
    await r.page.waitForFunction(() => document.querySelectorAll("#file-entity-list .entity-row:not([hidden])").length === 1);
    await r.page.press("#entity-filter", "Escape");
    expect(await r.page.locator("#file-entity-list .entity-row:not([hidden])").count()).toBe(3);
    await r.page.focus("#file-entity-list .entity-row[data-index='0']");
    await r.page.keyboard.press("ArrowDown");
    await r.page.keyboard.press("Space");
    expect(await rowTexts(r)).toEqual(["+İzmir", "+Anna Rossi× 2", "-Zoë Müller"]);
    await r.page.keyboard.press("Delete");
    expect(await rowTexts(r)).toEqual(["+İzmir", "-Zoë Müller"]);
    expect(await r.page.evaluate(() => document.activeElement!.querySelector(".entity-text")?.textContent)).toBe("Zoë Müller");
    const title = await r.page.getAttribute("#file-entity-list .entity-row[data-index='0']", "title");
    const at = DOC_TEXT.indexOf("İzmir");
    expect(title).toBe(`${EN.label_location} — İzmir\n…${DOC_TEXT.slice(at - 30, at + 5 + 30).replace(/\s+/g, " ")}…`);
  });

  it("adds a custom term with byte offsets, refusing what is listed already", async () => {
    const r = await open({ script: docScript() });
    await openDocument(r);
    await r.page.click("#custom-add-toggle");
    await r.page.fill("#custom-add-input", "rossi");
    await r.page.press("#custom-add-input", "Enter");
    expect(await status(r)).toBe(EN.status_no_new_occurrences!.replace("{term}", "rossi"));
    await r.page.selectOption("#custom-add-label", "other");
    await r.page.fill("#custom-add-input", "the lease");
    await r.page.click("#custom-add-btn");
    expect(await status(r)).toBe(EN.status_added_one!.replace("{count}", "1").replace("{term}", "the lease"));
    const added = (await fileState(r)).entities.at(-1)!;
    const at = DOC_TEXT.indexOf("the lease");
    expect(added).toEqual({ label: "other", text: "the lease", start: bytes(DOC_TEXT.slice(0, at)), end: bytes(DOC_TEXT.slice(0, at)) + 9, score: 1, source: "user" });
    expect(await r.page.evaluate(() => document.activeElement!.id)).toBe("custom-add-input");
    await r.page.click("#redact-undo");
    expect((await fileState(r)).entities).toHaveLength(4);
  });

  it("searches the preview and counts the matches", async () => {
    const r = await open({ script: docScript() });
    await openDocument(r);
    await r.page.keyboard.press("Control+f");
    expect(await r.page.isVisible("#preview-search")).toBe(true);
    // the text holds "İ", whose lower case is longer: the search goes by case then
    await r.page.keyboard.type("rossi");
    await r.page.waitForFunction(() => document.getElementById("preview-search-count")!.textContent === "0 / 0");
    await r.page.fill("#preview-search-input", "Rossi");
    await r.page.waitForFunction(() => document.getElementById("preview-search-count")!.textContent === "1 / 2");
    await r.page.keyboard.press("Enter");
    expect(await r.text("#preview-search-count")).toBe("2 / 2");
    await r.page.keyboard.press("Enter");
    expect(await r.text("#preview-search-count")).toBe("1 / 2");
    await r.page.keyboard.press("Shift+Enter");
    expect(await r.text("#preview-search-count")).toBe("2 / 2");
    expect(await r.page.evaluate(() => (CSS as any).highlights.get("preview-search-match").size)).toBe(2);
    await r.page.fill("#preview-search-input", "nothing here");
    await r.page.waitForFunction(() => document.getElementById("preview-search-count")!.textContent === "0 / 0");
    await r.page.keyboard.press("Escape");
    expect(await r.page.isHidden("#preview-search")).toBe(true);
    expect(await r.page.evaluate(() => (CSS as any).highlights.has("preview-search-match"))).toBe(false);
    expect(await r.page.locator("#file-preview mark").count()).toBe(4);
  });

  it("unflags from a highlight of the original preview by its offsets", async () => {
    const r = await open({ script: docScript() });
    await openDocument(r);
    await r.page.click("#file-preview mark[data-label='person'] >> nth=0");
    expect(await r.text("#preview-action-popup .action-popup-heading")).toBe(`${EN.label_person}: "Anna Rossi"`);
    await r.page.click("#preview-action-popup button");
    expect(await r.page.locator("#preview-action-popup").count()).toBe(0);
    expect(await status(r)).toBe(EN.status_unflagged_many!.replace("{count}", "2").replace("{term}", "Anna Rossi"));
    expect(await rowTexts(r)).toEqual(["+İzmir", "-Anna Rossi× 2", "+Zoë Müller"]);
    expect(await r.page.evaluate(() => localStorage.getItem("ordavix.preview_hint_uses"))).toBe("1");
  });
});

describe("document view: saving", () => {
  it.each([
    ["Scan.PNG", "Scan_redacted.pdf"],
    ["Letter.DOCX", "Letter_redacted.DOCX"],
    ["notes.rtf", "notes.rtf_redacted"],
  ])("proposes a copy of %s as %s", async (name, proposed) => {
    const doc = { ...DOC, path: `/docs/${name}`, filename: name };
    const r = await open({ script: docScript({ ExtractFileTextForReview: { result: doc }, PickSavePath: { result: "" } }) });
    await openDocument(r);
    await r.page.click("#save-redacted");
    expect((await r.waitForCall("PickSavePath")).args).toEqual([proposed]);
  });

  it("saves a redacted copy, refusing the source as output, then offers the receipt", async () => {
    const r = await open({
      script: docScript({
        PickSavePath: [{ result: "/DOCS/letter.docx" }, { result: "/out/Letter_redacted.docx" }],
        SaveRedactedFile: { result: 4 },
        PickSavePathForReceipt: { result: "/out/Letter_redacted-receipt.txt" },
        SaveReceipt: { result: null },
      }),
    });
    await openDocument(r);
    await r.page.click("#save-redacted");
    await r.waitForCall("SaveRedactedFile");
    const calls = await r.calls();
    expect(calls.filter((c) => c.op === "PickSavePath")).toHaveLength(2);
    const save = calls.find((c) => c.op === "SaveRedactedFile")!;
    expect(save.args!.slice(0, 2)).toEqual([DOC.path, "/out/Letter_redacted.docx"]);
    expect((save.args![2] as Ent[]).map((e) => [e.start, e.end])).toEqual(DOC_ENTITIES.map((e) => [e.start, e.end]));
    expect(save.args!.slice(3)).toEqual(["placeholder", {}]);
    await r.page.waitForFunction(() => !document.getElementById("key-custody-banner")!.hidden);
    expect(await r.text("#key-custody-text")).toBe(EN.save_success_banner_many!.replace("{name}", "Letter_redacted.docx").replace("{count}", "4"));
    expect(await r.page.isHidden("#key-custody-copy")).toBe(true);
    await r.page.click("#key-custody-receipt");
    const receipt = await r.waitForCall("SaveReceipt");
    expect((await r.calls()).find((c) => c.op === "PickSavePathForReceipt")!.args).toEqual(["Letter_redacted-receipt.txt"]);
    const text = receipt.args![2] as string;
    expect(text).toContain(`${EN.receipt_output}: Letter_redacted.docx`);
    expect(text).toContain(`${EN.receipt_total}: 3`);
    expect(text).not.toContain(EN.receipt_key_file!);
    expect(text.endsWith("\n")).toBe(true);
  });

  it.each([
    ["Yes", true],
    ["No", false],
  ])("offers the key of a pseudonymised copy: %s", async (_, yes) => {
    const key = { file: "Letter_redacted.docx", mode: "pseudonym", pseudo_to_original: {}, original_to_pseudo: {} };
    const r = await open({
      script: docScript({
        PickSavePath: { result: "/out/Letter_redacted.docx" },
        SaveRedactedFile: { result: 4 },
        BuildPseudonymRows: { result: [] },
        BuildPseudonymKeyWithAncillary: { result: key },
        ConfirmDialog: { result: yes },
        PickSavePathForKey: { result: "/keys/Letter_redacted-key.json" },
        WritePseudonymKey: { result: null },
      }),
    });
    await openDocument(r);
    await r.page.click('[data-view="redact-pseudo"]');
    await r.page.click("#save-redacted");
    await r.waitForCall("ConfirmDialog");
    expect((await r.calls()).find((c) => c.op === "SaveRedactedFile")!.args![3]).toBe("pseudonym");
    expect((await r.calls()).find((c) => c.op === "BuildPseudonymKeyWithAncillary")!.args![0]).toBe(DOC.path);
    if (!yes) {
      await r.page.waitForFunction(() => !document.getElementById("key-custody-banner")!.hidden);
      expect(await r.text("#key-custody-text")).toBe(EN.key_declined_warn);
      expect(await r.page.getAttribute("#key-custody-banner", "class")).toContain("warn");
      expect(await r.ops()).not.toContain("PickSavePathForKey");
      await r.page.click("#key-custody-copy");
    }
    const write = await r.waitForCall("WritePseudonymKey");
    expect(write.args).toEqual(["/keys/Letter_redacted-key.json", key]);
    expect((await r.calls()).find((c) => c.op === "PickSavePathForKey")!.args).toEqual(["Letter_redacted-key.json"]);
    await r.page.waitForFunction((want) => document.getElementById("key-custody-text")!.textContent === want, EN.key_saved_at!.replace("{name}", "Letter_redacted-key.json"));
    const pairs = JSON.parse((await r.page.evaluate(() => localStorage.getItem("ordavix.key_pairs")))!);
    expect(pairs.map((p: any) => [p.docPath, p.docName, p.keyPath])).toEqual([["/out/Letter_redacted.docx", "Letter_redacted.docx", "/keys/Letter_redacted-key.json"]]);
  });

  it("refuses a pseudonym another original has, and warns about one that stands in the text", async () => {
    const rows = [
      { original: "Anna Rossi", key: "anna rossi", pseudo: "[[PII_PERSON_001]]", label: "person", count: 2 },
      { original: "İzmir", key: "i̇zmir", pseudo: "[[PII_LOCATION_001]]", label: "location", count: 1 },
      { original: "Zoë Müller", key: "zoë müller", pseudo: "[[PII_PERSON_002]]", label: "person", count: 1 },
    ];
    const r = await open({ script: docScript({ BuildPseudonymRows: { result: rows } }) });
    await openDocument(r);
    await r.page.click('[data-view="redact-pseudo"]');
    await r.page.waitForFunction(() => document.querySelectorAll("#file-pseudo-body tr").length === 3);
    expect(await r.page.isHidden("#file-entity-list")).toBe(true);
    const field = '#file-pseudo-body tr[data-key="zoë müller"] .pseudo-input';
    await r.page.fill(field, "[[pii_person_001]]");
    expect(await r.text('#file-pseudo-body tr[data-key="zoë müller"] .pseudo-note')).toBe(EN.pseudo_override_taken!.replace("{term}", "Anna Rossi"));
    expect((await fileState(r)).overrides).toEqual({});
    await r.page.fill(field, "the lease");
    expect(await r.text('#file-pseudo-body tr[data-key="zoë müller"] .pseudo-note')).toBe(EN.pseudo_override_in_text);
    expect((await fileState(r)).overrides).toEqual({ "zoë müller": "the lease" });
    await r.page.fill('#file-pseudo-body tr[data-key="anna rossi"] .pseudo-input', "The Lease");
    expect((await fileState(r)).overrides).toEqual({ "zoë müller": "the lease" });
    expect(await r.page.isEnabled("#file-pseudo-reset-all")).toBe(true);
    await r.page.click("#file-pseudo-reset-all");
    await r.page.waitForFunction(() => Object.keys((window as any).__state.file.pseudoOverrides).length === 0);
    expect(await r.page.isDisabled("#file-pseudo-reset-all")).toBe(true);
  });

  it("a style change drops the redacted preview of the open document", async () => {
    const r = await open({ script: docScript({ SetRedactionStyle: { result: null } }) });
    await openDocument(r);
    await r.page.click("#apply-redactions");
    await r.page.waitForFunction((want) => document.getElementById("file-preview-title")!.textContent === want, EN.preview_title_redacted);
    expect(await r.page.locator("#file-preview .marker-chip").count()).toBe(1);
    const previews = (await r.ops()).filter((o) => o === "PreviewHTML").length;
    await r.page.click('[data-view="settings"]');
    await r.page.selectOption("#redact-style-select", "numbered");
    expect(await r.text("#redact-style-example")).toBe("[PII-001]");
    expect((await r.waitForCall("SetRedactionStyle")).args).toEqual(["numbered"]);
    await r.waitForCall("PreviewHTML", previews + 1);
    await r.page.click('[data-view="redact"]');
    expect(await r.text("#file-preview-title")).toBe(EN.preview_title_original);
    expect(await r.text("#file-preview-toggle")).toBe(EN.show_redacted);
    expect(await r.page.locator("#file-preview mark").count()).toBe(4);
  });
});

describe("text view", () => {
  const TEXT = "  Zoë met İlker 👩 and zoë at ACME. Dr.Smith, Dr. Jones (c) x(c)y";
  const found = entitiesOf(TEXT, [["İlker", "person"]]);

  function textScript(extra: Script = {}): Script {
    return {
      TryAutoLoadModel: { result: true },
      DetectPIIInText: { result: found },
      Anonymize: { result: "anonymised" },
      PseudonymizeWithOverrides: { result: "pseudonymised" },
      PreviewRedactedHTML: { result: previewOf(TEXT, found, true) },
      ...extra,
    };
  }

  async function detectText(r: PageRun, text = TEXT): Promise<void> {
    await r.page.click('[data-view="detect"]');
    await r.page.fill("#input", text);
    await r.page.click("#detect");
    await r.waitForCall("PreviewRedactedHTML");
  }

  it("detects on the text as typed and shows the replaced text", async () => {
    const r = await open({ script: textScript() });
    await detectText(r);
    expect((await r.calls()).find((c) => c.op === "DetectPIIInText")!.args).toEqual([TEXT]);
    expect(await status(r)).toBe(EN.status_found_entities_one!.replace("{count}", "1"));
    await r.page.waitForFunction(() => document.getElementById("output-raw")!.getAttribute("value") !== null);
    expect(await r.page.inputValue("#output-raw")).toBe("anonymised");
    expect(await r.text("#output-stats")).toBe(EN.output_replaced_one!.replace("{count}", "1"));
    expect(await r.text("#input-stats")).toBe(EN.input_stats!.replace("{chars}", String(TEXT.length)).replace("{words}", "13"));
    await r.page.click("#copy-output");
    expect((await r.calls()).find((c) => c.shell === "setClipboard")!.text).toBe("anonymised");
  });

  it.each([
    // term, label, how many are added (status), the byte offsets of the first
    ["zoë", "person", 2, "Zoë"],
    ["ACME.", "company name", 1, "ACME."],
    ["Dr.", "other", 2, "Dr."],
    ["(c)", "other", 2, "(c)"],
    ["ilker", "person", 0, ""],
  ])("adds %j as %s over a mixed text", async (term, label, count, first) => {
    const r = await open({ script: textScript() });
    await detectText(r);
    await r.page.click("#detect-custom-add-toggle");
    await r.page.selectOption("#detect-custom-add-label", label);
    await r.page.fill("#detect-custom-add-input", term);
    await r.page.press("#detect-custom-add-input", "Enter");
    const entities: Ent[] = await r.page.evaluate(() => (window as any).__state.entities);
    const added = entities.slice(1);
    expect(added).toHaveLength(count);
    if (count === 0) {
      expect(await status(r)).toBe(EN.status_no_occurrences!.replace("{term}", term));
      return;
    }
    const at = TEXT.indexOf(first);
    expect(added[0]).toMatchObject({ label, text: first, start: bytes(TEXT.slice(0, at)), end: bytes(TEXT.slice(0, at + first.length)) });
    await r.waitForCall("Anonymize", 2);
    const sent = (await r.calls()).filter((c) => c.op === "Anonymize").pop()!.args![1] as Ent[];
    for (const e of sent) expect(Buffer.from(TEXT).subarray(e.start, e.end).toString()).toBe(e.text);
  });

  it("flags a selection of 2 to 200 characters from the output, and unflags a highlight", async () => {
    const r = await open({ script: textScript({ PreviewRedactedHTML: { result: `<pre class="pii-preview">${esc(TEXT)}</pre>` } }) });
    await detectText(r);
    const select = (from: number, to: number) =>
      r.page.evaluate(
        ([a, b]) => {
          const node = document.querySelector("#output pre")!.firstChild as Text;
          const range = document.createRange();
          range.setStart(node, a as number);
          range.setEnd(node, b as number);
          const sel = window.getSelection()!;
          sel.removeAllRanges();
          sel.addRange(range);
        },
        [from, to] as const,
      );
    // a synthetic right click: whether the page kept the normal menu
    const menuKept = () =>
      r.page.evaluate(() => {
        const e = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 10, clientY: 10 });
        return document.querySelector("#output pre")!.dispatchEvent(e);
      });
    const zoe = TEXT.indexOf("zoë");
    await select(zoe, zoe + 1);
    expect(await menuKept()).toBe(true);
    await select(0, TEXT.length); // 65 characters, 63 once trimmed: offered
    expect(await menuKept()).toBe(false);
    await r.page.keyboard.press("Escape");
    expect(await r.page.locator("#preview-action-popup").count()).toBe(0);
    await select(zoe, zoe + 3);
    await r.page.click("#output pre", { button: "right", position: { x: 5, y: 5 } });
    expect(await r.text("#preview-action-popup .action-popup-heading")).toBe('"zoë"');
    expect(await r.page.evaluate(() => (CSS as any).highlights.has("pii-ghost-selection"))).toBe(true);
    await r.page.click("#preview-action-popup button");
    expect(await status(r)).toBe(EN.status_flagged_many!.replace("{count}", "2").replace("{term}", "zoë"));
    const entities: Ent[] = await r.page.evaluate(() => (window as any).__state.entities);
    expect(entities.slice(1).map((e) => [e.label, e.text, e.start])).toEqual([
      ["user", "Zoë", 2],
      ["user", "zoë", bytes(TEXT.slice(0, zoe))],
    ]);
    // unflag: the output marks carry the original text
    await r.answer({ PreviewRedactedHTML: { result: previewOf(TEXT, entities.slice(1), true) } });
    await r.page.evaluate(() => window.getSelection()!.removeAllRanges());
    await r.page.click("#view-title");
    await r.page.click('[data-output-mode="redact"]');
    await r.page.waitForFunction(() => document.querySelectorAll("#output mark").length === 2);
    await r.page.click("#output mark >> nth=1");
    expect(await r.text("#preview-action-popup .action-popup-heading")).toBe(`${EN.label_other}: "Zoë"`);
    await r.page.click("#preview-action-popup button");
    expect(await r.page.evaluate(() => [...(window as any).__state.enabled])).toEqual([0]);
  });

  it("drops an answer to a text that was edited meanwhile", async () => {
    const r = await open({ script: textScript({ DetectPIIInText: { result: found, delay: 400 } }) });
    await r.page.click('[data-view="detect"]');
    await r.page.fill("#input", TEXT);
    await r.page.click("#detect");
    await r.waitForCall("DetectPIIInText");
    await r.page.type("#input", "!");
    await r.page.waitForTimeout(600);
    expect(await r.page.evaluate(() => (window as any).__state.entities.length)).toBe(0);
    expect(await r.text("#output")).toBe(EN.output_click_detect);
    expect(await r.ops()).not.toContain("Anonymize");
  });

  it("refuses a blank text, and Clear wipes the session", async () => {
    const r = await open({ script: textScript({ WipeSession: { result: null } }) });
    await r.page.click('[data-view="detect"]');
    await r.page.fill("#input", "   ");
    await r.page.click("#detect");
    expect(await status(r)).toBe(EN.status_paste_text_first);
    await detectText(r);
    await r.page.click("#clear-input");
    await r.waitForCall("WipeSession");
    expect(await r.page.inputValue("#input")).toBe("");
    expect(await r.text("#output")).toBe(EN.output_placeholder);
    expect(await r.page.evaluate(() => (window as any).__state.entities.length)).toBe(0);
  });

  it("asks before resetting pseudonyms; a failed dialog counts as No", async () => {
    const rows = [{ original: "İlker", key: "i̇lker", pseudo: "[[PII_PERSON_001]]", label: "person", count: 1 }];
    const r = await open({ script: textScript({ BuildPseudonymRows: { result: rows }, ConfirmDialog: { error: "no app context" } }) });
    await detectText(r);
    await r.page.click('[data-output-mode="pseudo"]');
    await r.page.waitForFunction(() => document.querySelectorAll("#detect-pseudo-body tr").length === 1);
    expect(await r.text("#detect-output-title")).toBe(EN.card_output_pseudo);
    await r.page.fill("#detect-pseudo-body .pseudo-input", "Mr Blue");
    await r.waitForCall("PseudonymizeWithOverrides", 2);
    expect((await r.calls()).filter((c) => c.op === "PseudonymizeWithOverrides").pop()!.args![2]).toEqual({ "i̇lker": "Mr Blue" });
    await r.page.click("#detect-pseudo-reset-all");
    await r.waitForCall("ConfirmDialog");
    expect(await r.page.evaluate(() => (window as any).__state.pseudoOverrides)).toEqual({ "i̇lker": "Mr Blue" });
    await r.answer({ ConfirmDialog: { result: true } });
    await r.page.click("#detect-pseudo-reset-all");
    await r.page.waitForFunction(() => Object.keys((window as any).__state.pseudoOverrides).length === 0);
  });
});

describe("settings view", () => {
  it("selects the saved style, shows its example and resets the glossary after asking", async () => {
    const r = await open({ script: { GetRedactionStyle: { result: "block" }, ConfirmDialog: [{ error: "no app context" }, { result: true }] } });
    await r.page.click('[data-view="settings"]');
    await r.page.waitForFunction(() => (document.getElementById("redact-style-select") as HTMLSelectElement).value === "block");
    expect(await r.text("#redact-style-example")).toBe("████");
    await r.page.click("#glossary-reset");
    await r.page.waitForFunction((want) => document.getElementById("status-text")!.textContent === want, EN.status_confirm_unavailable);
    await r.page.click("#glossary-reset");
    await r.page.waitForFunction((want) => document.getElementById("status-text")!.textContent === want, EN.status_glossary_reset);
    expect((await r.calls()).filter((c) => c.op === "ConfirmDialog").pop()!.args).toEqual([EN.glossary_reset, EN.glossary_reset_confirm]);
    await r.page.click("#about-terms");
    expect((await r.calls()).find((c) => c.shell === "openExternal")!.url).toMatch(/^https:\/\//);
    expect(await r.text("#about-rights")).toContain(String(new Date().getFullYear()));
  });
});
