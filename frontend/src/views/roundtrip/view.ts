// "roundtrip": a document's identifiers become markers, the user copies a
// prompt to an outside AI service, pastes the answer back, and the view
// restores the identifiers (through the glossary for a translation), warns
// about markers the service changed or dropped, and saves the result.
import { call, hasBridge } from "../../bridge";
import { state, type Entity, type PseudoRow } from "../../state";
import { setStatus } from "../../frame/status";
import { setKeyedText } from "../../frame/i18n_dom";
import { setView } from "../../frame/views";
import { raiseDetectionRequest } from "../../services/detect_requests";
import { confirmDialog } from "../../services/drop_routing";
import { failureText } from "../../services/errors";
import { t, tc, tf } from "../../services/i18n";
import { chipifyMarkers, markerChip } from "../../services/markers";
import { pickOutputPath } from "../../services/output_guard";
import { copyToClipboard } from "../../services/shell_services";
import { unmarkPromptLayout } from "../../services/layout_tokens";
import { blankEntities, enabledEntities, ReviewEditor, setPreviewHTML, textKey } from "../../review";
import { scrollGlossaryIntoView } from "../glossary";
import { baseName, detectWithProgress, documentExt, pickDocumentText, progressOf } from "../detect_run";
import type { FileText, ViewModule } from "../view";
import { customPrompt, expectedTranslation, finalSpans, missingMarkers, residualMarkers, translationPrompt } from "./prompt";

export interface RoundTripRecord {
  path: string;
  name: string;
  ext: string;
  text: string;
  entities: Entity[];
  enabled: Set<number>;
  pseudoText: string;
  markerMap: Record<string, string>;
  markerLabels: Record<string, string>;
  finalText: string;
  pseudoOverrides: Record<string, string>;
  pseudoRows: PseudoRow[];
}

export function emptyRoundTrip(): RoundTripRecord {
  return {
    path: "",
    name: "",
    ext: "",
    text: "",
    entities: [],
    enabled: new Set(),
    pseudoText: "",
    markerMap: {},
    markerLabels: {},
    finalText: "",
    pseudoOverrides: {},
    pseudoRows: [],
  };
}

type Task = "translate" | "custom";

let task: Task = "translate";
let editor: ReviewEditor | null = null;
let markerRequest = 0;

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;
const rt = (): RoundTripRecord => state.rt;
const answerField = () => byId<HTMLTextAreaElement>("rt-translation-input");
const targetLang = () => byId<HTMLSelectElement>("rt-target-lang")?.value || "EN";

function setSaveEnabled(on: boolean): void {
  const save = byId<HTMLButtonElement>("rt-save");
  if (save) save.disabled = !on;
}

function hideBanner(): void {
  const banner = byId("rt-marker-banner");
  if (banner) banner.hidden = true;
}

function placeholderIn(id: string, key: string): void {
  const pane = byId(id);
  if (!pane) return;
  const p = document.createElement("p");
  p.className = "placeholder";
  setKeyedText(p, key);
  pane.replaceChildren(p);
}

function resultPlaceholder(): void {
  placeholderIn("rt-final-preview", task === "custom" ? "pg_final_placeholder" : "final_preview_placeholder");
}

function refreshCopyButtons(): void {
  const on = rt().text !== "" && rt().pseudoText !== "";
  for (const id of ["rt-copy-pseudo", "rt-copy-prompt"]) {
    const b = byId<HTMLButtonElement>(id);
    if (b) b.disabled = !on;
  }
}

function showTask(): void {
  document.querySelectorAll<HTMLElement>("#rt-task-chooser [data-rt-task]").forEach((b) => {
    b.classList.toggle("active", b.dataset.rtTask === task);
    b.setAttribute("aria-pressed", String(b.dataset.rtTask === task));
  });
  const custom = task === "custom";
  byId("rt-translate-controls")!.hidden = custom;
  byId("rt-glossary-btn")!.hidden = custom;
  byId("rt-task-input")!.hidden = !custom;
  setKeyedText(byId("rt-paste-title"), custom ? "pg_paste_title" : "rt_paste_title");
  const field = answerField();
  if (field) {
    field.dataset.i18nPlaceholder = custom ? "pg_paste_placeholder" : "rt_paste_placeholder";
    field.placeholder = t(field.dataset.i18nPlaceholder);
  }
}

function chooseTask(next: Task): void {
  if (next === task) return;
  task = next;
  rt().finalText = "";
  const field = answerField();
  if (field) field.value = "";
  resultPlaceholder();
  setSaveEnabled(false);
  hideBanner();
  showTask();
}

