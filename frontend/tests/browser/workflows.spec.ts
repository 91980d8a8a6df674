// The workflow views on the built page against the fake bridge: restoring,
// batches, the round trip and the templates hub.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { EN, usePages, type PageOptions, type PageRun, type Script } from "./harness";

const pages = usePages({ beforeAll, afterAll, afterEach, expect });

const XSS = "<img src=x onerror=alert(1)>";
const fill = (text: string, values: Record<string, string | number>) =>
  text.replace(/\{([a-z_]+)\}/g, (w, k: string) => (k in values ? String(values[k]) : w));

async function open(view: string, options: PageOptions = {}, model = false): Promise<PageRun> {
  const script: Script = { ...(model ? { TryAutoLoadModel: { result: true } } : {}), ...(options.script ?? {}) };
  const run = await pages.open({ ...options, script });
  await run.waitForCall("SetLanguage");
  if (model) await run.page.waitForFunction(() => (window as any).__state.modelLoaded === true);
  if (view === "create-template") {
    await run.page.click('[data-view="populate-template"]');
    await run.page.click("#pt-new-template");
  } else {
    await run.page.click(`[data-view="${view}"]`);
  }
  return run;
}

const status = (r: PageRun) => r.text("#status-text");
const statusIs = (r: PageRun, text: string) =>
  r.page.waitForFunction((t) => document.getElementById("status-text")!.textContent === t, text);
const noScriptRan = (r: PageRun) => r.page.evaluate(() => document.querySelectorAll("img").length);

