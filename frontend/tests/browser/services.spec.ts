// Shortcuts, overlays, events and dropped documents on the built page.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { EN, usePages, type PageOptions, type PageRun } from "./harness";

const pages = usePages({ beforeAll, afterAll, afterEach, expect });

async function open(options: PageOptions = {}): Promise<PageRun> {
  const run = await pages.open(options);
  await run.waitForCall("SetLanguage");
  return run;
}

/** Puts a button that counts its clicks in place of the view's control with that id. */
async function addCountingButton(r: PageRun, id: string, disabled = false): Promise<void> {
  await r.page.evaluate(
    ([id, disabled]) => {
      document.getElementById(id as string)?.remove();
      const b = document.createElement("button");
      b.id = id as string;
      b.disabled = disabled as boolean;
      b.textContent = id as string;
      b.dataset.clicks = "0";
      b.addEventListener("click", () => (b.dataset.clicks = String(Number(b.dataset.clicks) + 1)));
      document.getElementById("view-redact")!.append(b);
    },
    [id, disabled] as const,
  );
}

const clicks = async (r: PageRun, id: string) => Number(await r.page.getAttribute(`#${id}`, "data-clicks"));

describe("keyboard shortcuts", () => {
  it("saves from a text field but does not detect there", async () => {
    const r = await open();
    await addCountingButton(r, "save-redacted");
    await addCountingButton(r, "detect");
    await r.page.evaluate(() => {
      const input = document.createElement("input");
      input.id = "probe-input";
      document.getElementById("view-redact")!.append(input);
    });
    await r.page.focus("#probe-input");
    await r.page.keyboard.press("Control+s");
    await r.page.keyboard.press("Control+d");
    expect(await clicks(r, "save-redacted")).toBe(1);
    expect(await clicks(r, "detect")).toBe(0);
    await r.page.click("#view-title");
    await r.page.keyboard.press("Control+d");
    expect(await clicks(r, "detect")).toBe(1);
  });

  it("leaves a disabled or hidden target alone", async () => {
    const r = await open();
    await addCountingButton(r, "detect", true);
    await r.page.keyboard.press("Control+d");
    expect(await clicks(r, "detect")).toBe(0);
    await r.page.evaluate(() => ((document.getElementById("detect") as HTMLButtonElement).disabled = false));
    await r.page.click('[data-view="settings"]');
    await r.page.keyboard.press("Control+d");
    expect(await clicks(r, "detect")).toBe(0);
  });

  it("records a keystroke, refuses a conflict, stores only differences", async () => {
    const r = await open();
    await r.page.keyboard.press("Control+,");
    expect(await r.text("#view-title")).toBe(EN.nav_settings);
    expect(await r.page.locator("#hotkeys-table tr").count()).toBe(8);
    const key = '#hotkeys-table tr[data-action="open"] .hotkey-key';
    expect(await r.text(key)).toBe("Ctrl+O");

    await r.page.click(key);
    expect(await r.text(key)).toBe(EN.hotkeys_press_keys);
    await r.page.keyboard.press("Shift"); // a lone modifier: still recording
    expect(await r.text(key)).toBe(EN.hotkeys_press_keys);
    await r.page.keyboard.press("Control+s"); // already "save"
    expect(await r.text("#status-text")).toBe(EN.hotkeys_conflict);
    expect(await r.page.getAttribute("#status", "class")).toBe("err");
    expect(await r.text(key)).toBe("Ctrl+O");

    await r.page.click(key);
    await r.page.keyboard.press("Escape");
    expect(await r.text(key)).toBe("Ctrl+O");

    // Control+Y differs from redo's "Ctrl+y" as text, so it is taken
    await r.page.click(key);
    await r.page.keyboard.press("Control+y");
    expect(await r.text(key)).toBe("Ctrl+Y");
    expect(await r.page.getAttribute(key, "class")).toContain("changed");
    expect(await r.page.evaluate(() => localStorage.getItem("ordavix.hotkeys.v1"))).toBe('{"open":"Meta+y"}');
    const reset = '#hotkeys-table tr[data-action="open"] .hotkey-reset';
    expect(await r.page.isVisible(reset)).toBe(true);
    expect(await r.page.isHidden('#hotkeys-table tr[data-action="save"] .hotkey-reset')).toBe(true);

    // a keystroke without Control is kept and shown, but never acts
    const detectKey = '#hotkeys-table tr[data-action="detect"] .hotkey-key';
    await r.page.click(detectKey);
    await r.page.keyboard.press("Alt+q");
    expect(await r.text(detectKey)).toBe("Alt+Q");

    await r.page.click(reset);
    expect(await r.text(key)).toBe("Ctrl+O");
    expect(await r.page.evaluate(() => localStorage.getItem("ordavix.hotkeys.v1"))).toBe('{"detect":"Alt+q"}');
    await r.page.click("#hotkeys-reset-all");
    expect(await r.page.evaluate(() => localStorage.getItem("ordavix.hotkeys.v1"))).toBeNull();
    expect(await r.text(detectKey)).toBe("Ctrl+D");
    expect(await r.text("#status-text")).toBe(EN.hotkeys_reset_all_done);
  });

  it("loads stored bindings and ignores unknown or empty ones", async () => {
    const r = await open({ storage: { "ordavix.hotkeys.v1": JSON.stringify({ open: "Meta+Alt+o", save: "", nope: "Meta+q" }) } });
    await addCountingButton(r, "pick-file");
    await r.page.keyboard.press("Control+o");
    expect(await clicks(r, "pick-file")).toBe(0);
    await r.page.keyboard.press("Control+Alt+o");
    expect(await clicks(r, "pick-file")).toBe(1);
  });
});

