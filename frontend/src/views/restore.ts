// "depseudo": a pseudonymised document and its key file in, the restored
// text shown with every put-back original marked, and saved.
import { call, hasBridge } from "../bridge";
import { state } from "../state";
import { keyPairs } from "../storage";
import { setStatus } from "../frame/status";
import { failureText } from "../services/errors";
import { t, tc, tf } from "../services/i18n";
import { markerChip, markerDisplay } from "../services/markers";
import { pickOutputPath } from "../services/output_guard";
import { restoreSampleText, SAMPLE_KEY_NAME, SAMPLE_PSEUDO_NAME, TOUR_SAMPLE_KEY_PATH, TOUR_SAMPLE_PATH, tourSamples } from "../tours/samples";
import { baseName } from "./detect_run";
import { isFileText, type FileText, type ViewModule } from "./view";

/** A key file as the service reads it. */
export interface PseudonymKey {
  file?: string;
  mode?: string;
  pseudo_to_original?: Record<string, string> | null;
  original_to_pseudo?: Record<string, string> | null;
}

interface DepseudoResult {
  original: string;
  restored: string;
  replacements: number;
  key_pseudonyms: string[] | null;
  text_sample: string;
  key_entries: number;
}

export interface RestoreRecord {
  docPath: string;
  keyPath: string;
  key: PseudonymKey | null;
  original: string;
  restored: string;
  replacements: number;
}

const emptyRecord = (): RestoreRecord => ({ docPath: "", keyPath: "", key: null, original: "", restored: "", replacements: 0 });

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;

function rec(): RestoreRecord {
  return state.depseudo;
}

function refreshButtons(): void {
  const run = byId<HTMLButtonElement>("depseudo-run");
  if (run) run.disabled = !(rec().docPath && rec().keyPath);
  const save = byId<HTMLButtonElement>("depseudo-save");
  if (save) save.disabled = rec().restored === "";
}

function setField(id: string, value: string): void {
  const input = byId<HTMLInputElement>(id);
  if (input) input.value = value;
}

function setCount(n: number): void {
  const el = byId("depseudo-count");
  if (el) el.textContent = tf("depseudo_reversed_count", { count: n });
}

function showEmptyState(): void {
  const pane = byId("depseudo-preview");
  if (!pane) return;
  const block = document.createElement("div");
  block.className = "empty-hint";
  const title = document.createElement("p");
  title.textContent = t("depseudo_empty_title");
  const hint = document.createElement("p");
  hint.className = "muted";
  hint.textContent = t("depseudo_empty_hint");
  block.append(title, hint);
  pane.replaceChildren(block);
}

function hideBanner(): void {
  const banner = byId("depseudo-autokey-banner");
  if (banner) banner.hidden = true;
}

function pseudonymCell(pseudonym: string): HTMLElement {
  if (markerDisplay(pseudonym) !== null) return markerChip(pseudonym);
  const code = document.createElement("code");
  code.textContent = pseudonym;
  return code;
}

/** The key's entries, sorted by pseudonym in the page's locale order. */
export function keyEntries(key: PseudonymKey | null): Array<[string, string]> {
  return Object.entries(key?.pseudo_to_original ?? {}).sort(([a], [b]) => a.localeCompare(b));
}

function fillKeyTable(): void {
  const body = byId("depseudo-key-body");
  if (!body) return;
  const entries = keyEntries(rec().key);
  const badge = byId("depseudo-key-count");
  if (badge) badge.textContent = String(entries.length);
  if (entries.length === 0) {
    const tr = document.createElement("tr");
    const td = document.createElement("td");
    td.colSpan = 2;
    td.className = "empty-row";
    td.textContent = t("depseudo_key_empty");
    tr.append(td);
    body.replaceChildren(tr);
    return;
  }
  body.replaceChildren(
    ...entries.map(([pseudonym, original]) => {
      const tr = document.createElement("tr");
      const p = document.createElement("td");
      p.append(pseudonymCell(pseudonym));
      const o = document.createElement("td");
      o.textContent = original;
      tr.append(p, o);
      return tr;
    }),
  );
}