describe("restore view", () => {
  const key = { file: "/d/a.docx", mode: "pseudonym", pseudo_to_original: { "[[PII_PERSON_001]]": XSS, "Kunde B": "Anna" } };

  it("pairs a picked document with its remembered key, by path first, then by name", async () => {
    const pairs = JSON.stringify([
      { docPath: "/old/place/letter.docx", docName: "letter.docx", keyPath: "/k/by-name.json", when: 1 },
      { docPath: "/d/exact.docx", docName: "exact.docx", keyPath: "/k/by-path.json", when: 2 },
    ]);
    const r = await open("depseudo", {
      storage: { "ordavix.key_pairs": pairs },
      script: { PickFile: [{ result: "/d/exact.docx" }, { result: "/moved/letter.docx" }], LoadKeyFile: { result: key } },
    });
    await r.page.click("#depseudo-pick-doc");
    await r.page.waitForSelector("#depseudo-autokey-banner:not([hidden])");
    expect(await r.text("#depseudo-autokey-text")).toBe(fill(EN.key_autopair_found, { name: "by-path.json" }));
    expect((await r.waitForCall("LoadKeyFile")).args).toEqual(["/k/by-path.json"]);
    expect(await r.page.isEnabled("#depseudo-run")).toBe(true);
    // the key table shows the original as text
    expect(await r.text("#depseudo-key-body")).toContain(XSS);
    expect(await r.text("#depseudo-key-count")).toBe("2");
    await r.page.click("#depseudo-reset");
    expect(await r.page.isHidden("#depseudo-workspace")).toBe(true);
    await r.page.click("#depseudo-pick-doc");
    await r.waitForCall("LoadKeyFile", 2);
    expect((await r.calls()).filter((c) => c.op === "LoadKeyFile")[1]!.args).toEqual(["/k/by-name.json"]);
    expect(await noScriptRan(r)).toBe(0);
  });

  it("explains a restore without a match with the key's pseudonyms and a text sample", async () => {
    const r = await open("depseudo", {
      script: {
        PickFile: { result: "/d/doc.pdf" },
        PickKeyFile: { result: "/k/key.json" },
        LoadKeyFile: { result: key },
        DepseudonymizePreview: {
          result: { original: "x", restored: "x", replacements: 0, key_pseudonyms: ["Kunde B", "[[PII_PERSON_001]]"], text_sample: `sample ${XSS}`, key_entries: 12 },
        },
      },
    });
    await r.page.click("#depseudo-pick-doc");
    await r.page.click("#depseudo-pick-key");
    await r.page.waitForSelector("#depseudo-workspace:not([hidden])");
    await r.page.click("#depseudo-run");
    await statusIs(r, fill(EN.status_reversed_many, { count: 0 }));
    const pane = await r.text("#depseudo-preview");
    expect(pane).toContain(EN.depseudo_nomatch_title);
    expect(pane).toContain(fill(EN.depseudo_nomatch_body, { count: 12 }));
    expect(pane).toContain(EN.depseudo_nomatch_cause3);
    expect(await r.text(".depseudo-diag-key")).toContain("Kunde B · ");
    expect(await r.page.locator(".depseudo-diag-key .marker-chip").count()).toBe(1);
    expect(await r.text(".depseudo-diag-sample pre")).toBe(`sample ${XSS}`);
    expect(await r.page.isEnabled("#depseudo-save")).toBe(true);
    expect(await noScriptRan(r)).toBe(0);
  });

  it("marks the restored originals and saves a PDF's text with the guard", async () => {
    const r = await open("depseudo", {
      script: {
        PickFile: { result: "/d/Brief.PDF" },
        PickKeyFile: { result: "/k/key.json" },
        LoadKeyFile: { result: key },
        DepseudonymizePreview: { result: { original: "", restored: `Dear ${XSS} and Anna`, replacements: 2, key_entries: 2 } },
        PickSavePathForText: [{ result: "/k/key.json" }, { result: "/out/Brief_restored.txt" }],
        SaveDepseudonymized: { result: null },
      },
    });
    await r.page.click("#depseudo-pick-doc");
    await r.page.click("#depseudo-pick-key");
    await r.page.waitForSelector("#depseudo-workspace:not([hidden])");
    await r.page.click("#depseudo-run");
    await r.page.waitForSelector("#depseudo-preview mark.pii-restored");
    expect(await r.page.locator("#depseudo-preview mark.pii-restored").allInnerTexts()).toEqual([XSS, "Anna"]);
    expect(await r.text("#depseudo-count")).toBe(fill(EN.depseudo_reversed_count, { count: 2 }));
    await r.page.click("#depseudo-save");
    const saved = await r.waitForCall("SaveDepseudonymized");
    expect(saved.args).toEqual(["/d/Brief.PDF", "/k/key.json", "/out/Brief_restored.txt", `Dear ${XSS} and Anna`]);
    const asked = (await r.calls()).filter((c) => c.op === "PickSavePathForText");
    expect(asked.map((c) => c.args)).toEqual([["Brief_restored.txt"], ["Brief_restored.txt"]]);
    expect(await noScriptRan(r)).toBe(0);
  });

  it("only warns about a key file dropped elsewhere, and ignores batch drops here", async () => {
    const r = await open("bulk-depseudo");
    await r.emit("key-file-dropped", { path: "/k/key.json", filename: "key.json" });
    expect(await status(r)).toBe(EN.status_key_drop_wrong_view);
    await r.page.click('[data-view="depseudo"]');
    await r.emit("bulk-files-dropped", [{ path: "/d/a.docx", name: "a.docx" }]);
    await r.page.click('[data-view="bulk-depseudo"]');
    expect(await r.text("#bd-files-count")).toBe("0");
  });
});