// ---- the marker text ----

/** Lower-cased trimmed original to its first marker, so the preview shows the same markers. */
export function invertMarkers(markerMap: Readonly<Record<string, string>>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const marker of Object.keys(markerMap).sort()) {
    const key = textKey(markerMap[marker]!);
    if (!(key in out)) out[key] = marker;
  }
  return out;
}

async function rebuildMarkers(): Promise<void> {
  const r = rt();
  const request = ++markerRequest;
  const pane = byId("rt-pseudo-preview");
  const enabled = enabledEntities(r);
  if (enabled.length === 0) {
    r.pseudoText = r.text;
    r.markerMap = {};
    r.markerLabels = {};
    if (pane) {
      const pre = document.createElement("pre");
      pre.className = "pii-preview";
      pre.textContent = r.text;
      pane.replaceChildren(pre);
    }
    refreshCopyButtons();
    return;
  }
  try {
    const result = await call<{ pseudonymized_text?: string; marker_map?: Record<string, string>; marker_labels?: Record<string, string> }>(
      "RoundTripPseudonymize",
      r.text,
      enabled,
    );
    if (request !== markerRequest || rt() !== r) return;
    r.pseudoText = result?.pseudonymized_text ?? "";
    r.markerMap = result?.marker_map ?? {};
    r.markerLabels = result?.marker_labels ?? {};
    refreshCopyButtons();
    const html = await call<string>("PreviewRedactedHTML", r.text, enabled, "pseudonym", invertMarkers(r.markerMap));
    if (request !== markerRequest || rt() !== r || !pane || typeof html !== "string") return;
    setPreviewHTML(pane, html);
    chipifyMarkers(pane);
  } catch (err) {
    if (request === markerRequest) setStatus(failureText("status_pseudonymize_failed", err), "err");
  }
}

// ---- loading ----

/**
 * Takes a document's text into the round trip and detects in it; without
 * detect (the tour's sample with no model set up) its text stays unmarked.
 */
export async function loadRecord(file: FileText, detect = true): Promise<void> {
  const r = emptyRoundTrip();
  r.path = file.path;
  r.name = file.filename || baseName(file.path);
  r.ext = documentExt(r.name);
  r.text = file.text ?? "";
  state.rt = r;
  refreshCopyButtons();
  const name = byId("rt-file-name");
  if (name) name.textContent = r.name;
  byId("rt-reset")!.hidden = false;
  byId("rt-workspace")!.hidden = false;
  byId("rt-translate-step")!.hidden = false;
  byId("rt-picker-card")?.classList.add("compact");
  const field = answerField();
  if (field) field.value = "";
  resultPlaceholder();
  setSaveEnabled(false);
  hideBanner();
  editor?.render();
  if (!detect) {
    await rebuildMarkers();
    return;
  }
  try {
    const found = await detectWithProgress(r.text, progressOf("rt"), (partial) => {
      if (rt() !== r) return;
      r.entities = partial;
      r.enabled = new Set(partial.map((_, i) => i));
      editor?.render();
    });
    if (found === null || rt() !== r) return;
    r.entities = found;
    r.enabled = new Set(found.map((_, i) => i));
    editor?.render();
    await rebuildMarkers();
    setStatus(tc("status_found_entities", found.length, { count: found.length }), "ok");
  } catch (err) {
    if (rt() === r) setStatus(failureText("status_detect_failed", err), "err");
  }
}

// ---- copying ----

async function copyMarkerText(): Promise<void> {
  try {
    await copyToClipboard(rt().pseudoText);
    setStatus(t("status_rt_pseudo_copied"), "ok");
  } catch (err) {
    setStatus(failureText("status_copy_failed", err), "err");
  }
}

async function copyPrompt(): Promise<void> {
  const r = rt();
  if (Object.keys(r.markerMap).length === 0) {
    const yes = await confirmDialog("rt_copy_raw_title", "rt_copy_raw_body");
    if (yes === null) setStatus(t("status_confirm_unavailable"), "err");
    if (yes !== true) return;
  }
  const custom = task === "custom";
  const prompt = custom
    ? customPrompt(r.pseudoText, byId<HTMLInputElement>("rt-task-input")?.value ?? "")
    : translationPrompt(r.pseudoText, targetLang());
  try {
    await copyToClipboard(prompt);
    setStatus(t(custom ? "status_pg_prompt_copied" : "status_rt_prompt_copied"), "ok");
  } catch (err) {
    setStatus(failureText("status_copy_failed", err), "err");
  }
}

