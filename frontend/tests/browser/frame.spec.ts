// The frame in the browser: start-up, views, status line, banner, model
// card, language, theme, storage and the policy.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { CATALOGUE, EN, usePages, type PageOptions, type PageRun } from "./harness";

const pages = usePages({ beforeAll, afterAll, afterEach, expect });

async function open(options: PageOptions = {}): Promise<PageRun> {
  return pages.open(options);
}

const FRAME_IDS = [
  "sidebar", "sidebar-toggle", "model-status-card", "model-status-dot", "model-status-title", "model-status-sub",
  "load-model", "view-title", "status", "status-text", "app-error-banner", "app-error-text", "app-error-dismiss",
  "tour-overlay", "drop-overlay", "pii-tooltip", "bulk-review-modal", "bulk-preview-modal",
];
const SECTIONS = [
  "redact", "detect", "depseudo", "bulk", "bulk-pseudo", "bulk-depseudo", "roundtrip", "populate-template",
  "create-template", "edit-template", "settings", "glossary",
];

describe("start-up", () => {
  it("holds every frame id and one section per view, with the exact policy", async () => {
    const r = await open();
    for (const id of [...FRAME_IDS, ...SECTIONS.map((s) => `view-${s}`)]) {
      expect(await r.page.locator(`#${id}`).count(), id).toBe(1);
    }
    const policy = await r.page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute("content");
    expect(policy).toBe(
      "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; font-src 'self'; connect-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'",
    );
    expect(await r.page.locator("[style]").count()).toBe(0);
    expect(await r.page.locator("style, script:not([src])").count()).toBe(0);
  });

  it("starts the three service calls side by side, then renders the language", async () => {
    const r = await open({
      script: {
        GetLanguage: { result: "en", delay: 150 },
        TryAutoLoadModel: { result: true, delay: 150 },
        GetVersion: { result: "1.0.1", delay: 150 },
      },
    });
    await r.waitForCall("SetLanguage");
    await r.page.waitForFunction(() => (window as any).__state.modelLoaded === true);
    const calls = await r.calls();
    const first = (op: string) => calls.find((c) => c.op === op)!;
    // nothing waits for another: all three are asked before the first answers
    const started = ["GetLanguage", "TryAutoLoadModel", "GetVersion"].map((op) => first(op).at);
    expect(Math.max(...started)).toBeLessThan(Math.min(...["GetLanguage", "TryAutoLoadModel", "GetVersion"].map((op) => first(op).answeredAt!)));
    expect(calls.filter((c) => c.op === "Translations").map((c) => c.args)).toEqual([["en"]]);
    expect(first("SetLanguage").args).toEqual(["en"]);
    expect(first("SetLanguage").at).toBeGreaterThan(first("Translations").answeredAt!);
    expect(await r.text("#status-text")).toBe(EN.status_model_ready);
    expect(await r.page.getAttribute("#status", "class")).toBe("ok");
    expect(await r.text("#model-status-title")).toBe(EN.model_loaded_title);
    expect(await r.text("#model-status-sub")).toBe(EN.model_ready_sub);
    expect(await r.page.isHidden("#load-model")).toBe(true);
    expect(await r.page.evaluate(() => (window as any).__state.active)).toBe("redact");
  });

  it("stays static without the bridge", async () => {
    const r = await open({ noBridge: true });
    expect(await r.text("#status-text")).toBe("Ready");
    expect(await r.page.getAttribute("#status", "class")).toBe("status");
    expect(await r.page.isVisible("#view-redact")).toBe(true);
    expect(await r.text("#view-title")).toBe("Anonymize document");
    expect(await r.page.evaluate(() => (window as any).__fake.calls.length)).toBe(0);
  });

  it("starts with defaults when storage refuses every access", async () => {
    const r = await open({ brokenStorage: true });
    await r.waitForCall("SetLanguage");
    expect(await r.page.getAttribute("html", "data-theme")).toBe("dark");
    await r.page.keyboard.press("Control+,");
    expect(await r.page.isVisible("#view-settings")).toBe(true);
    expect(await r.page.locator("#hotkeys-table tr").count()).toBe(8);
  });

  it.each([
    ["light", "light"],
    ["dark", "dark"],
    ["blue", "dark"],
  ])("a stored theme %s starts %s", async (stored, shown) => {
    const r = await open({ storage: { "tarnex.theme": stored } });
    expect(await r.page.getAttribute("html", "data-theme")).toBe(shown);
  });
});