describe("batch views", () => {
  it("keeps one row per path and refuses the wrong types per view", async () => {
    const r = await open("bulk");
    const drop = [
      { path: "/d/A.PDF", name: "A.PDF" },
      { path: "/d/b.docx", name: "b.docx" },
      { path: "/d/b.docx", name: "b.docx" },
      { path: "/d/notes.txt", name: `${XSS}.txt` },
    ];
    await r.emit("bulk-files-dropped", drop);
    expect(await r.text("#bulk-files-count")).toBe("2");
    expect(await status(r)).toBe(fill(EN.bulk_unsupported_type, { name: `${XSS}.txt` }));
    await r.emit("bulk-files-dropped", drop);
    expect(await r.text("#bulk-files-count")).toBe("2");
    await r.page.click('[data-view="bulk-pseudo"]');
    await r.emit("bulk-files-dropped", drop);
    expect(await r.text("#bp-files-count")).toBe("1");
    expect(await r.page.locator("#bp-files-list .file-name").allInnerTexts()).toEqual(["b.docx"]);
    expect(await noScriptRan(r)).toBe(0);
  });

  it("asks for the folder of a pseudonymise batch and stays idle when it is cancelled", async () => {
    const r = await open("bulk-pseudo", { script: { PickFolder: { result: "" } } }, true);
    await r.emit("bulk-files-dropped", [{ path: "/d/a.docx", name: "a.docx" }]);
    await r.page.click("#bp-run");
    await statusIs(r, EN.status_cancelled_no_folder);
    expect((await r.waitForCall("PickFolder")).args).toEqual([EN.folder_title_bp]);
    expect(await r.ops()).not.toContain("BulkPseudonymizeFiles");
    expect(await r.page.isEnabled("#bp-run")).toBe(true);
  });

  it("warns when the anonymise batch has no folder", async () => {
    const r = await open("bulk", {}, true);
    await r.emit("bulk-files-dropped", [{ path: "/d/a.docx", name: "a.docx" }]);
    expect(await r.page.isEnabled("#bulk-run")).toBe(false);
  });

  it("runs a shared-key batch with the reviewed lists, shows progress and results, remembers the pairs", async () => {
    const reviewed = [{ label: "person", text: "Anna", start: 0, end: 4, score: 0.9 }];
    const r = await open(
      "bulk-pseudo",
      {
        script: {
          DetectPIIInFile: { result: [reviewed[0], reviewed[0]] },
          PickFolder: { result: "/out" },
          ExtractFileTextForReview: { result: { path: "/d/a.docx", filename: "a.docx", text: "Anna and Bern", html: "" } },
          DetectPIIInText: { result: reviewed },
          PreviewHTML: { result: "<pre>Anna and Bern</pre>" },
          BulkPseudonymizeFiles: {
            delay: 300,
            result: {
              items: [
                { src_path: "/d/a.docx", dst_path: "/out/a-pseudonymized.docx", filename: "a.docx", entities: 1, error: "" },
                { src_path: "/d/b.docx", dst_path: "", filename: "b.docx", entities: 0, error: `extract: permission denied ${XSS}` },
              ],
              succeeded: 1,
              failed: 1,
              output_dir: "/out",
              key_file: "/out/pseudonym-key.json",
              unique_pseudonyms: 3,
            },
          },
        },
      },
      true,
    );
    await r.emit("bulk-files-dropped", [
      { path: "/d/a.docx", name: "a.docx" },
      { path: "/d/b.docx", name: "b.docx" },
    ]);
    await r.page.waitForFunction(() => document.querySelectorAll("#bp-files-list .file-review").length === 2 && !document.querySelector("#bp-files-list .detecting"));
    expect(await r.page.locator("#bp-files-list .file-status").allInnerTexts()).toEqual([
      fill(EN.bulk_row_flags, { count: 2 }),
      fill(EN.bulk_row_flags, { count: 2 }),
    ]);
    await r.page.click("#bp-files-list .file-review >> nth=0");
    await r.page.waitForSelector("#bulk-review-modal:not([hidden])");
    expect(await r.text("#bulk-review-save")).toBe(EN.bulk_review_apply);
    await r.page.click("#bulk-review-save");
    expect(await r.page.isHidden("#bulk-review-modal")).toBe(true);
    expect(await r.page.locator("#bp-files-list .file-status").first().innerText()).toBe(fill(EN.bulk_row_reviewed, { count: 1 }));
    await r.page.click("#bp-run");
    await r.waitForCall("BulkPseudonymizeFiles");
    expect(await r.text("#bp-run")).toBe(EN.bulk_running);
    expect(await r.page.isDisabled("#bp-files-list .file-remove >> nth=0")).toBe(true);
    await r.emit("bulk-pseudo.progress", { index: 1, total: 2, filename: "b.docx", status: "running" });
    expect(await r.page.locator("#bp-files-list .file-status").nth(1).innerText()).toBe(EN.bp_row_running);
    await r.emit("bulk-pseudo.progress", { index: 7, total: 2, status: "ok" });
    const call = (await r.calls()).find((c) => c.op === "BulkPseudonymizeFiles")!;
    expect(call.args).toEqual([["/d/a.docx", "/d/b.docx"], "/out", "shared", [reviewed, null]]);
    await r.page.waitForFunction(() => !(window as any).__state.bulkPseudo.running);
    expect(await status(r), JSON.stringify(await status(r))).toBe(
      fill(EN.status_bp_done, { ok: 1, fail: 1 }) + fill(EN.bp_done_unique, { count: 3 }) + fill(EN.bp_done_key, { name: "pseudonym-key.json" }),
    );
    expect(await r.page.getAttribute("#status", "class")).toBe("warn");
    expect(await r.page.locator("#bp-files-list .file-status").allInnerTexts()).toEqual([fill(EN.bp_row_ok, { count: 1 }), EN.err_permission]);
    const pairs = await r.page.evaluate(() => JSON.parse(localStorage.getItem("ordavix.key_pairs")!));
    expect(pairs.map((p: any) => [p.docPath, p.keyPath])).toEqual([["/out/a-pseudonymized.docx", "/out/pseudonym-key.json"]]);
    expect(await noScriptRan(r)).toBe(0);
  });

  it("opens the preview of a finished file with its mapping", async () => {
    const r = await open("bulk-depseudo", {
      script: {
        PickFolder: { result: "/out" },
        PickKeyFile: { result: "/k/key.json" },
        BulkDepseudonymizeFiles: {
          result: { items: [{ src_path: "/d/a.docx", dst_path: "/out/a-restored.docx", entities: 0, error: "" }], succeeded: 1, failed: 0, key_file: "/k/key.json" },
        },
        LoadBulkFileDetails: {
          result: {
            src_text: "Dear [[PII_PERSON_001]]",
            dst_text: `Dear ${XSS}`,
            original_to_pseudo: { [XSS]: "[[PII_PERSON_001]]", Bern: "[[PII_LOCATION_001]]" },
            pseudo_to_original: {},
          },
        },
      },
    });
    await r.emit("bulk-files-dropped", [{ path: "/d/a.docx", name: "a.docx" }]);
    await r.page.click("#bd-run");
    await r.waitForCall("BulkDepseudonymizeFiles");
    expect((await r.calls()).find((c) => c.op === "BulkDepseudonymizeFiles")!.args).toEqual([["/d/a.docx"], "/k/key.json", "/out"]);
    await r.page.click("#bd-files-list .file-row.ok");
    const details = await r.waitForCall("LoadBulkFileDetails");
    expect(details.args).toEqual(["/d/a.docx", "/out/a-restored.docx", "/k/key.json", "depseudonymize"]);
    await r.page.waitForFunction(() => document.getElementById("bulk-modal-compare-dst")!.textContent!.includes("Dear"));
    expect(await r.text("#bulk-modal-compare-dst")).toBe(`Dear ${XSS}`);
    await r.page.click('.bulk-modal-tab[data-tab="map"]');
    expect(await r.page.isVisible("#bulk-modal-pane-map")).toBe(true);
    expect(await r.text("#bulk-modal-map-count")).toBe(`2 / 2 ${EN.bulk_preview_map_total}`);
    await r.page.fill("#bulk-modal-map-search", "bern");
    expect(await r.text("#bulk-modal-map-count")).toBe(`1 / 2 ${EN.bulk_preview_map_total}`);
    await r.page.focus('.bulk-modal-tab[data-tab="map"]');
    await r.page.keyboard.press("ArrowRight");
    expect(await r.page.getAttribute('.bulk-modal-tab[data-tab="compare"]', "aria-selected")).toBe("true");
    await r.page.keyboard.press("Escape");
    expect(await r.page.isHidden("#bulk-preview-modal")).toBe(true);
    expect(await noScriptRan(r)).toBe(0);
  });

  it("asks before a curated copy goes into the output folder", async () => {
    const r = await open(
      "bulk",
      {
        script: {
          PickFolder: { result: "/out" },
          DetectPIIInFile: { result: [] },
          ExtractFileTextForReview: { result: { path: "/d/a.docx", filename: "a.docx", text: "Café André et André", html: "" } },
          DetectPIIInText: { result: [] },
          PreviewHTML: { result: "<pre>x</pre>" },
          ConfirmDialog: [{ result: false }, { result: true }],
          SaveRedactedFile: { result: 2 },
        },
      },
      true,
    );
    await r.page.click("#bulk-pick-folder");
    await r.emit("bulk-files-dropped", [{ path: "/d/a.docx", name: "a.docx" }]);
    await r.page.waitForSelector("#bulk-files-list .file-review");
    await r.page.click("#bulk-files-list .file-review");
    await r.page.waitForSelector("#bulk-review-modal:not([hidden])");
    await r.page.click("#bulk-review-save");
    expect(await status(r)).toBe(EN.status_nothing_selected);
    await r.page.fill("#bulk-review-add", "andré");
    await r.page.press("#bulk-review-add", "Enter");
    expect(await r.text("#bulk-review-summary")).toBe(fill(EN.bulk_review_count, { count: 1, total: 1 }));
    await r.page.click("#bulk-review-save");
    await r.waitForCall("ConfirmDialog");
    expect(await r.ops()).not.toContain("SaveRedactedFile");
    await r.page.click("#bulk-review-save");
    const saved = await r.waitForCall("SaveRedactedFile");
    // "Café " is 6 bytes, "André" 6
    expect(saved.args).toEqual([
      "/d/a.docx",
      "/out/a-anonymized.docx",
      [
        { label: "user", text: "André", start: 6, end: 12, score: 1, source: "user" },
        { label: "user", text: "André", start: 16, end: 22, score: 1, source: "user" },
      ],
      "placeholder",
      {},
    ]);
    await r.page.waitForSelector("#bulk-review-modal", { state: "hidden" });
    expect(await r.text("#bulk-files-count")).toBe("0");
  });
});

