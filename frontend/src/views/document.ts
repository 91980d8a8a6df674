// The document views: "redact" (anonymise a document) and "redact-pseudo"
// (pseudonymise one) share the section "view-redact" and differ in the mode
// they set. Opening, detection with progress, the previews and reset live
// here; saving and the key offer in document_save.ts; the list editing is
// the shared review editor.
import { call, hasBridge } from "../bridge";
import { emptyFileRecord, type Entity, state } from "../state";
import { rememberRecentFile } from "../storage";
import { failureText } from "../services/errors";
import { t, tc } from "../services/i18n";
import { showLanguageBadge } from "../services/language_badge";
import { chipifyMarkers } from "../services/markers";
import { confirmDialog } from "../services/drop_routing";
import { isCurrentDetectionRequest, raiseDetectionRequest } from "../services/detect_requests";
import { setDocumentTitle } from "../frame/window_title";
import { setFormattedText, setKeyedText } from "../frame/i18n_dom";
import { setStatus } from "../frame/status";
import { setView } from "../frame/views";
import { onApplyTranslations } from "../services/i18n";
import { blankEntities, enabledEntities, groupEntities, mergeResults } from "../review/model";
import { ReviewEditor } from "../review/editor";
import { PreviewSearch } from "../review/search";
import { updatePreviewHints } from "../review/hints";
import { setPreviewHTML } from "../review/preview_html";
import { TOUR_SAMPLE_PATH } from "../tours/samples";
import { setDocumentHooks } from "./document_hooks";
import { hideKeyBanner, saveAs, wireKeyBanner } from "./document_save";
import { renderRecentFiles } from "./recent_files";
import type { FileText, ViewModule } from "./view";

const byId = (id: string) => document.getElementById(id);
const f = () => state.file;
const PROGRESS_HIDE_MS = 250;

let editor: ReviewEditor | null = null;
let search: PreviewSearch | null = null;
// the detection counter and running flag of the progress events
let detections = 0;
let running = false;
let previewRequests = 0;

/** The document view's editor (its undo, its list). */
export function documentEditor(): ReviewEditor | null {
  return editor;
}

// ---- the previews ----

function showPreview(html: string): void {
  const el = byId("file-preview");
  if (!el) return;
  delete el.dataset.i18n;
  setPreviewHTML(el, html);
  if (!f().showRedacted) appendImages(el);
  if (search?.isOpen) search.search();
}

