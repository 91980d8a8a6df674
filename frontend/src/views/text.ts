// The text view "detect": detection on the text as typed, the replaced text
// beside it (placeholders or pseudonyms), copy and clear.
import { call, hasBridge } from "../bridge";
import { type Entity, state } from "../state";
import { failureText } from "../services/errors";
import { currentLanguage, onApplyTranslations, t, tc } from "../services/i18n";
import { copyToClipboard } from "../services/shell_services";
import { chipifyMarkers } from "../services/markers";
import { setCountedText, setFormattedText, setKeyedText, setPlainText } from "../frame/i18n_dom";
import { setStatus } from "../frame/status";
import { blankEntities, enabledEntities } from "../review/model";
import { ReviewEditor } from "../review/editor";
import { updatePreviewHints } from "../review/hints";
import { setPreviewHTML } from "../review/preview_html";
import type { ViewModule } from "./view";

const byId = (id: string) => document.getElementById(id);
const input = () => byId("input") as HTMLTextAreaElement | null;

let editor: ReviewEditor | null = null;
// raised by every detection, every keystroke and Clear: only the newest answer counts
let detections = 0;
let outputs = 0;
let plainOutput = "";

/** The text view's editor. */
export function textEditor(): ReviewEditor | null {
  return editor;
}

function text(): string {
  return input()?.value ?? "";
}

function grouped(n: number): string {
  try {
    return n.toLocaleString(currentLanguage());
  } catch {
    return String(n);
  }
}

/** "{chars} characters · {words} words" of the input. */
export function inputStats(value: string): { chars: number; words: number } {
  const trimmed = value.trim();
  return { chars: value.length, words: trimmed === "" ? 0 : trimmed.split(/\s+/).length };
}

function renderStats(): void {
  const { chars, words } = inputStats(text());
  setFormattedText(byId("input-stats"), "input_stats", { chars: grouped(chars), words: grouped(words) });
}

function setDetectEnabled(): void {
  const b = byId("detect") as HTMLButtonElement | null;
  if (b) b.disabled = !state.modelLoaded;
}

function setCopy(on: boolean): void {
  const b = byId("copy-output") as HTMLButtonElement | null;
  if (b) b.disabled = !on;
}

function setOutputText(key: string | null, plain?: string): void {
  const out = byId("output");
  if (!out) return;
  if (key) setKeyedText(out, key);
  else setPlainText(out, plain ?? "");
}

/** Refreshes the output under its own counter; an older answer is dropped. */
export async function refreshOutput(): Promise<void> {
  const request = ++outputs;
  const value = text();
  const stats = byId("output-stats");
  const raw = byId("output-raw") as HTMLInputElement | null;
  plainOutput = "";
  if (raw) raw.value = "";
  if (value === "") {
    setOutputText("output_placeholder");
    setKeyedText(stats, "output_stats_no_input");
    setCopy(false);
    return;
  }
  if (!state.detected) {
    setOutputText("output_click_detect");
    setKeyedText(stats, "output_click_detect");
    setCopy(false);
    return;
  }
  if (state.entities.length === 0) {
    plainOutput = value;
    if (raw) raw.value = value;
    setOutputText(null, value);
    setKeyedText(stats, "output_no_pii");
    setCopy(true);
    return;
  }
  const on = enabledEntities(state);
  const pseudo = state.outputMode === "pseudo";
  const overrides = { ...state.pseudoOverrides };
  try {
    let replaced: unknown;
    if (pseudo) {
      try {
        replaced = await call("PseudonymizeWithOverrides", value, on, overrides);
      } catch (err) {
        if (!String(err).startsWith("unknown operation")) throw err;
        replaced = await call("Pseudonymize", value, on);
      }
    } else {
      replaced = await call("Anonymize", value, on);
    }
    const html = await call<string>("PreviewRedactedHTML", value, on, pseudo ? "pseudonym" : "placeholder", pseudo ? overrides : null);
    if (request !== outputs) return;
    plainOutput = typeof replaced === "string" ? replaced : "";
    if (raw) raw.value = plainOutput;
    const out = byId("output")!;
    delete out.dataset.i18n;
    setPreviewHTML(out, typeof html === "string" ? html : "");
    chipifyMarkers(out);
    setCountedText(stats, "output_replaced", on.length, { count: on.length });
    setCopy(true);
  } catch (err) {
    if (request !== outputs) return;
    setStatus(failureText("status_output_preview_failed", err), "err");
  }
}