/** Loads a key file into the view: the table, the workspace, the empty result. */
async function takeKey(path: string, name: string): Promise<void> {
  showKey(path, name, await call<PseudonymKey>("LoadKeyFile", path));
}

function showKey(path: string, name: string, key: PseudonymKey | null): void {
  rec().keyPath = path;
  rec().key = key ?? {};
  setField("depseudo-key-name", name);
  fillKeyTable();
  byId("depseudo-workspace")!.hidden = false;
  byId("depseudo-picker-card")?.classList.add("compact");
  showEmptyState();
  refreshButtons();
}

/** The remembered key of a document: by full path, then by file name. */
export function pairedKey(docPath: string): string | null {
  const pairs = keyPairs();
  const name = baseName(docPath);
  const byPath = pairs.find((p) => p.docPath === docPath);
  const byName = byPath ?? pairs.find((p) => baseName(p.docPath || p.docName || "") === name || p.docName === name);
  return byName?.keyPath || null;
}

/** Pairs the document with its remembered key when no key is set; silent on failure. */
export async function autoPairKey(): Promise<void> {
  if (rec().keyPath !== "" || rec().docPath === "") return;
  const keyPath = pairedKey(rec().docPath);
  if (!keyPath) return;
  try {
    await takeKey(keyPath, baseName(keyPath));
  } catch {
    return;
  }
  const text = byId("depseudo-autokey-text");
  if (text) text.textContent = tf("key_autopair_found", { name: baseName(keyPath) });
  const banner = byId("depseudo-autokey-banner");
  if (banner) banner.hidden = false;
}

function setDocument(path: string, name: string): void {
  rec().docPath = path;
  setField("depseudo-doc-name", name);
  rec().restored = "";
  rec().replacements = 0;
  if (rec().key) {
    showEmptyState();
    setCount(0);
  }
  refreshButtons();
}

async function pickDocument(): Promise<void> {
  if (!hasBridge()) return;
  let path: string;
  try {
    path = await call<string>("PickFile");
  } catch (err) {
    setStatus(failureText("status_pick_failed", err), "err");
    return;
  }
  if (!path) return;
  setDocument(path, baseName(path));
  await autoPairKey();
}

async function pickKey(): Promise<void> {
  hideBanner();
  if (!hasBridge()) return;
  let path: string;
  try {
    path = await call<string>("PickKeyFile");
  } catch (err) {
    setStatus(failureText("status_pick_failed", err), "err");
    return;
  }
  if (!path) return;
  try {
    await takeKey(path, baseName(path));
  } catch (err) {
    setStatus(failureText("status_key_load_failed", err), "err");
  }
}

export interface Range {
  from: number;
  to: number;
}

/**
 * Where the originals stand in a restored text: every exact occurrence of
 * each distinct original (longest first), by start, longer first at equal
 * starts, a range that starts inside the previous kept one dropped.
 */
export function restoredRanges(text: string, originals: readonly string[]): Range[] {
  const found: Range[] = [];
  const distinct = [...new Set(originals.filter((o) => o !== ""))].sort((a, b) => b.length - a.length);
  for (const o of distinct) {
    for (let at = text.indexOf(o); at >= 0; at = text.indexOf(o, at + o.length)) found.push({ from: at, to: at + o.length });
  }
  found.sort((a, b) => a.from - b.from || b.to - b.from - (a.to - a.from));
  const kept: Range[] = [];
  for (const r of found) {
    const last = kept[kept.length - 1];
    if (last && r.from < last.to) continue;
    kept.push(r);
  }
  return kept;
}

function preformatted(): HTMLPreElement {
  const pre = document.createElement("pre");
  pre.className = "pii-preview";
  return pre;
}

async function showRestored(restored: string, keyPath: string): Promise<void> {
  const pre = preformatted();
  let originals: string[] = [];
  try {
    const key = await call<PseudonymKey>("LoadKeyFile", keyPath);
    originals = Object.values(key?.pseudo_to_original ?? {});
  } catch {
    // shown unmarked
  }
  let at = 0;
  for (const r of restoredRanges(restored, originals)) {
    pre.append(restored.slice(at, r.from));
    const mark = document.createElement("mark");
    mark.className = "pii pii-restored";
    mark.textContent = restored.slice(r.from, r.to);
    pre.append(mark);
    at = r.to;
  }
  pre.append(restored.slice(at));
  byId("depseudo-preview")?.replaceChildren(pre);
}