describe("views", () => {
  it("shows one section at a time with its title, entry and group", async () => {
    const r = await open({ storage: { "ordavix.nav.collapsed": JSON.stringify({ bulk: true }) } });
    expect(await r.page.isHidden('[data-view="bulk"]')).toBe(true);
    await r.page.click('.nav-group[data-group="bulk"] .nav-group-header');
    await r.page.click('[data-view="bulk-pseudo"]');
    expect(await r.text("#view-title")).toBe(EN.nav_bulk_pseudo);
    const visible = await r.page.$$eval(".views > section", (s) => s.filter((x) => !(x as HTMLElement).hidden).map((x) => x.id));
    expect(visible).toEqual(["view-bulk-pseudo"]);
    expect(await r.page.getAttribute('[data-view="bulk-pseudo"]', "class")).toContain("active");
    expect(await r.page.getAttribute('.nav-group[data-group="bulk"]', "class")).toContain("has-active");
    expect(JSON.parse((await r.page.evaluate(() => localStorage.getItem("ordavix.nav.collapsed")))!)).toEqual({
      anonymize: false,
      bulk: false,
      settings: false,
    });
  });

  it("opens Pseudonymize document in the document section, titled and in pseudonym mode", async () => {
    const r = await open();
    await r.page.click('[data-view="redact-pseudo"]');
    expect(await r.page.isVisible("#view-redact")).toBe(true);
    expect(await r.text("#view-title")).toBe(EN.nav_pseudonymize_file);
    expect(await r.page.evaluate(() => (window as any).__state.file.mode)).toBe("pseudonym");
    await r.page.click('[data-view="redact"]');
    expect(await r.page.evaluate(() => (window as any).__state.file.mode)).toBe("placeholder");
  });

  it("narrows the sidebar and back", async () => {
    const r = await open();
    await r.page.click("#sidebar-toggle");
    expect(await r.page.getAttribute("#sidebar", "class")).toContain("narrow");
    await r.page.click("#sidebar-toggle");
    expect(await r.page.getAttribute("#sidebar", "class")).not.toContain("narrow");
  });
});

describe("status line and banner", () => {
  it("shows status events; errors open the banner, ok and switching views close it", async () => {
    const r = await open();
    await r.waitForCall("SetLanguage");
    await r.emit("status", { text: "Working", kind: "info" });
    expect(await r.page.getAttribute("#status", "class")).toBe("");
    expect(await r.text("#status-text")).toBe("Working");
    await r.emit("status", { text: "open /a/b.docx: <b>bad</b>", kind: "err" });
    expect(await r.page.getAttribute("#status", "class")).toBe("err");
    expect(await r.page.getAttribute("#status", "aria-live")).toBe("assertive");
    expect(await r.text("#app-error-text")).toBe("open /a/b.docx: <b>bad</b>");
    expect(await r.page.locator("#app-error-text b").count()).toBe(0);
    await r.emit("status", { text: "Busy", kind: "busy" });
    expect(await r.page.isVisible("#app-error-banner")).toBe(true);
    await r.emit("status", { text: "Done", kind: "ok" });
    expect(await r.page.isHidden("#app-error-banner")).toBe(true);
    await r.emit("status", { text: "again", kind: "err" });
    await r.page.click('[data-view="detect"]');
    expect(await r.page.isHidden("#app-error-banner")).toBe(true);
    await r.emit("status", { text: "again", kind: "err" });
    await r.page.click("#app-error-dismiss");
    expect(await r.page.isHidden("#app-error-banner")).toBe(true);
    await r.emit("status", "plain words");
    expect(await r.text("#status-text")).toBe("plain words");
    expect(await r.page.getAttribute("#status", "aria-live")).toBe("polite");
  });

  it("keeps a status shown when the language is rendered later", async () => {
    const r = await open({ script: { Translations: { result: CATALOGUE.de, delay: 200 }, GetLanguage: { result: "de" } } });
    await r.emit("status", { text: "Dokument geladen", kind: "ok" });
    await r.waitForCall("SetLanguage");
    expect(await r.text("#status-text")).not.toBe(CATALOGUE.de!.ready);
  });
});

