// The glossary view: the table of terms and their translations, loaded at
// start from the user's glossary file, saved after every change, exported
// as a download and merged from an imported CSV; the settings view resets it
// through the glossary hooks.
import { call, hasBridge } from "../bridge";
import { state } from "../state";
import { readJSON, removeKey, STORAGE_KEYS } from "../storage";
import { setStatus } from "../frame/status";
import { errorMessage } from "../services/errors";
import { onApplyTranslations, t, tf } from "../services/i18n";
import { DEFAULT_GLOSSARY_CSV } from "../services/default_glossary";
import {
  exportGlossaryCSV,
  glossaryFromJSON,
  importGlossaryCSV,
  parseGlossaryCSV,
  serialiseGlossary,
  type Glossary,
  type GlossaryRow,
} from "../services/glossary_csv";
import { setGlossaryHooks } from "./glossary_hooks";
import type { ViewModule } from "./view";
import { removeButton } from "../frame/remove_button";

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;

/** A fresh copy of the built-in glossary. */
export function defaultGlossary(): Glossary {
  return parseGlossaryCSV(DEFAULT_GLOSSARY_CSV);
}

/** The page's glossary record. */
export function glossary(): Glossary {
  return state.glossary;
}

// Set when the user's file could not be read: the page then shows a
// stand-in and writes nothing over the file until the user edits or resets.
let fileProtected = false;

function save(): void {
  if (fileProtected || !hasBridge()) return;
  call("SaveUserGlossary", serialiseGlossary(state.glossary)).catch(() => {
    // the edit stays in the page until the next successful save
  });
}

/** An edit by the user: from now on the record may replace the file. */
function changed(): void {
  fileProtected = false;
  showFileWarning("");
  save();
}

// The warning stays in the view (the status line is soon overwritten at start).
function showFileWarning(message: string): void {
  const banner = byId("glossary-file-warning");
  if (!banner) return;
  banner.textContent = message;
  banner.hidden = message === "";
}

/** The record an earlier version kept in local storage, if any. */
function legacyGlossary(): Glossary | null {
  return glossaryFromJSON(readJSON(STORAGE_KEYS.oldGlossary));
}

/**
 * Loads the record at start: the user's file; when it is missing (an empty
 * answer) the earlier local store, then the default, each saved at once.
 * A file that cannot be read, or holds text without a row, is left alone:
 * the error shows and a stand-in is used without saving.
 */
export async function loadGlossary(): Promise<void> {
  if (!hasBridge()) {
    state.glossary = legacyGlossary() ?? defaultGlossary();
    renderGlossary();
    return;
  }
  let text: string;
  try {
    const answer = await call<unknown>("LoadUserGlossary");
    text = typeof answer === "string" ? answer : "";
  } catch (err) {
    protect(`${t("status_glossary_unreadable")} ${errorMessage(err, "LoadUserGlossary")}`);
    return;
  }
  if (text.trim() !== "") {
    const parsed = parseGlossaryCSV(text);
    if (parsed.langs.length > 0 && parsed.rows.length > 0) {
      state.glossary = parsed;
      renderGlossary();
      return;
    }
    protect(t("status_glossary_unreadable"));
    return;
  }
  const legacy = legacyGlossary();
  state.glossary = legacy ?? defaultGlossary();
  save();
  if (legacy) removeKey(STORAGE_KEYS.oldGlossary);
  renderGlossary();
}

function protect(message: string): void {
  fileProtected = true;
  state.glossary = legacyGlossary() ?? defaultGlossary();
  renderGlossary();
  showFileWarning(message);
  setStatus(message, "err");
}

/** Whether the file is shielded from saves (tests). */
export function glossaryFileProtected(): boolean {
  return fileProtected;
}

function searchText(): string {
  return (byId<HTMLInputElement>("glossary-search")?.value ?? "").trim().toLowerCase();
}

function matches(row: GlossaryRow, q: string): boolean {
  if (row.term.toLowerCase().includes(q)) return true;
  return Object.values(row.translations).some((v) => v.toLowerCase().includes(q));
}

function glossaryRemoveButton(title: string, onClick: () => void): HTMLButtonElement {
  const b = removeButton("btn-icon glossary-remove", title, onClick);
  b.setAttribute("aria-label", title);
  return b;
}

function renderHeader(g: Glossary): void {
  const head = byId("glossary-thead");
  if (!head) return;
  const tr = document.createElement("tr");
  const term = document.createElement("th");
  term.textContent = t("glossary_col_term");
  tr.append(term);
  for (const code of g.langs) {
    const th = document.createElement("th");
    const name = document.createElement("span");
    name.textContent = code;
    th.append(name, glossaryRemoveButton(tf("glossary_remove_lang", { lang: code }), () => removeLanguage(code)));
    tr.append(th);
  }
  const narrow = document.createElement("th");
  narrow.className = "narrow";
  tr.append(narrow);
  head.replaceChildren(tr);
}