describe("round trip", () => {
  const text = "Anna Rossi wrote.\n\n\nSee:\n- item\t1\n1. first";
  const entity = { label: "person", text: "Anna Rossi", start: 0, end: 10, score: 0.9 };
  const base: Script = {
    PickFile: { result: "/d/brief.pdf" },
    ExtractFileText: { result: { path: "/d/brief.pdf", filename: "brief.pdf", text, html: "" } },
    DetectInTextWithProgress: { result: [entity] },
    RoundTripPseudonymize: {
      result: {
        pseudonymized_text: text.replace("Anna Rossi", "[[PII_PERSON_001]]"),
        marker_map: { "[[PII_PERSON_001]]": "Anna Rossi", "[[PII_PERSON_002]]": "Bern" },
        marker_labels: { "[[PII_PERSON_001]]": "person", "[[PII_PERSON_002]]": "person" },
      },
    },
    PreviewRedactedHTML: { result: '<pre><mark class="pii pii-person" data-label="person" data-original="Anna Rossi">[[PII_PERSON_001]]</mark> wrote.</pre>' },
  };

  async function loaded(script: Script = {}, marked = true): Promise<PageRun> {
    const r = await open("roundtrip", { script: { ...base, ...script } }, true);
    await r.page.click("#rt-pick-file");
    if (marked) await r.page.waitForSelector("#rt-pseudo-preview .marker-chip");
    else await r.page.waitForSelector("#rt-pseudo-preview pre");
    return r;
  }

  it("copies a translation prompt with the layout marked", async () => {
    const r = await loaded();
    await r.page.selectOption("#rt-target-lang", "DE");
    await r.page.click("#rt-copy-prompt");
    const copied = (await r.calls()).filter((c) => c.shell === "setClipboard").at(-1)!.text!;
    expect(copied.startsWith("You are an expert Swiss lawyer")).toBe(true);
    expect(copied).toContain("Translate the following text to German.");
    expect(copied).toContain("2. USE GERMAN'S OWN LEGAL TERMINOLOGY");
    expect(copied.endsWith("```\n[[PII_PERSON_001]] wrote.\n[[SECTION_BREAK]]\nSee:\n[[BULLET]] item[[TAB]]1\n[[LIST_ITEM]] 1. first\n```")).toBe(true);
    expect(await status(r)).toBe(EN.status_rt_prompt_copied);
  });

  it("warns about a missing marker in an err banner and a changed one as a residual chip", async () => {
    const r = await loaded({ RoundTripSubstitute: { result: "Anna Rossi schrieb [[PII_PERSON_01]].\n\n\nEnde" } });
    await r.page.fill("#rt-translation-input", "[[PII_PERSON_001]] schrieb [[PII_PERSON_01]].\n[[SECTION_BREAK]]\nEnde");
    await r.page.click("#rt-paste-btn");
    const sub = await r.waitForCall("RoundTripSubstitute");
    expect(sub.args![0]).toBe("[[PII_PERSON_001]] schrieb [[PII_PERSON_01]].\n\n\nEnde");
    expect(sub.args![4]).toBe("EN");
    expect(JSON.parse(sub.args![3] as string).length).toBe(432);
    await r.page.waitForSelector("#rt-marker-banner:not([hidden])");
    expect(await r.page.getAttribute("#rt-marker-banner", "class")).toBe("banner err");
    expect(await r.text("#rt-marker-banner-text")).toBe(
      `${fill(EN.rt_markers_unrestored, { count: 1 })} ${fill(EN.rt_markers_missing, { count: 1 })}`,
    );
    expect(await r.page.getAttribute("#rt-final-preview .marker-residual", "title")).toBe("[[PII_PERSON_01]]");
    expect(await r.text("#rt-final-preview .pii-substitution")).toBe("Anna Rossi");
    expect(await status(r)).toBe(EN.status_marker_warning);
    expect(await r.page.isEnabled("#rt-save")).toBe(true);
    await r.page.click("#rt-save");
    await r.waitForCall("PickSavePathForRoundTrip");
    expect((await r.calls()).find((c) => c.op === "PickSavePathForRoundTrip")!.args).toEqual(["brief_roundtrip.txt", "txt"]);
  });

  it("asks before using an answer without any marker", async () => {
    const r = await loaded({ ConfirmDialog: { result: false } });
    await r.page.fill("#rt-translation-input", "nothing of the sort");
    await r.page.click("#rt-paste-btn");
    const asked = await r.waitForCall("ConfirmDialog");
    expect(asked.args).toEqual([EN.rt_paste_check_title, EN.rt_paste_check_none_body]);
    await statusIs(r, EN.status_paste_check_cancelled);
    expect(await r.ops()).not.toContain("RoundTripSubstitute");
  });

  it("adds a term with Unicode word boundaries", async () => {
    const r = await loaded({
      ExtractFileText: { result: { path: "/d/x.docx", filename: "x.docx", text: "Andréa André Andrés André", html: "" } },
      DetectInTextWithProgress: { result: [] },
    }, false);
    await r.page.click("#rt-custom-add-toggle");
    await r.page.fill("#rt-custom-add-text", "André");
    await r.page.click("#rt-custom-add-btn");
    expect(await status(r)).toBe(fill(EN.status_added_many, { count: 2, term: "André" }));
    const entities = await r.page.evaluate(() => (window as any).__state.rt.entities);
    expect(entities.map((e: any) => [e.start, e.end])).toEqual([
      [8, 14],
      [23, 29],
    ]);
  });
});