function showNoMatch(result: DepseudoResult): void {
  const block = document.createElement("div");
  const title = document.createElement("p");
  title.className = "card-title";
  title.textContent = t("depseudo_nomatch_title");
  const body = document.createElement("p");
  body.textContent = tf("depseudo_nomatch_body", { count: result.key_entries ?? 0 });
  const causes = document.createElement("ul");
  causes.className = "nomatch-causes";
  for (const key of ["depseudo_nomatch_cause1", "depseudo_nomatch_cause2", "depseudo_nomatch_cause3"]) {
    const li = document.createElement("li");
    li.textContent = t(key);
    causes.append(li);
  }
  block.append(title, body, causes);
  const pseudonyms = Array.isArray(result.key_pseudonyms) ? result.key_pseudonyms : null;
  if (pseudonyms) {
    const diag = document.createElement("div");
    diag.className = "diag-block depseudo-diag-key";
    const label = document.createElement("div");
    label.className = "diag-label";
    label.textContent = t("depseudo_diag_key");
    const list = document.createElement("div");
    pseudonyms.forEach((p, i) => {
      if (i > 0) list.append(" · ");
      list.append(pseudonymCell(String(p)));
    });
    diag.append(label, list);
    block.append(diag);
  }
  if (typeof result.text_sample === "string" && result.text_sample !== "") {
    const diag = document.createElement("div");
    diag.className = "diag-block depseudo-diag-sample";
    const label = document.createElement("div");
    label.className = "diag-label";
    label.textContent = t("depseudo_diag_sample");
    const sample = preformatted();
    sample.textContent = result.text_sample;
    diag.append(label, sample);
    block.append(diag);
  }
  byId("depseudo-preview")?.replaceChildren(block);
}

/** Whether the view holds the tour's sample document and key. */
function holdsTourSample(): boolean {
  return rec().docPath === TOUR_SAMPLE_PATH && rec().keyPath === TOUR_SAMPLE_KEY_PATH;
}

/** The tour's pseudonymised sample letter as the document, unless one is set. */
export function takeTourSampleDocument(): void {
  if (rec().docPath !== "") return;
  setDocument(TOUR_SAMPLE_PATH, SAMPLE_PSEUDO_NAME);
}

/** The tour's sample key, unless a real key is loaded. */
export function takeTourSampleKey(): void {
  if (rec().keyPath !== "" && rec().keyPath !== TOUR_SAMPLE_KEY_PATH) return;
  hideBanner();
  showKey(TOUR_SAMPLE_KEY_PATH, SAMPLE_KEY_NAME, tourSamples().key);
}

/** Restores the sample letter in the page: there is no file behind it to call the service with. */
function restoreTourSample(): void {
  const r = rec();
  const result = restoreSampleText(tourSamples().pseudonymizedLetter, r.key?.pseudo_to_original ?? {});
  r.original = tourSamples().pseudonymizedLetter;
  r.restored = result.text;
  r.replacements = result.count;
  setCount(r.replacements);
  const pre = preformatted();
  pre.textContent = r.restored;
  byId("depseudo-preview")?.replaceChildren(pre);
  setStatus(tf("status_reversed_sample", { count: r.replacements }), "ok");
  refreshButtons();
}

async function runRestore(): Promise<void> {
  const r = rec();
  if (holdsTourSample()) {
    restoreTourSample();
    return;
  }
  if (!hasBridge() || !r.docPath || !r.keyPath) return;
  setStatus(t("status_reversing"), "busy");
  try {
    const result = await call<DepseudoResult>("DepseudonymizePreview", r.docPath, r.keyPath);
    r.original = result.original ?? "";
    r.restored = result.restored ?? "";
    r.replacements = result.replacements ?? 0;
    setCount(r.replacements);
    if (r.replacements === 0) showNoMatch(result);
    else await showRestored(r.restored, r.keyPath);
    setStatus(tc("status_reversed", r.replacements, { count: r.replacements }), "ok");
  } catch (err) {
    setStatus(failureText("status_reverse_failed", err), "err");
  }
  refreshButtons();
}

