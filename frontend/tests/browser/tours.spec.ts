// The tours on the built page against the fake bridge: when the first-run
// tour opens, what completing, skipping and the selector store, the card's
// place, the keyboard, and the sample steps that must not reach the service.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { EN, usePages, type PageOptions, type PageRun } from "./harness";

const pages = usePages({ beforeAll, afterAll, afterEach, expect });
const FLAG = "ordavix.tour_done";

const fill = (text: string, values: Record<string, string | number>) =>
  text.replace(/\{([a-z_]+)\}/g, (w, k: string) => (k in values ? String(values[k]) : w));

const tourOpen = (r: PageRun) => r.page.evaluate(() => !document.getElementById("tour-overlay")!.hidden);
const flag = (r: PageRun) => r.page.evaluate((k) => localStorage.getItem(k), FLAG);
const title = (r: PageRun) => r.text("#tour-title");
const waitTitle = (r: PageRun, want: string) =>
  r.page.waitForFunction((w) => document.getElementById("tour-title")!.textContent === w, want);

/** The dots: how many, and which one is marked. */
const dots = (r: PageRun) =>
  r.page.evaluate(() => {
    const all = Array.from(document.querySelectorAll("#tour-progress .tour-dot"));
    return { count: all.length, current: all.findIndex((d) => d.classList.contains("current")) };
  });

async function firstRun(options: PageOptions = {}): Promise<PageRun> {
  const r = await pages.open({ firstRun: true, ...options });
  await r.page.waitForSelector("#tour-overlay:not([hidden])");
  return r;
}

/** From the welcome step to the selector. */
async function toSelector(r: PageRun): Promise<void> {
  for (let i = 0; i < 4; i++) await r.page.click("#tour-next");
  await waitTitle(r, EN.tour_select_subtours_title!);
}

async function tick(r: PageRun, ids: string[]): Promise<void> {
  await r.page.evaluate((keep) => {
    document.querySelectorAll<HTMLInputElement>("#tour-selector input").forEach((box) => {
      if (box.checked !== keep.includes(box.value)) box.click();
    });
  }, ids);
}

/** A page with the first-run tour done, one feature tour started from the settings. */
async function featureTour(id: string, options: PageOptions = {}): Promise<PageRun> {
  const r = await pages.open(options);
  await r.waitForCall("SetLanguage");
  await r.page.click('[data-view="settings"]');
  await r.page.selectOption("#subtour-select", id);
  await r.page.waitForSelector("#tour-overlay:not([hidden])");
  return r;
}