// ---- the answer ----

async function pasteIfBlank(field: HTMLTextAreaElement): Promise<void> {
  if (field.value.trim() !== "") return;
  try {
    field.focus();
    if (document.execCommand("paste") && field.value.trim() !== "") return;
  } catch {
    // the clipboard read below
  }
  try {
    const text = await navigator.clipboard?.readText();
    if (text) field.value = text;
  } catch {
    // the user pastes by hand
  }
}

function renderFinal(text: string, values: readonly string[], glossaryTexts: readonly string[]): void {
  const pane = byId("rt-final-preview");
  if (!pane) return;
  const pre = document.createElement("pre");
  pre.className = "pii-preview";
  let at = 0;
  for (const span of finalSpans(text, values, glossaryTexts)) {
    pre.append(text.slice(at, span.from));
    const piece = text.slice(span.from, span.to);
    if (span.kind === "residual") {
      const chip = markerChip(piece);
      chip.classList.add("marker-residual");
      chip.title = piece;
      pre.append(chip);
    } else {
      const u = document.createElement("span");
      u.className = span.kind === "substitution" ? "pii-substitution" : "pii-glossary";
      u.textContent = piece;
      pre.append(u);
    }
    at = span.to;
  }
  pre.append(text.slice(at));
  pane.replaceChildren(pre);
}

/** The paste step: the answer in the field, its markers restored into the result. */
export async function pasteAndPreview(): Promise<void> {
  const r = rt();
  const field = answerField();
  if (!field || !hasBridge()) return;
  hideBanner();
  await pasteIfBlank(field);
  const custom = task === "custom";
  const raw = field.value.trim();
  if (raw === "") {
    setStatus(t(custom ? "status_pg_paste_first" : "status_rt_paste_first"), "err");
    return;
  }
  const answer = unmarkPromptLayout(raw);
  const markers = Object.keys(r.markerMap);
  let question = "";
  if (markers.length > 0 && !markers.some((m) => answer.includes(m))) question = "rt_paste_check_none_body";
  else if (r.pseudoText.length > 400 && answer.length < 0.4 * r.pseudoText.length) question = "rt_paste_check_short_body";
  if (question) {
    if ((await confirmDialog("rt_paste_check_title", question)) !== true) {
      setStatus(t("status_paste_check_cancelled"), "");
      return;
    }
  }
  const missing = missingMarkers(answer, r.markerMap).length;
  const lang = targetLang();
  const rows = state.glossary.rows;
  try {
    const final = custom
      ? await call<string>("RoundTripSubstitute", answer, r.markerMap, r.markerLabels, "", "")
      : await call<string>("RoundTripSubstitute", answer, r.markerMap, r.markerLabels, JSON.stringify(rows), lang);
    r.finalText = typeof final === "string" ? final : "";
    const originals = [...new Set(Object.values(r.markerMap))];
    if (custom) renderFinal(r.finalText, originals, []);
    else {
      const values = [...new Set(originals.map((o) => expectedTranslation(o, rows, lang)))];
      const glossaryTexts = rows.map((row) => row.translations[lang] ?? "").filter((x) => x !== "");
      renderFinal(r.finalText, values, glossaryTexts);
    }
    setSaveEnabled(true);
    const residual = residualMarkers(r.finalText).length;
    const warnings: string[] = [];
    if (residual > 0) warnings.push(tf("rt_markers_unrestored", { count: residual }));
    if (missing > 0) warnings.push(tf("rt_markers_missing", { count: missing }));
    if (warnings.length > 0) {
      const banner = byId("rt-marker-banner");
      const text = byId("rt-marker-banner-text");
      if (text) text.textContent = warnings.join(" ");
      if (banner) {
        banner.className = `banner ${missing > 0 ? "err" : "warn"}`;
        banner.hidden = false;
      }
      setStatus(t("status_marker_warning"), "err");
    } else {
      setStatus(t(custom ? "status_pg_restored" : "status_rt_substituted"), "ok");
    }
  } catch (err) {
    setStatus(failureText("status_substitution_failed", err), "err");
  }
}

// ---- saving ----