describe("templates", () => {
  const text = "Anna Rossi and Rossi met ACME.";
  const ents = [
    { label: "person", text: "Anna Rossi", start: 0, end: 10, score: 0.9 },
    { label: "person", text: "Rossi", start: 15, end: 20, score: 0.9 },
    { label: "organization", text: "ACME", start: 25, end: 29, score: 0.9 },
  ];

  it("merges fields, names merged ones GROUP_001 and asks before replacing a template", async () => {
    const r = await open(
      "create-template",
      {
        script: {
          PickFile: { result: "/d/Letter.DOCX" },
          ExtractFileText: { result: { path: "/d/Letter.DOCX", filename: "Letter.DOCX", text, html: "" } },
          DetectInTextWithProgress: { result: ents },
          ListTemplates: { result: [{ name: "letter", path: "/t/letter.quva", created: "", source: "" }] },
          ConfirmDialog: { result: true },
          SaveTemplate: { result: "/t/Letter.quva" },
        },
      },
      true,
    );
    await r.page.click("#ct-pick-file");
    await r.page.waitForSelector("#ct-save-template:not([disabled])");
    expect(await r.page.inputValue("#ct-template-name")).toBe("Letter");
    expect(await r.text("#ct-entity-count")).toBe("3 fields");
    // merge "rossi" into the first field
    await r.page.selectOption(".ct-field-card >> nth=0 >> select", "rossi");
    expect(await r.text("#ct-entity-count")).toBe("2 fields");
    expect(await r.page.locator("#ct-preview mark").allInnerTexts()).toEqual(["[[PII_FIELD_001]]", "[[PII_FIELD_001]]", "[[PII_FIELD_002]]"]);
    // split it out again, then merge once more
    await r.page.click(".ct-field-card >> nth=0 >> .ct-tag >> nth=1 >> button");
    expect(await r.text("#ct-entity-count")).toBe("3 fields");
    await r.page.selectOption(".ct-field-card >> nth=0 >> select", "rossi");
    await r.page.click("#ct-save-template");
    const saved = await r.waitForCall("SaveTemplate");
    expect((await r.calls()).find((c) => c.op === "ConfirmDialog")!.args).toEqual([
      EN.ct_overwrite_title,
      fill(EN.ct_overwrite_body, { name: "Letter" }),
    ]);
    expect(saved.args![0]).toBe("/d/Letter.DOCX");
    expect(JSON.parse(saved.args![2] as string)).toEqual({
      "anna rossi": { custom_name: "GROUP_001", description: "" },
      rossi: { custom_name: "GROUP_001", description: "" },
    });
    expect(saved.args![3]).toBe("Letter");
    await statusIs(r, fill(EN.status_template_saved, { name: "Letter.quva" }));
    expect(await r.text("#view-title")).toBe(EN.nav_group_templates);
  });

  it("previews a filled-in template with its layout and shows a failed deletion", async () => {
    const tpl = {
      version: 1,
      created: "2026-01-02T10:00:00+01:00",
      source_ext: "pdf",
      source_name: "brief.pdf",
      pseudonymized_text: `Dear [[PII_NAME]],\n[[PARAGRAPH]]\n[[TAB]]from [[PII_CITY]]`,
      markers: { "[[PII_NAME]]": { custom_name: "NAME", label: "person" }, "[[PII_CITY]]": { custom_name: "CITY" } },
    };
    const r = await open("populate-template", {
      script: {
        ListTemplates: { result: [{ name: XSS, path: "/t/a.quva", created: "2026-01-02T10:00:00+01:00", source: "brief.pdf" }] },
        LoadTemplate: { result: tpl },
        ConfirmDialog: { result: true },
        DeleteTemplate: { error: "remove /t/a.quva: permission denied" },
        PickSavePathForPopulated: { result: "/out/brief_populated.docx" },
        PopulateTemplate: { result: null },
      },
    });
    await r.page.waitForSelector("#pt-template-list-body tr.clickable");
    expect(await r.text("#pt-template-list-body")).toContain("2026-01-02");
    await r.page.click("#pt-template-list-body .pt-delete");
    await r.waitForCall("DeleteTemplate");
    await statusIs(r, `${EN.status_template_delete_failed} ${EN.err_permission}`);
    await r.page.click("#pt-template-list-body tr.clickable td");
    await r.page.waitForSelector("#pt-workspace:not([hidden])");
    expect(await r.text("#pt-preview pre")).toBe("Dear [[PII_NAME]],\n\n\tfrom [[PII_CITY]]");
    expect(await r.page.locator("#pt-preview mark.pii-empty").count()).toBe(2);
    await r.page.fill('#pt-key-table-body .pt-value[data-token="[[PII_NAME]]"]', XSS);
    expect(await r.page.getAttribute("#pt-preview mark.pii-person", "data-token")).toBe("[[PII_NAME]]");
    expect(await r.text("#pt-preview mark.pii-person")).toBe(XSS);
    await r.page.click("#pt-preview mark.pii-empty");
    expect(await r.page.evaluate(() => (document.activeElement as HTMLElement).dataset.token)).toBe("[[PII_CITY]]");
    await r.page.click("#pt-save");
    const pop = await r.waitForCall("PopulateTemplate");
    expect((await r.calls()).find((c) => c.op === "PickSavePathForPopulated")!.args).toEqual(["brief_populated.docx", "docx"]);
    expect(pop.args).toEqual(["/t/a.quva", { "[[PII_NAME]]": XSS }, "/out/brief_populated.docx"]);
    expect(await noScriptRan(r)).toBe(0);
  });
});