function toggleDetectPseudoTable(): void {
  const pseudo = state.outputMode === "pseudo";
  for (const id of ["detect-mode-note", "detect-pseudo-table", "detect-pseudo-reset-all"]) {
    const el = byId(id);
    if (el) el.hidden = !pseudo;
  }
  if (pseudo && state.entities.length > 0) void editor?.buildPseudoTable();
}

function setOutputMode(mode: "redact" | "pseudo"): void {
  state.outputMode = mode;
  setKeyedText(byId("detect-output-title"), mode === "pseudo" ? "card_output_pseudo" : "card_output");
  document.querySelectorAll<HTMLElement>("[data-output-mode]").forEach((b) => {
    const on = b.dataset.outputMode === mode;
    b.classList.toggle("active", on);
    b.setAttribute("aria-pressed", String(on));
  });
  toggleDetectPseudoTable();
  void refreshOutput();
}

function clearEntities(): void {
  state.entities = [];
  state.enabled = new Set();
  state.pseudoOverrides = {};
  state.pseudoRows = [];
  state.detected = false;
  editor?.resetPseudoTable();
}

/** Detects in the text exactly as typed. */
export async function detectText(): Promise<void> {
  if (!hasBridge() || !state.modelLoaded) return;
  const value = text();
  if (value.trim() === "") {
    setStatus(t("status_paste_text_first"), "err");
    return;
  }
  const request = ++detections;
  const button = byId("detect") as HTMLButtonElement | null;
  if (button) button.disabled = true;
  setStatus(t("status_detecting_pii"), "busy");
  try {
    const found = await call<Entity[] | null>("DetectPIIInText", value);
    if (request !== detections) return;
    const list = Array.isArray(found) ? found : [];
    state.entities = list;
    state.enabled = new Set(list.map((_, i) => i));
    state.pseudoOverrides = {};
    state.pseudoRows = [];
    state.detected = true;
    editor?.render();
    updatePreviewHints();
    if (state.outputMode === "pseudo") void editor?.buildPseudoTable();
    void refreshOutput();
    if (list.length === 0) setStatus(t("status_no_pii_detected"), "ok");
    else setStatus(tc("status_found_entities", list.length, { count: list.length }), "ok");
  } catch (err) {
    if (request === detections) setStatus(failureText("status_detect_failed", err), "err");
  } finally {
    setDetectEnabled();
  }
}

function onInput(): void {
  detections++;
  if (state.detected || state.entities.length > 0) {
    clearEntities();
    editor?.render();
    updatePreviewHints();
    void refreshOutput();
  } else {
    void refreshOutput();
  }
  renderStats();
}

async function copyOutput(): Promise<void> {
  try {
    await copyToClipboard(plainOutput);
    setStatus(t("status_copied_clipboard"), "ok");
  } catch (err) {
    setStatus(failureText("status_copy_failed", err), "err");
  }
}

async function clearText(): Promise<void> {
  detections++;
  blankEntities(state.entities);
  clearEntities();
  const el = input();
  if (el) el.value = "";
  editor?.render();
  updatePreviewHints();
  renderStats();
  await refreshOutput();
  await call("WipeSession").catch(() => {});
}

export const textView: ViewModule = {
  ids: ["detect"],
  wire() {
    const addInput = byId("detect-custom-add-input") as HTMLInputElement | null;
    editor = new ReviewEditor({
      state: () => state,
      text,
      list: byId("entity-list")!,
      count: byId("entity-count"),
      emptyKey: "entity_empty_detect",
      boundaries: "ascii",
      noOccurrencesKey: "status_no_occurrences",
      canAdd: (term) => (term === "" ? "status_type_term_first" : text().trim() === "" ? "status_paste_text_first" : null),
      addRow: addInput
        ? { input: addInput, label: byId("detect-custom-add-label") as HTMLSelectElement, button: byId("detect-custom-add-btn") }
        : null,
      pseudo: {
        body: byId("detect-pseudo-body")!,
        resetAll: byId("detect-pseudo-reset-all") as HTMLButtonElement,
        confirmReset: true,
      },
      panes: { output: "original" },
      onChange: () => {
        updatePreviewHints();
        void refreshOutput();
      },
    });
    input()?.addEventListener("input", onInput);
    byId("detect")?.addEventListener("click", () => void detectText());
    byId("copy-output")?.addEventListener("click", () => void copyOutput());
    byId("clear-input")?.addEventListener("click", () => void clearText());
    document.querySelectorAll<HTMLElement>("[data-output-mode]").forEach((b) => {
      b.addEventListener("click", () => setOutputMode(b.dataset.outputMode === "pseudo" ? "pseudo" : "redact"));
    });
    onApplyTranslations(() => {
      renderStats();
      editor?.render();
    });
    editor.render();
    renderStats();
  },
};