describe("first-run tour", () => {
  it("opens about 600 ms after start-up on empty storage, at the welcome step", async () => {
    const r = await pages.open({ firstRun: true });
    await r.page.evaluate(() => {
      const overlay = document.getElementById("tour-overlay")!;
      new MutationObserver(() => {
        if (!overlay.hidden) (window as any).__tourShownAt ??= performance.now();
      }).observe(overlay, { attributes: true });
    });
    await r.page.waitForSelector("#tour-overlay:not([hidden])");
    const shownAt: number = await r.page.evaluate(() => (window as any).__tourShownAt);
    expect(shownAt).toBeGreaterThanOrEqual(600);
    expect(shownAt).toBeLessThan(3000);
    expect(await title(r)).toBe(EN.tour_welcome_title);
    expect(await r.text("#tour-body")).toBe(EN.tour_welcome_body);
    expect(await dots(r)).toEqual({ count: 5, current: 0 });
    expect(await r.page.isDisabled("#tour-back")).toBe(true);
    expect(await r.text("#tour-next")).toBe(EN.tour_next);
    expect(await r.page.isHidden("#tour-spotlight")).toBe(true);
    // the page underneath takes no clicks or focus
    expect(await r.page.evaluate(() => (document.querySelector(".app") as HTMLElement).inert)).toBe(true);
  });

  it("stays closed once completed", async () => {
    const r = await pages.open({ storage: { [FLAG]: "1" } });
    await r.page.waitForTimeout(1200);
    expect(await tourOpen(r)).toBe(false);
  });

  it("walks its five steps through their views and, with nothing ticked, completes and stays closed", async () => {
    const r = await firstRun();
    await r.page.click("#tour-next");
    expect(await title(r)).toBe(EN.tour_sidebar_title);
    await r.page.click("#tour-next");
    expect(await r.page.isVisible("#view-redact")).toBe(true);
    await r.page.click("#tour-next");
    expect(await r.page.isVisible("#view-settings")).toBe(true);
    // the spotlight lies exactly over the target
    const [spot, target] = await r.page.evaluate(() =>
      ["tour-spotlight", "redact-style-select"].map((id) => {
        const b = document.getElementById(id)!.getBoundingClientRect();
        return [b.left, b.top, b.width, b.height].map(Math.round);
      }),
    );
    expect(spot).toEqual(target);
    await r.page.click("#tour-next");
    expect(await dots(r)).toEqual({ count: 5, current: 4 });
    const boxes = await r.page.$$eval("#tour-selector input", (list) => list.map((b) => [(b as HTMLInputElement).value, (b as HTMLInputElement).checked]));
    expect(boxes).toEqual(["detect", "redact", "bulk", "depseudo", "roundtrip", "glossary", "templates"].map((id) => [id, true]));
    expect(await r.text("#tour-selector")).toContain(EN.nav_external_ai);
    expect(await r.text("#tour-next")).toBe(EN.tour_start_selected);
    await tick(r, []);
    expect(await r.text("#tour-next")).toBe(EN.tour_done);
    await r.page.click("#tour-next");
    expect(await tourOpen(r)).toBe(false);
    expect(await flag(r)).toBe("1");
    await r.page.reload();
    await r.waitForCall("SetLanguage");
    await r.page.waitForTimeout(1200);
    expect(await tourOpen(r)).toBe(false);
  });

  it("opens again at the next start after Skip, which stores nothing", async () => {
    const r = await firstRun();
    await r.page.click("#tour-next");
    await r.page.click("#tour-skip");
    expect(await tourOpen(r)).toBe(false);
    expect(await flag(r)).toBeNull();
    expect(await r.page.evaluate(() => (document.querySelector(".app") as HTMLElement).inert)).toBe(false);
    await r.page.reload();
    await r.page.waitForSelector("#tour-overlay:not([hidden])");
    expect(await title(r)).toBe(EN.tour_welcome_title);
  });

  it("chains the ticked tours in the fixed order as one tour with one dot per step, and completing it counts", async () => {
    const r = await firstRun();
    await toSelector(r);
    await tick(r, ["glossary", "redact"]);
    expect(await r.text("#tour-next")).toBe(EN.tour_start_selected);
    await r.page.click("#tour-next");
    expect(await title(r)).toBe(EN.subtour_redact_pick_title);
    expect(await dots(r)).toEqual({ count: 8, current: 0 });
    expect(await r.page.isDisabled("#tour-back")).toBe(true);
    const titles: string[] = [];
    for (let i = 1; i < 8; i++) {
      await r.page.click("#tour-next");
      titles.push(await title(r));
      expect((await dots(r)).current).toBe(i);
    }
    expect(titles.slice(4)).toEqual([EN.subtour_glossary_table_title, EN.subtour_glossary_add_title, EN.subtour_glossary_export_title]);
    expect(await r.page.isVisible("#view-glossary")).toBe(true);
    expect(await r.text("#tour-next")).toBe(EN.tour_done);
    await r.page.click("#tour-back");
    expect(await title(r)).toBe(EN.subtour_glossary_add_title);
    expect(await r.text("#tour-next")).toBe(EN.tour_next);
    await r.page.click("#tour-next");
    await r.page.click("#tour-next");
    expect(await tourOpen(r)).toBe(false);
    expect(await flag(r)).toBe("1");
  });

  it("answers Enter and the arrows, not in a text field, and Escape skips", async () => {
    const r = await firstRun();
    await r.page.keyboard.press("ArrowRight");
    expect((await dots(r)).current).toBe(1);
    await r.page.keyboard.press("Enter");
    expect((await dots(r)).current).toBe(2);
    await r.page.keyboard.press("ArrowLeft");
    expect((await dots(r)).current).toBe(1);
    // a field of the card's own would keep its keys; the page's fields are inert, so fake one
    await r.page.evaluate(() => {
      const field = document.createElement("input");
      field.id = "probe-field";
      document.getElementById("tour-card")!.append(field);
      field.focus();
    });
    await r.page.keyboard.press("ArrowRight");
    await r.page.keyboard.press("Enter");
    expect((await dots(r)).current).toBe(1);
    await r.page.keyboard.press("Escape");
    expect(await tourOpen(r)).toBe(false);
    expect(await flag(r)).toBeNull();
  });
});