/** The stem of a restored output: the document's name without ".docx" or ".pdf". */
export function restoredStem(name: string): string {
  return name.replace(/\.(docx|pdf)$/i, "");
}

async function saveRestored(): Promise<void> {
  const r = rec();
  if (r.docPath === TOUR_SAMPLE_PATH || r.keyPath === TOUR_SAMPLE_KEY_PATH) {
    setStatus(t("status_tour_sample_not_saved"), "");
    return;
  }
  if (!hasBridge() || r.restored === "") return;
  const name = baseName(r.docPath);
  const stem = restoredStem(name);
  const sources = [r.docPath, r.keyPath];
  try {
    let out: string;
    if (/\.docx$/i.test(name)) {
      out = await pickOutputPath(() => call<string>("PickSavePathForDepseudoDOCX", `${stem}_restored.docx`), sources);
      if (!out) return;
      await call("SaveDepseudonymizedDOCX", r.docPath, r.keyPath, out);
    } else {
      out = await pickOutputPath(() => call<string>("PickSavePathForText", `${stem}_restored.txt`), sources);
      if (!out) return;
      await call("SaveDepseudonymized", r.docPath, r.keyPath, out, r.restored);
    }
    setStatus(tf("status_saved_name", { name: baseName(out) }), "ok");
  } catch (err) {
    setStatus(failureText("status_save_failed", err), "err");
  }
}

function newFile(): void {
  hideBanner();
  state.depseudo = emptyRecord();
  setField("depseudo-doc-name", "");
  setField("depseudo-key-name", "");
  byId("depseudo-key-body")?.replaceChildren();
  const badge = byId("depseudo-key-count");
  if (badge) badge.textContent = "0";
  byId("depseudo-preview")?.replaceChildren();
  setCount(0);
  byId("depseudo-workspace")!.hidden = true;
  byId("depseudo-picker-card")?.classList.remove("compact");
  refreshButtons();
  setStatus(t("status_ready_new_file"), "ok");
}

async function onKeyDropped(payload: unknown): Promise<void> {
  const p = payload as { path?: unknown; name?: unknown; filename?: unknown } | null;
  if (!p || typeof p.path !== "string" || p.path === "") return;
  const name = typeof p.name === "string" && p.name ? p.name : typeof p.filename === "string" && p.filename ? p.filename : baseName(p.path);
  hideBanner();
  try {
    await takeKey(p.path, name);
    setStatus(tf("status_key_file_loaded", { name }), "ok");
  } catch (err) {
    setStatus(failureText("status_key_load_failed", err), "err");
  }
}

async function onDocumentDropped(file: FileText): Promise<void> {
  if (!isFileText(file)) return;
  const name = file.filename || baseName(file.path);
  setDocument(file.path, name);
  setStatus(tf("status_depseudo_doc_loaded", { name }), "ok");
  await autoPairKey();
}

export const restoreView: ViewModule = {
  ids: ["depseudo"],
  wire() {
    state.depseudo = emptyRecord();
    byId("depseudo-pick-doc")?.addEventListener("click", () => void pickDocument());
    byId("depseudo-pick-key")?.addEventListener("click", () => void pickKey());
    byId("depseudo-autokey-other")?.addEventListener("click", () => void pickKey());
    byId("depseudo-autokey-dismiss")?.addEventListener("click", hideBanner);
    byId("depseudo-run")?.addEventListener("click", () => void runRestore());
    byId("depseudo-save")?.addEventListener("click", () => void saveRestored());
    byId("depseudo-reset")?.addEventListener("click", newFile);
    setCount(0);
    refreshButtons();
  },
  onFileDropped: (file) => onDocumentDropped(file),
  onKeyFileDropped: (payload) => void onKeyDropped(payload),
};