function field(value: string, placeholder: string, onChange: (v: string) => void): HTMLInputElement {
  const input = document.createElement("input");
  input.type = "text";
  input.className = "glossary-input";
  input.value = value;
  input.placeholder = placeholder;
  input.addEventListener("change", () => onChange(input.value.trim()));
  return input;
}

function renderRow(g: Glossary, row: GlossaryRow): HTMLTableRowElement {
  const tr = document.createElement("tr");
  const termCell = document.createElement("td");
  termCell.append(
    field(row.term, t("glossary_term_placeholder"), (v) => {
      row.term = v;
      changed();
    }),
  );
  tr.append(termCell);
  for (const code of g.langs) {
    const td = document.createElement("td");
    td.append(
      field(row.translations[code] ?? "", `${code}…`, (v) => {
        if (v === "") delete row.translations[code];
        else row.translations[code] = v;
        changed();
      }),
    );
    tr.append(td);
  }
  const last = document.createElement("td");
  last.append(
    glossaryRemoveButton(t("glossary_remove_term"), () => {
      const i = g.rows.indexOf(row);
      if (i >= 0) g.rows.splice(i, 1);
      changed();
      const search = byId<HTMLInputElement>("glossary-search");
      if (search) search.value = "";
      renderGlossary();
    }),
  );
  tr.append(last);
  return tr;
}

/** Draws the table, filtered by the search field. */
export function renderGlossary(): void {
  const g = state.glossary;
  const body = byId("glossary-tbody");
  if (!body) return;
  renderHeader(g);
  const q = searchText();
  const shown = q === "" ? g.rows : g.rows.filter((r) => matches(r, q));
  if (shown.length === 0) {
    const tr = document.createElement("tr");
    const td = document.createElement("td");
    td.colSpan = g.langs.length + 2;
    td.className = "empty-row";
    td.textContent = t(q === "" ? "glossary_no_terms" : "glossary_no_matches");
    tr.append(td);
    body.replaceChildren(tr);
    return;
  }
  body.replaceChildren(...shown.map((row) => renderRow(g, row)));
}

function addRow(): void {
  state.glossary.rows.push({ term: "", translations: {} });
  changed();
  renderGlossary();
  const inputs = byId("glossary-tbody")?.querySelectorAll<HTMLInputElement>("tr:last-child td:first-child input");
  inputs?.[0]?.focus();
}

function addLanguage(): void {
  const input = byId<HTMLInputElement>("glossary-lang-input");
  const typed = (input?.value ?? "").trim();
  if (typed === "") {
    setStatus(t("status_glossary_lang_first"), "err");
    return;
  }
  const code = typed.toUpperCase();
  if (state.glossary.langs.includes(code)) {
    setStatus(tf("status_glossary_lang_exists", { code }), "err");
    return;
  }
  state.glossary.langs.push(code);
  changed();
  renderGlossary();
  if (input) input.value = "";
  setStatus(tf("status_glossary_lang_added", { code }), "ok");
}

function removeLanguage(code: string): void {
  const g = state.glossary;
  g.langs = g.langs.filter((c) => c !== code);
  for (const row of g.rows) delete row.translations[code];
  changed();
  renderGlossary();
}

/** Offers a text as a file download (the shell asks where to save it). */
function download(name: string, type: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

function exportGlossary(): void {
  if (state.glossary.rows.length === 0) {
    setStatus(t("status_glossary_empty"), "err");
    return;
  }
  download("glossary.csv", "text/csv", exportGlossaryCSV(state.glossary));
  setStatus(t("status_glossary_exported"), "ok");
}

/** Merges an imported CSV text into the record. */
export function importGlossaryText(text: string): void {
  const result = importGlossaryCSV(state.glossary, text);
  if (!result) {
    setStatus(t("status_glossary_csv_empty"), "err");
    return;
  }
  changed();
  renderGlossary();
  setStatus(tf("status_glossary_imported", { added: result.added, rows: result.rows }), "ok");
}

function chooseImport(): void {
  const picker = document.createElement("input");
  picker.type = "file";
  picker.accept = ".csv";
  picker.addEventListener("change", () => {
    const file = picker.files?.[0];
    if (!file) return;
    file.text().then(importGlossaryText, () => setStatus(t("status_glossary_csv_empty"), "err"));
  });
  picker.click();
}

/** Replaces the record by the built-in default (the settings view's reset, after its question). */
function resetGlossary(): void {
  state.glossary = defaultGlossary();
  changed();
  renderGlossary();
}

/** Shows the glossary view with its table in sight (the round trip's button). */
export function scrollGlossaryIntoView(): void {
  byId("glossary-table")?.scrollIntoView({ block: "start" });
}

export const glossaryView: ViewModule = {
  ids: ["glossary"],
  wire() {
    byId("glossary-add-row")?.addEventListener("click", addRow);
    byId("glossary-add-lang")?.addEventListener("click", addLanguage);
    byId("glossary-export")?.addEventListener("click", exportGlossary);
    byId("glossary-import")?.addEventListener("click", chooseImport);
    byId("glossary-search")?.addEventListener("input", renderGlossary);
    setGlossaryHooks({ resetToDefault: resetGlossary });
    onApplyTranslations(renderGlossary);
  },
};