function appendImages(el: HTMLElement): void {
  const images = f().images.filter((i) => typeof i.dataURI === "string");
  if (images.length === 0) return;
  const block = document.createElement("div");
  block.className = "preview-images";
  const heading = document.createElement("div");
  heading.className = "preview-images-heading";
  heading.textContent = `— ${t("preview_images_label")} —`;
  const note = document.createElement("div");
  note.className = "preview-images-note";
  note.textContent = t("preview_images_note");
  block.append(heading, note);
  for (const image of images) {
    const src = String(image.dataURI);
    if (!/^data:image\//i.test(src)) continue; // only data URIs of images
    const figure = document.createElement("figure");
    const img = document.createElement("img");
    img.src = src;
    img.alt = image.name;
    const caption = document.createElement("figcaption");
    caption.textContent = image.name;
    figure.append(img, caption);
    block.append(figure);
  }
  el.append(block);
}

function showOriginalTitle(): void {
  setKeyedText(byId("file-preview-title"), "preview_title_original");
  setKeyedText(byId("file-preview-toggle"), "show_redacted");
}

function showRedactedTitle(): void {
  setKeyedText(byId("file-preview-title"), f().mode === "pseudonym" ? "preview_title_pseudonymized" : "preview_title_redacted");
  setKeyedText(byId("file-preview-toggle"), "show_original");
}

function setActionButtons(on: boolean): void {
  for (const id of ["apply-redactions", "save-redacted"]) {
    const b = byId(id) as HTMLButtonElement | null;
    if (b) b.disabled = !on;
  }
}

function anyEnabled(): boolean {
  return f().enabled.size > 0 && f().entities.length > 0;
}

/** Builds the redacted preview; whether it was built. */
async function buildRedactedPreview(busyKey: string, okKey: string, failKey: string): Promise<boolean> {
  const file = f();
  const on = enabledEntities(file);
  if (on.length === 0) {
    setStatus(t("status_tick_one_entity"), "err");
    return false;
  }
  setStatus(t(busyKey), "busy");
  const text = file.text;
  try {
    const html = await call<string>("PreviewRedactedHTML", text, on, file.mode, file.mode === "pseudonym" ? file.pseudoOverrides : null);
    if (file.text !== text) return false;
    file.redactedHTML = typeof html === "string" ? html : "";
    file.showRedacted = true;
    showPreview(file.redactedHTML);
    chipifyMarkers(byId("file-preview")!);
    showRedactedTitle();
    setActionButtons(true);
    setStatus(t(okKey), "ok");
    return true;
  } catch (err) {
    setStatus(failureText(failKey, err), "err");
    return false;
  }
}

async function togglePreview(): Promise<void> {
  const file = f();
  if (!file.redactedHTML) {
    if (!(await buildRedactedPreview("status_building_preview", "status_preview_ready", "status_preview_failed"))) return;
    return;
  }
  file.showRedacted = !file.showRedacted;
  if (file.showRedacted) {
    showPreview(file.redactedHTML);
    chipifyMarkers(byId("file-preview")!);
    showRedactedTitle();
  } else {
    showPreview(file.originalHTML);
    showOriginalTitle();
  }
}

// ---- after every change ----

function updateSaveSummary(): void {
  const el = byId("save-summary");
  if (!el) return;
  const groups = groupEntities(f().entities, f().enabled);
  if (groups.length === 0) {
    el.hidden = true;
    el.replaceChildren();
    return;
  }
  const ticked = groups.filter((g) => g.ticked).length;
  const total = groups.length;
  const template = tc("save_summary_redact", total, { ticked: "\u0000ticked\u0000", total: "\u0000total\u0000" });
  const parts: Node[] = template.split(/\u0000(ticked|total)\u0000/).map((piece, i) => {
    if (i % 2 === 0) return document.createTextNode(piece);
    const strong = document.createElement("strong");
    strong.textContent = String(piece === "ticked" ? ticked : total);
    return strong;
  });
  if (ticked < total) parts.push(document.createTextNode(` · ${tc("save_summary_kept", total - ticked, { count: total - ticked })}`));
  el.replaceChildren(...parts);
  el.hidden = false;
}

/** The change steps: drop the redacted preview, refresh buttons, original preview and summary. */
export function afterListChange(): void {
  const file = f();
  file.redactedHTML = "";
  const wasRedacted = file.showRedacted;
  file.showRedacted = false;
  showOriginalTitle();
  setActionButtons(anyEnabled());
  updateSaveSummary();
  updatePreviewHints();
  if (file.text === "" || !hasBridge()) return;
  if (wasRedacted) showPreview(file.originalHTML);
  const request = ++previewRequests;
  const text = file.text;
  call<string>("PreviewHTML", text, enabledEntities(file), false)
    .then((html) => {
      if (request !== previewRequests || file.text !== text || typeof html !== "string") return;
      file.originalHTML = html;
      if (!file.showRedacted) showPreview(html);
    })
    .catch(() => {});
}

function togglePseudoTable(): void {
  const pseudo = f().mode === "pseudonym";
  const show = (id: string, on: boolean) => {
    const el = byId(id);
    if (el) el.hidden = !on;
  };
  show("redact-mode-note", pseudo);
  show("file-pseudo-table", pseudo);
  show("file-pseudo-reset-all", pseudo);
  show("file-entity-list", !pseudo);
  show("file-label-toggles", !pseudo);
}

/** Sets the document mode of the view. */
export function setRedactMode(mode: "placeholder" | "pseudonym"): void {
  const same = f().mode === mode;
  f().mode = mode;
  if (!editor) return;
  togglePseudoTable();
  // entering the view again with nothing to show changes nothing
  if (same && f().entities.length === 0) return;
  afterListChange();
  if (mode === "pseudonym" && f().entities.length > 0) void editor.buildPseudoTable();
}

// ---- progress ----

function showProgress(done: number, total: number): void {
  const bar = byId("detect-progress-bar");
  const pct = total > 0 ? Math.min(100, Math.round((done / total) * 100)) : 0;
  if (bar) bar.style.width = `${pct}%`;
  setFormattedText(byId("detect-progress-label"), "detecting_pii_progress", { done, total });
}

function startProgress(): void {
  const box = byId("detect-progress");
  if (box) box.hidden = false;
  const bar = byId("detect-progress-bar");
  if (bar) bar.style.width = "0%";
  setKeyedText(byId("detect-progress-label"), "detecting_pii");
}

function finishProgress(mine: number): void {
  const bar = byId("detect-progress-bar");
  if (bar) bar.style.width = "100%";
  setTimeout(() => {
    if (mine !== detections) return; // a newer detection owns the bar
    const box = byId("detect-progress");
    if (box) box.hidden = true;
  }, PROGRESS_HIDE_MS);
}

// ---- opening and detecting ----

/** Takes a document into the record and shows it, with an empty list. */
export function openDocument(file: FileText): void {
  const rec = f();
  rec.path = file.path;
  rec.name = file.filename || file.path.split(/[/\\]/).pop() || file.path;
  rec.text = typeof file.text === "string" ? file.text : "";
  rec.images = Array.isArray(file.images) ? file.images : [];
  rec.originalHTML = typeof file.html === "string" ? file.html : "";
  rec.redactedHTML = "";
  rec.entities = [];
  rec.enabled = new Set();
  rec.pseudoOverrides = {};
  rec.pseudoRows = [];
  rec.showRedacted = false;
  setDocumentTitle(rec.name);
  // the tour's sample letter has no file behind it to open again
  if (rec.path !== TOUR_SAMPLE_PATH) {
    rememberRecentFile(rec.path, rec.name);
    renderRecentFiles(openRecent);
  }
  const badge = byId("file-info-lang");
  if (badge) showLanguageBadge(badge, rec.text);
  editor?.clearHistory();
  editor?.resetPseudoTable();
  updatePreviewHints();
  hideKeyBanner();
  const name = byId("file-info-name");
  if (name) name.textContent = rec.name;
  for (const [id, hidden] of [
    ["redact-reset", false],
    ["file-redact-workspace", false],
  ] as const) {
    const el = byId(id);
    if (el) el.hidden = hidden;
  }
  byId("file-picker-card")?.classList.add("compact");
  showPreview(rec.originalHTML);
  showOriginalTitle();
  setActionButtons(false);
  editor?.render();
  setView("redact");
}

/** Detects in the open document, merging progress and the answer into the list. */
export async function detectDocument(): Promise<void> {
  const file = f();
  const request = raiseDetectionRequest();
  const mine = ++detections;
  running = true;
  startProgress();
  editor?.renderLoading();
  const text = file.text;
  try {
    const found = await call<Entity[] | null>("DetectInTextWithProgress", text);
    if (!isCurrentDetectionRequest(request)) return;
    const merged = mergeResults(file.entities, file.enabled, Array.isArray(found) ? found : []);
    file.entities = merged.entities;
    file.enabled = merged.enabled;
    if (file.redactedHTML) {
      file.redactedHTML = "";
      file.showRedacted = false;
      showOriginalTitle();
    }
    const html = await call<string>("PreviewHTML", text, file.entities, false);
    if (!isCurrentDetectionRequest(request)) return;
    if (typeof html === "string") {
      file.originalHTML = html;
      if (!file.showRedacted) showPreview(html);
    }
    editor?.render();
    setActionButtons(anyEnabled());
    updateSaveSummary();
    updatePreviewHints();
    if (file.mode === "pseudonym") void editor?.buildPseudoTable();
    finishProgress(mine);
    const count = file.entities.length;
    setStatus(tc("status_found_entities", count, { count }), "ok");
  } catch (err) {
    // an answer of a detection that a newer one replaced says nothing about the new one
    if (!isCurrentDetectionRequest(request)) return;
    editor?.render();
    finishProgress(mine);
    setStatus(failureText("status_detect_failed", err), "err");
  } finally {
    if (mine === detections) running = false;
  }
}

/** Asks before replacing a reviewed document; false when the user declines or no dialog can be shown. */
async function mayReplace(): Promise<boolean> {
  if (f().text === "" || f().entities.length === 0) return true;
  const yes = await confirmDialog("confirm_replace_file_title", "confirm_replace_file_body");
  if (yes === null) {
    setStatus(t("status_confirm_unavailable"), "err");
    return false;
  }
  return yes;
}

async function openPath(path: string, failure: (err: unknown) => string): Promise<void> {
  await call("CancelDetection").catch(() => {});
  setStatus(t("status_loading_file"), "busy");
  let file: FileText;
  try {
    file = await call<FileText>("ExtractFileTextForReview", path);
    openDocument(file);
  } catch (err) {
    setStatus(failure(err), "err");
    return;
  }
  await detectDocument();
}

async function openFromPicker(): Promise<void> {
  if (!state.modelLoaded) {
    setStatus(t("status_load_model_first"), "err");
    return;
  }
  if (!(await mayReplace())) return;
  let path: string;
  try {
    path = await call<string>("PickFile");
  } catch (err) {
    setStatus(failureText("status_load_failed", err), "err");
    return;
  }
  if (!path) return;
  await openPath(path, (err) => failureText("status_load_failed", err));
}

async function openRecent(path: string): Promise<void> {
  if (!state.modelLoaded) {
    setStatus(t("status_load_model_first"), "err");
    return;
  }
  if (!(await mayReplace())) return;
  await openPath(path, () => t("status_open_file_failed"));
}

// ---- reset ----

async function resetDocument(): Promise<void> {
  const rec = f();
  if (rec.entities.length > 0) {
    const yes = await confirmDialog("confirm_reset_redact_title", "confirm_reset_redact_body");
    if (yes === null) {
      setStatus(t("status_confirm_unavailable"), "err");
      return;
    }
    if (!yes) return;
  }
  void call("CancelDetection").catch(() => {});
  raiseDetectionRequest();
  blankEntities(rec.entities);
  const mode = rec.mode;
  Object.assign(rec, emptyFileRecord(), { mode });
  setDocumentTitle(null);
  editor?.clearHistory();
  editor?.resetPseudoTable();
  updatePreviewHints();
  hideKeyBanner();
  const name = byId("file-info-name");
  if (name) name.textContent = "";
  const badge = byId("file-info-lang");
  if (badge) showLanguageBadge(badge, "");
  byId("file-preview")?.replaceChildren();
  search?.close();
  setKeyedText(byId("file-preview-title"), "preview");
  setKeyedText(byId("file-preview-toggle"), "show_redacted");
  setActionButtons(false);
  byId("file-picker-card")?.classList.remove("compact");
  for (const id of ["file-redact-workspace", "redact-reset"]) {
    const el = byId(id);
    if (el) el.hidden = true;
  }
  updateSaveSummary();
  editor?.render();
  await call("WipeSession").catch(() => {});
  setStatus(t("status_reset"), "ok");
}

// ---- wiring ----

function makeEditor(): ReviewEditor {
  const input = byId("custom-add-input") as HTMLInputElement;
  return new ReviewEditor({
    state: f,
    text: () => f().text,
    list: byId("file-entity-list")!,
    count: byId("file-entity-count"),
    emptyKey: "entity_empty_file",
    boundaries: "ascii",
    noOccurrencesKey: "status_no_new_occurrences",
    canAdd: (term) => (f().text === "" ? "status_load_file_first" : term === "" ? "status_type_term_first" : null),
    addRow: input ? { input, label: byId("custom-add-label") as HTMLSelectElement, button: byId("custom-add-btn") } : null,
    documentFeatures: {
      chips: byId("file-label-toggles"),
      filter: byId("entity-filter") as HTMLInputElement,
      selectAll: byId("select-all"),
      selectNone: byId("select-none"),
      undo: byId("redact-undo") as HTMLButtonElement,
      redo: byId("redact-redo") as HTMLButtonElement,
    },
    pseudo: {
      body: byId("file-pseudo-body")!,
      resetAll: byId("file-pseudo-reset-all") as HTMLButtonElement,
      confirmReset: false,
    },
    // the original preview finds a highlight by its offsets, the redacted one by its original text
    panes: { "file-preview": () => (f().showRedacted ? "original" : "offsets") },
    onChange: (why) => {
      if (why === "overrides") {
        // the original preview does not show pseudonyms; a built redacted one is out of date
        if (f().redactedHTML) afterListChange();
        return;
      }
      afterListChange();
    },
  });
}

export const documentView: ViewModule = {
  ids: ["redact", "redact-pseudo"],
  wire() {
    editor = makeEditor();
    const bar = byId("preview-search");
    const input = byId("preview-search-input") as HTMLInputElement | null;
    const count = byId("preview-search-count");
    const preview = byId("file-preview");
    if (bar && input && count && preview) {
      search = new PreviewSearch({
        bar,
        input,
        count,
        prev: byId("preview-search-prev"),
        next: byId("preview-search-next"),
        close: byId("preview-search-close"),
        preview,
      });
    }
    byId("pick-file")?.addEventListener("click", () => void openFromPicker());
    const drop = byId("dropzone");
    drop?.addEventListener("click", () => void openFromPicker());
    drop?.addEventListener("keydown", (e) => {
      if (e.key === "Enter" || e.key === " ") {
        e.preventDefault();
        void openFromPicker();
      }
    });
    byId("apply-redactions")?.addEventListener("click", () => {
      void buildRedactedPreview("status_applying_redactions", "status_redactions_applied", "status_apply_failed");
    });
    byId("file-preview-toggle")?.addEventListener("click", () => void togglePreview());
    byId("save-redacted")?.addEventListener("click", () => void saveAs());
    byId("redact-reset")?.addEventListener("click", () => void resetDocument());
    wireKeyBanner();
    onApplyTranslations(() => {
      updateSaveSummary();
      editor?.render();
      renderRecentFiles(openRecent);
    });
    setDocumentHooks({
      detectionRunning: () => running,
      showProgress,
      renderEntities: () => {
        editor?.render();
        updateSaveSummary();
      },
      showOriginalPreview: (html) => {
        f().originalHTML = html;
        showPreview(html);
      },
      openAndDetect: async (file) => {
        openDocument(file);
        await detectDocument();
      },
      undo: () => editor?.undo(),
      redo: () => editor?.redo(),
      openPreviewSearch: () => search?.open(),
    });
    editor.render();
    renderRecentFiles(openRecent);
  },
  onShow(id) {
    setRedactMode(id === "redact-pseudo" ? "pseudonym" : "placeholder");
  },
};