/** The default names of the two tasks' outputs. */
export function roundTripOutputName(name: string, ext: string, custom: boolean): { name: string; ext: string } {
  if (custom) return { name: `${(name || "output").replace(/\.(pdf|doc|docx|txt|md)$/i, "")}_ai.txt`, ext: "txt" };
  const outExt = ext.toLowerCase() === "pdf" ? "txt" : ext;
  return { name: `${name.replace(/\.(pdf|docx|doc)$/i, "")}_roundtrip.${outExt}`, ext: outExt };
}

async function save(): Promise<void> {
  const r = rt();
  if (r.finalText === "") {
    setStatus(t("rt_save_no_translation"), "err");
    return;
  }
  if (!hasBridge()) return;
  const custom = task === "custom";
  const target = roundTripOutputName(r.name, r.ext, custom);
  try {
    const out = await pickOutputPath(
      () => (custom ? call<string>("PickSavePathForPromptGen", target.name) : call<string>("PickSavePathForRoundTrip", target.name, target.ext)),
      [r.path],
    );
    if (!out) return;
    if (custom) await call("SavePromptGenFile", r.path || "", out, r.finalText);
    else
      await call(
        "SaveRoundTripFile",
        r.path,
        out,
        r.finalText,
        JSON.stringify(enabledEntities(r)),
        JSON.stringify(state.glossary.rows),
        targetLang(),
      );
    setStatus(tf("status_saved_name", { name: baseName(out) }), "ok");
  } catch (err) {
    setStatus(failureText("status_save_failed", err), "err");
  }
}

function reset(): void {
  raiseDetectionRequest();
  markerRequest++;
  blankEntities(rt().entities);
  state.rt = emptyRoundTrip();
  editor?.render();
  placeholderIn("rt-pseudo-preview", "pseudo_preview_placeholder");
  resultPlaceholder();
  byId("rt-workspace")!.hidden = true;
  byId("rt-translate-step")!.hidden = true;
  byId("rt-picker-card")?.classList.remove("compact");
  setSaveEnabled(false);
  byId("rt-reset")!.hidden = true;
  hideBanner();
  const name = byId("rt-file-name");
  if (name) name.textContent = "";
  const field = answerField();
  if (field) field.value = "";
  refreshCopyButtons();
  if (hasBridge()) void call("WipeSession").catch(() => {});
  setStatus(t("status_reset"), "ok");
}

export const roundTripView: ViewModule = {
  ids: ["roundtrip"],
  wire() {
    state.rt = emptyRoundTrip();
    editor = new ReviewEditor({
      state: () => rt(),
      text: () => rt().text,
      list: byId("rt-entity-list")!,
      count: byId("rt-entity-count"),
      emptyKey: "entities_none_found",
      boundaries: "unicode",
      noOccurrencesKey: "status_no_occurrences",
      addRow: {
        input: byId<HTMLInputElement>("rt-custom-add-text")!,
        label: byId<HTMLSelectElement>("rt-custom-add-label"),
        button: byId("rt-custom-add-btn"),
      },
      panes: { "rt-pseudo-preview": "original" },
      onChange: () => void rebuildMarkers(),
    });
    document.querySelectorAll<HTMLElement>("#rt-task-chooser [data-rt-task]").forEach((b) =>
      b.addEventListener("click", () => chooseTask(b.dataset.rtTask === "custom" ? "custom" : "translate")),
    );
    const load = (file: FileText) => loadRecord(file);
    byId("rt-pick-file")?.addEventListener("click", () => void pickDocumentText(load));
    byId("rt-dropzone")?.addEventListener("click", () => void pickDocumentText(load));
    byId("rt-copy-pseudo")?.addEventListener("click", () => void copyMarkerText());
    byId("rt-copy-prompt")?.addEventListener("click", () => void copyPrompt());
    byId("rt-paste-btn")?.addEventListener("click", () => void pasteAndPreview());
    byId("rt-target-lang")?.addEventListener("change", () => {
      if (task === "translate" && rt().finalText !== "" && (answerField()?.value.trim() ?? "") !== "") void pasteAndPreview();
    });
    byId("rt-save")?.addEventListener("click", () => void save());
    byId("rt-reset")?.addEventListener("click", reset);
    byId("rt-marker-banner-dismiss")?.addEventListener("click", hideBanner);
    byId("rt-glossary-btn")?.addEventListener("click", () => {
      setView("glossary");
      scrollGlossaryIntoView();
    });
    placeholderIn("rt-pseudo-preview", "pseudo_preview_placeholder");
    resultPlaceholder();
    refreshCopyButtons();
    showTask();
  },
  onFileDropped: (file) => loadRecord(file),
};