describe("card placement", () => {
  const inside = (r: PageRun) =>
    r.page.evaluate(() => {
      const b = document.getElementById("tour-card")!.getBoundingClientRect();
      return b.left >= 12 && b.top >= 12 && b.right <= window.innerWidth - 12 + 0.5 && b.bottom <= window.innerHeight - 12 + 0.5;
    });

  it("sets the card right of the full-height sidebar, and inside the margin at every step of a small window", async () => {
    const r = await firstRun();
    await r.page.click("#tour-next");
    const [sidebar, card] = await r.page.evaluate(() => ["sidebar", "tour-card"].map((id) => document.getElementById(id)!.getBoundingClientRect().toJSON()));
    expect(await r.page.getAttribute("#tour-card", "data-side")).toBe("right");
    expect(Math.round(card.left)).toBe(Math.round(sidebar.right) + 12);
    expect(Math.round(card.top)).toBe(12);
    await r.page.setViewportSize({ width: 640, height: 420 });
    await r.page.click("#tour-back");
    for (let step = 0; step < 5; step++) {
      expect(await inside(r)).toBe(true);
      if (step < 4) await r.page.click("#tour-next");
    }
  });

  it("places the card against a zero-sized spotlight when the target is hidden", async () => {
    const r = await featureTour("glossary");
    await r.page.evaluate(() => {
      document.getElementById("glossary-export")!.hidden = true;
    });
    await r.page.click("#tour-next");
    await r.page.click("#tour-next");
    expect(await title(r)).toBe(EN.subtour_glossary_export_title);
    const spot = await r.page.evaluate(() => document.getElementById("tour-spotlight")!.getBoundingClientRect().toJSON());
    expect([spot.width, spot.height]).toEqual([0, 0]);
    expect(await inside(r)).toBe(true);
  });
});