describe("drag overlay and tooltip", () => {
  it("keeps the overlay until the last leave, and a drop clears it", async () => {
    const r = await open();
    const fire = (type: string) =>
      r.page.evaluate((t) => {
        const dt = new DataTransfer();
        dt.items.add(new File(["x"], "brief.docx"));
        document.getElementById("view-title")!.dispatchEvent(new DragEvent(t, { bubbles: true, cancelable: true, dataTransfer: dt }));
      }, type);
    const over = () => r.page.evaluate(() => document.body.classList.contains("drag-over"));
    await fire("dragenter");
    await fire("dragenter");
    expect(await r.page.isVisible("#drop-overlay")).toBe(true);
    await fire("dragleave");
    expect(await over()).toBe(true);
    await fire("dragleave");
    expect(await over()).toBe(false);
    await fire("dragenter");
    await fire("drop");
    expect(await over()).toBe(false);
    await fire("dragenter");
    await r.page.click('[data-view="detect"]');
    expect(await over()).toBe(false);
  });

  it("shows a highlight's original above it, as text", async () => {
    const r = await open();
    await r.page.evaluate(() => {
      const mark = document.createElement("mark");
      mark.id = "probe-mark";
      mark.dataset.original = "<i>Anna</i> O'Neil";
      mark.textContent = "[REDACTED]";
      document.getElementById("view-redact")!.append(mark);
    });
    await r.page.hover("#probe-mark");
    expect(await r.page.isVisible("#pii-tooltip")).toBe(true);
    expect(await r.text("#pii-tooltip")).toBe(`${EN.tooltip_original} <i>Anna</i> O'Neil`);
    const [tip, mark] = await Promise.all([
      r.page.locator("#pii-tooltip").boundingBox(),
      r.page.locator("#probe-mark").boundingBox(),
    ]);
    expect(Math.round(tip!.y + tip!.height)).toBe(Math.round(mark!.y - 6));
    await r.page.mouse.move(1000, 700);
    expect(await r.page.isHidden("#pii-tooltip")).toBe(true);
  });
});

describe("events", () => {
  it("tells a key file dropped outside the restore view where it belongs", async () => {
    const r = await open();
    await r.emit("key-file-dropped", { path: "/k/key.json" });
    expect(await r.text("#status-text")).toBe(EN.status_key_drop_wrong_view);
    expect(await r.page.getAttribute("#status", "class")).toBe("warn");
  });

  it("refuses a dropped document without a model", async () => {
    const r = await open();
    await r.emit("file-dropped", { path: "/d/brief.docx", filename: "brief.docx", text: "Hi", html: "Hi" });
    expect(await r.text("#status-text")).toBe(EN.status_load_model_first);
    expect(await r.page.getAttribute("#status", "class")).toBe("err");
    expect(await r.ops()).not.toContain("ExtractFileTextForReview");
  });

  it("opens a dropped document: cancel the running detection, take the review text", async () => {
    const r = await open({
      script: {
        TryAutoLoadModel: { result: true },
        ExtractFileTextForReview: { result: { path: "/d/brief.docx", filename: "brief.docx", text: "Review text", html: "" } },
      },
    });
    await r.page.waitForFunction(() => (window as any).__state.modelLoaded);
    await r.emit("file-dropped", { path: "/d/brief.docx", filename: "brief.docx", text: "Plain", html: "Plain" });
    const title = await r.waitForCall("SetWindowTitle");
    expect(title.args).toEqual(["brief.docx — Ordavix"]);
    const ops = await r.ops();
    expect(ops.indexOf("CancelDetection")).toBeLessThan(ops.indexOf("ExtractFileTextForReview"));
    expect((await r.calls()).find((c) => c.op === "ExtractFileTextForReview")!.args).toEqual(["/d/brief.docx"]);
    expect(await r.page.evaluate(() => (window as any).__state.file.text)).toBe("Review text");
    const recent = JSON.parse((await r.page.evaluate(() => localStorage.getItem("ordavix.recent_files")))!);
    expect(recent.map((f: { path: string }) => f.path)).toEqual(["/d/brief.docx"]);
  });

  it("keeps the dropped text when the review extraction fails", async () => {
    const r = await open({ script: { TryAutoLoadModel: { result: true }, ExtractFileTextForReview: { error: "boom" } } });
    await r.page.waitForFunction(() => (window as any).__state.modelLoaded);
    await r.emit("file-dropped", { path: "/d/a.pdf", filename: "a.pdf", text: "Plain", html: "Plain" });
    await r.waitForCall("SetWindowTitle");
    expect(await r.page.evaluate(() => (window as any).__state.file.text)).toBe("Plain");
  });

  it("leaves dropped documents to the batch views", async () => {
    const r = await open({ script: { TryAutoLoadModel: { result: true } } });
    await r.page.waitForFunction(() => (window as any).__state.modelLoaded);
    await r.page.click('[data-view="bulk"]');
    await r.emit("file-dropped", { path: "/d/a.docx", filename: "a.docx", text: "x", html: "x" });
    await r.emit("detect-progress", { gen: 1, done: 1, total: 2 });
    await r.emit("detect-entities-partial", { gen: 1, entities: [] });
    await r.page.waitForTimeout(100);
    expect(await r.ops()).not.toContain("CancelDetection");
  });

  it("ignores payloads that lack what they need", async () => {
    const r = await open();
    for (const [name, payload] of [
      ["file-dropped", null],
      ["file-dropped", { path: "" }],
      ["detect-started", "x"],
      ["detect-progress", null],
      ["detect-entities-partial", 5],
      ["status", null],
      ["bulk-files-dropped", "x"],
    ] as const) {
      await r.emit(name, payload);
    }
    expect(await r.text("#status-text")).toBe(EN.status_model_not_found);
  });
});