describe("model card", () => {
  it("shows not ready when no model is found, and loads one from the folder dialog", async () => {
    const r = await open({ script: { LoadModel: { result: "Model loaded from /opt/models/gliner_onnx", delay: 300 } } });
    await r.waitForCall("TryAutoLoadModel");
    await r.page.waitForFunction(() => document.getElementById("status-text")!.textContent!.includes("could not be found"));
    expect(await r.page.getAttribute("#status", "class")).toBe("");
    expect(await r.text("#model-status-title")).toBe(EN.model_not_loaded);
    expect(await r.text("#model-status-sub")).toBe(EN.model_click_load_sub);
    expect(await r.page.getAttribute("#model-status-sub", "title")).toBe(EN.status_model_not_found);
    await r.page.click("#load-model");
    expect(await r.page.isDisabled("#load-model")).toBe(true);
    expect(await r.page.getAttribute("#model-status-dot", "class")).toContain("loading");
    expect(await r.text("#status-text")).toBe(EN.status_loading_model);
    await r.page.waitForFunction(() => (window as any).__state.modelLoaded === true);
    expect(await r.text("#model-status-sub")).toBe("gliner_onnx");
    expect(await r.page.getAttribute("#model-status-sub", "title")).toBe("/opt/models/gliner_onnx");
    expect(await r.page.getAttribute("#model-status-dot", "class")).toContain("loaded");
    expect(await r.page.isHidden("#load-model")).toBe(true);
    expect(await r.page.isDisabled("#load-model")).toBe(false);
  });

  it("takes a cancelled folder dialog as no error", async () => {
    const r = await open({ script: { LoadModel: { error: "no directory selected" } } });
    await r.waitForCall("SetLanguage");
    await r.page.click("#load-model");
    await r.page.waitForFunction(() => document.getElementById("status-text")!.textContent === "The operation was cancelled.");
    expect(await r.page.getAttribute("#status", "class")).toBe("");
    expect(await r.page.isHidden("#app-error-banner")).toBe(true);
    expect(await r.text("#model-status-title")).toBe(EN.model_not_loaded);
    expect(await r.page.isEnabled("#load-model")).toBe(true);
  });

  it.each([
    ["LoadModel", "load model: open /m/model.onnx: permission denied", "status_load_failed", "err_permission"],
    ["LoadModel", "selected directory is missing model.onnx or tokenizer.json: /m", "status_load_failed", "err_generic"],
    ["TryAutoLoadModel", "load model: no such file", "status_autoload_failed", "err_not_found"],
  ])("a failing %s shows the mapped error in the banner", async (op, error, prefix, mapped) => {
    const r = await open({ script: { [op]: { error } } });
    if (op === "LoadModel") {
      await r.waitForCall("TryAutoLoadModel");
      await r.page.click("#load-model");
    }
    const expected = `${EN[prefix]} ${EN[mapped]}`;
    await r.page.waitForFunction((t) => document.getElementById("status-text")!.textContent === t, expected);
    expect(await r.page.getAttribute("#status", "class")).toBe("err");
    expect(await r.text("#app-error-text")).toBe(expected);
    expect(await r.text("#model-status-title")).toBe(EN.model_not_loaded);
  });
});

describe("language", () => {
  it("starts in the stored language and switches from the settings view", async () => {
    const r = await open({ script: { GetLanguage: { result: "de" } } });
    await r.waitForCall("SetLanguage");
    const de = CATALOGUE.de!;
    expect(await r.page.getAttribute("html", "lang")).toBe("de");
    expect(await r.text("#view-title")).toBe(de.nav_anonymize_file);
    expect(await r.text('[data-view="glossary"] .nav-label')).toBe(de.nav_glossary);
    expect(await r.page.getAttribute("#sidebar-toggle", "title")).toBe(de.sidebar_collapse_title);
    await r.page.click('[data-view="settings"]');
    expect(await r.page.inputValue("#lang-select")).toBe("de");
    await r.page.selectOption("#lang-select", "fr");
    await r.waitForCall("SetLanguage", 2);
    const fr = CATALOGUE.fr!;
    await r.page.waitForFunction((t) => document.getElementById("status-text")!.textContent === t, fr.status_language_changed);
    expect(await r.text("#view-title")).toBe(fr.nav_settings);
    expect(await r.text('#hotkeys-table tr[data-action="open"] td:first-child')).toBe(fr.hotkey_label_open);
    const langs = (await r.calls()).filter((c) => c.op === "SetLanguage").map((c) => c.args![0]);
    expect(langs).toEqual(["de", "fr"]);
  });

  it("keeps the English texts when the catalogue cannot be fetched", async () => {
    const r = await open({ script: { GetLanguage: { result: "it" }, Translations: { error: "boom" } } });
    await r.waitForCall("SetLanguage");
    expect(await r.page.getAttribute("html", "lang")).toBe("it");
    expect(await r.text('[data-view="glossary"] .nav-label')).toBe("Glossary");
  });
});

describe("theme", () => {
  it("stores a change and says so", async () => {
    const r = await open();
    await r.waitForCall("SetLanguage");
    await r.page.click('[data-view="settings"]');
    await r.page.selectOption("#theme-select", "light");
    expect(await r.page.getAttribute("html", "data-theme")).toBe("light");
    expect(await r.page.evaluate(() => localStorage.getItem("tarnex.theme"))).toBe("light");
    expect(await r.text("#status-text")).toBe(EN.status_theme_changed!.replace("{theme}", EN.theme_light!));
  });
});

describe("version card", () => {
  it.each([
    ["1.0.10", "Version 1.0.10 is available."],
    ["1.0.1", EN.latest_version],
    ["", ""],
  ])("latest %j", async (latest, shown) => {
    const r = await open({ script: { GetVersion: { result: "1.0.9" }, CheckLatestVersion: { result: latest } } });
    await r.waitForCall("CheckLatestVersion");
    await r.page.click('[data-view="settings"]');
    await r.page.waitForFunction(() => document.getElementById("version-current")!.textContent === "v1.0.9");
    expect((await r.text("#version-status")).startsWith(shown)).toBe(true);
    if (latest === "1.0.10") {
      await r.page.click("#version-status a");
      const urls = (await r.calls()).filter((c) => c.shell === "openExternal").map((c) => c.url);
      expect(urls).toEqual(["https://ordavix.app/"]);
    }
  });
});