describe("feature tours", () => {
  it("a tour from the settings shows alone, resets the choice and leaves the first-run flag unset", async () => {
    const r = await firstRun();
    await r.page.click("#tour-skip");
    await r.page.click('[data-view="settings"]');
    const options = await r.page.$$eval("#subtour-select option", (list) => list.map((o) => o.textContent));
    expect(options).toEqual([EN.subtour_pick, EN.nav_anonymize_text, EN.nav_anonymize_file, EN.nav_bulk, EN.nav_depseudo, EN.nav_external_ai, EN.nav_glossary, EN.nav_group_templates]);
    await r.page.selectOption("#subtour-select", "bulk");
    await r.page.waitForSelector("#tour-overlay:not([hidden])");
    expect(await r.page.inputValue("#subtour-select")).toBe("");
    expect(await dots(r)).toEqual({ count: 3, current: 0 });
    expect(await r.page.isVisible("#view-bulk")).toBe(true);
    for (let i = 0; i < 3; i++) await r.page.click("#tour-next");
    expect(await tourOpen(r)).toBe(false);
    expect(await flag(r)).toBeNull();
  });

  it("replay removes the stored flag and opens the first-run tour", async () => {
    const r = await pages.open();
    await r.waitForCall("SetLanguage");
    await r.page.click('[data-view="settings"]');
    await r.page.click("#tour-replay-btn");
    expect(await tourOpen(r)).toBe(true);
    expect(await title(r)).toBe(EN.tour_welcome_title);
    expect(await flag(r)).toBeNull();
  });

  it("the text tour types the sample sentence and presses Detect", async () => {
    const r = await featureTour("detect", { script: { TryAutoLoadModel: { result: true }, DetectPIIInText: { result: [] } } });
    await r.page.waitForFunction(() => (window as any).__state.modelLoaded === true);
    const sentence = await r.page.inputValue("#input");
    expect(sentence).toContain("Hartley & Quinn LLP");
    expect(await r.text("#input-stats")).not.toContain(" 0 ");
    await r.page.click("#tour-next");
    await r.page.click("#tour-next");
    expect((await r.waitForCall("DetectPIIInText")).args).toEqual([sentence]);
  });

  it("the restore tour restores the sample in the page, calling no operation, and its save stays neutral", async () => {
    const r = await featureTour("depseudo");
    const before = (await r.ops()).length;
    await r.page.click("#tour-next");
    expect(await r.page.inputValue("#depseudo-doc-name")).toBe("sample-pseudonymized.txt");
    await r.page.click("#tour-next");
    expect(await r.page.inputValue("#depseudo-key-name")).toBe("sample-key.json");
    expect(await r.text("#depseudo-key-count")).toBe("17");
    expect(await r.page.isVisible("#depseudo-workspace")).toBe(true);
    await r.page.click("#tour-next");
    expect(await title(r)).toBe(EN.subtour_depseudo_result_title);
    const restored = await r.text("#depseudo-preview");
    expect(restored).toContain("Margaret Ellison");
    expect(restored).toContain("GB29 NWBK 6016 1331 9268 19");
    expect(restored).not.toContain("[[PII_");
    expect(await r.text("#status-text")).toBe(fill(EN.status_reversed_sample!, { count: 17 }));
    await r.page.click("#tour-skip");
    await r.page.click("#depseudo-save");
    expect(await r.text("#status-text")).toBe(EN.status_tour_sample_not_saved);
    expect(await r.page.getAttribute("#status", "class")).toBe("");
    expect((await r.ops()).slice(before)).toEqual([]);
  });

  it("the document tour opens the sample letter, never as a recent file, and Save As does not reach the service", async () => {
    const r = await featureTour("redact", {
      script: {
        TryAutoLoadModel: { result: true },
        DetectInTextWithProgress: { result: [{ label: "person", text: "Hartley", start: 0, end: 7, score: 0.9 }] },
        PreviewHTML: { result: '<pre class="pii-preview">sample</pre>' },
        PreviewRedactedHTML: { result: '<pre class="pii-preview">[REDACTED]</pre>' },
      },
    });
    await r.page.waitForFunction(() => (window as any).__state.file.path === "__tour_sample__");
    expect(await r.text("#file-info-name")).toBe("sample-letter.txt");
    const detect = await r.waitForCall("DetectInTextWithProgress");
    expect(detect.args![0]).toContain("Margaret Ellison");
    expect(await r.page.evaluate(() => localStorage.getItem("ordavix.recent_files"))).toBeNull();
    expect(await r.page.isHidden("#recent-files-wrap")).toBe(true);
    // leaving the step on Preview redactions presses it
    for (let i = 0; i < 3; i++) await r.page.click("#tour-next");
    expect(await title(r)).toBe(EN.subtour_redact_result_title);
    await r.waitForCall("PreviewRedactedHTML");
    await r.page.click("#tour-skip");
    await r.page.click("#save-redacted");
    expect(await r.text("#status-text")).toBe(EN.status_tour_sample_not_saved);
    expect(await r.page.getAttribute("#status", "class")).toBe("");
    const ops = await r.ops();
    for (const op of ["PickSavePath", "SaveRedactedFile", "BuildPseudonymKey"]) expect(ops).not.toContain(op);
  });

  it("the templates tour shows the sample row and opens the sample template, whose save stays neutral", async () => {
    const r = await featureTour("templates");
    await r.page.waitForSelector("#pt-template-list-body .tour-sample-row");
    expect(await r.text("#pt-template-list-body")).toContain(EN.tour_sample_template_name);
    // leaving the step on New template opens the sample for filling in
    await r.page.click("#tour-next");
    await r.page.click("#tour-next");
    expect(await title(r)).toBe(EN.subtour_pt_fill_title);
    expect(await r.page.isVisible("#pt-workspace")).toBe(true);
    // the step was measured after the sample opened: the spotlight covers the value table
    const [spot, table] = await r.page.evaluate(() =>
      ["tour-spotlight", "pt-key-table-wrap"].map((id) => {
        const b = document.getElementById(id)!.getBoundingClientRect();
        return [b.left, b.top, b.width, b.height].map(Math.round);
      }),
    );
    expect(spot).toEqual(table);
    expect(spot![3]).toBeGreaterThan(0);
    expect(await r.page.locator("#pt-key-table-body tr").count()).toBe(7);
    expect(await r.page.isEnabled("#pt-save")).toBe(true);
    await r.page.click("#tour-skip");
    // closing the tour takes its row out of the list again
    expect(await r.page.locator("#pt-template-list-body .tour-sample-row").count()).toBe(0);
    await r.page.click("#pt-save");
    expect(await r.text("#status-text")).toBe(EN.status_tour_sample_not_saved);
    for (const op of ["PickSavePathForPopulated", "PopulateTemplate"]) expect(await r.ops()).not.toContain(op);
  });

  it("the round-trip tour loads the sample letter without a model and pastes its own text back", async () => {
    const r = await featureTour("roundtrip", { script: { RoundTripSubstitute: { result: "restored answer" } } });
    expect(await r.text("#rt-file-name")).toBe("sample-letter.txt");
    for (let i = 0; i < 3; i++) await r.page.click("#tour-next");
    expect(await title(r)).toBe(EN.subtour_rt_paste_title);
    const call = await r.waitForCall("RoundTripSubstitute");
    expect(call.args![0]).toContain("Margaret Ellison");
    expect(await r.page.inputValue("#rt-translation-input")).toContain("Margaret Ellison");
    expect(await r.ops()).not.toContain("DetectInTextWithProgress");
  });
});
