// "populate-template", the templates hub: the list of stored templates,
// filling one in with a live preview, and saving the filled-in document.
import { call, hasBridge } from "../../bridge";
import { setStatus } from "../../frame/status";
import { setView } from "../../frame/views";
import { failureText } from "../../services/errors";
import { t, tf } from "../../services/i18n";
import { labelDisplay } from "../../services/labels";
import { decodeTemplateLayout } from "../../services/layout_tokens";
import { TOUR_SAMPLE_PATH } from "../../tours/samples";
import { baseName } from "../detect_run";
import type { ViewModule } from "../view";
import { openForEditing } from "./edit";
import {
  cell,
  confirmFormatted,
  filterTemplates,
  listTemplates,
  loadTemplate,
  messageRow,
  orDash,
  sortedMarkers,
  type Template,
  type TemplateInfo,
  type TemplateMarker,
} from "./store";
import { removeButton } from "../../frame/remove_button";

interface FillRecord {
  path: string;
  template: Template | null;
  /** Marker token to the typed value. */
  replacements: Record<string, string>;
}

let fill: FillRecord = { path: "", template: null, replacements: {} };
let listRequest = 0;
// the tour's sample row, shown while the list holds no real template
let sampleRow: { info: TemplateInfo; template: Template } | null = null;

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;

function teachingRow(): HTMLTableRowElement {
  const tr = document.createElement("tr");
  const td = document.createElement("td");
  td.colSpan = 5;
  const block = document.createElement("div");
  block.className = "teach-block";
  const p = document.createElement("p");
  p.textContent = t("tpl_empty_teach");
  const button = document.createElement("button");
  button.type = "button";
  button.className = "btn btn-primary";
  button.textContent = t("tpl_new_from_doc");
  button.addEventListener("click", () => setView("create-template"));
  block.append(p, button);
  td.append(block);
  tr.append(td);
  return tr;
}

async function deleteTemplate(tpl: TemplateInfo): Promise<void> {
  if ((await confirmFormatted("pt_delete_title", "pt_delete_body", { name: tpl.name })) !== true) return;
  try {
    await call("DeleteTemplate", tpl.path);
  } catch (err) {
    // the list stays as it was
    setStatus(failureText("status_template_delete_failed", err), "err");
    return;
  }
  await renderHubList();
}

function templateRow(tpl: TemplateInfo): HTMLTableRowElement {
  const tr = document.createElement("tr");
  tr.className = "clickable";
  tr.dataset.path = tpl.path;
  const actions = document.createElement("td");
  const edit = document.createElement("button");
  edit.type = "button";
  edit.className = "btn btn-ghost";
  edit.textContent = t("edit");
  edit.addEventListener("click", (e) => {
    e.stopPropagation();
    setView("edit-template");
    void openForEditing(tpl.path);
  });
  const remove = removeButton("btn-icon pt-delete", t("delete"), (e) => {
    e.stopPropagation();
    void deleteTemplate(tpl);
  });
  actions.append(edit, remove);
  tr.append(cell(tpl.name), cell(orDash(tpl.source)), cell(orDash(tpl.created.slice(0, 10))), actions);
  tr.addEventListener("click", () => void openForFilling(tpl.path));
  return tr;
}

function tourSampleRow(info: TemplateInfo, template: Template): HTMLTableRowElement {
  const tr = document.createElement("tr");
  tr.className = "clickable tour-sample-row";
  tr.append(cell(info.name), cell(orDash(info.source)), cell(orDash(info.created.slice(0, 10))), cell(""));
  tr.addEventListener("click", () => void openForFilling(TOUR_SAMPLE_PATH, template, info.name));
  return tr;
}

/** Whether the list shows at least one stored template. */
export function listShowsRealTemplate(): boolean {
  return document.querySelector("#pt-template-list-body tr[data-path]") !== null;
}

/** Shows the tour's sample row while the list holds no real template; null removes it. */
export function setTourSampleRow(sample: { name: string; template: Template } | null): void {
  if (!sample && !sampleRow) return;
  sampleRow = sample
    ? {
        info: { name: sample.name, path: TOUR_SAMPLE_PATH, created: sample.template.created, source: sample.template.source_name },
        template: sample.template,
      }
    : null;
  const body = byId("pt-template-list-body");
  if (!body || listShowsRealTemplate()) return;
  if (sampleRow) body.replaceChildren(tourSampleRow(sampleRow.info, sampleRow.template));
  else void renderHubList();
}

/** The path of the template being filled in ("" for none). */
export function fillingPath(): string {
  return fill.path;
}

/** Draws the hub's list with the search text. */
export async function renderHubList(): Promise<void> {
  const body = byId("pt-template-list-body");
  if (!body || !hasBridge()) return;
  const request = ++listRequest;
  const search = byId<HTMLInputElement>("pt-search")?.value ?? "";
  let list: TemplateInfo[];
  try {
    list = filterTemplates(await listTemplates(), search);
  } catch (err) {
    if (request === listRequest) setStatus(failureText("status_templates_list_failed", err), "err");
    return;
  }
  if (request !== listRequest) return;
  if (list.length === 0) {
    if (sampleRow && search.trim() === "") body.replaceChildren(tourSampleRow(sampleRow.info, sampleRow.template));
    else body.replaceChildren(search.trim() !== "" ? messageRow("pt_no_templates_match", 5) : teachingRow());
    return;
  }
  body.replaceChildren(...list.map(templateRow));
}

function valueField(token: string, marker: TemplateMarker): HTMLTextAreaElement {
  const input = document.createElement("textarea");
  input.rows = 1;
  input.className = "input pt-value";
  input.dataset.token = token;
  input.placeholder = marker.custom_name || t("pt_value_placeholder");
  input.value = fill.replacements[token] ?? "";
  input.addEventListener("input", () => {
    fill.replacements[token] = input.value;
    renderFillPreview();
  });
  input.addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    if (e.shiftKey) {
      // the line break goes in; the field grows to its content
      requestAnimationFrame(() => {
        input.style.height = "auto";
        input.style.height = `${input.scrollHeight}px`;
      });
      return;
    }
    e.preventDefault();
    const fields = Array.from(document.querySelectorAll<HTMLTextAreaElement>("#pt-key-table-body .pt-value"));
    fields[fields.indexOf(input) + 1]?.focus();
  });
  return input;
}

function renderValueTable(): void {
  const body = byId("pt-key-table-body");
  if (!body || !fill.template) return;
  body.replaceChildren(
    ...sortedMarkers(fill.template).map(([token, marker]) => {
      const tr = document.createElement("tr");
      const value = document.createElement("td");
      value.append(valueField(token, marker));
      tr.append(
        cell(marker.custom_name || token),
        cell(marker.label ? labelDisplay(marker.label) : "—"),
        cell(orDash(marker.description)),
        value,
      );
      return tr;
    }),
  );
}

/** A label as a class name part: lower-cased, runs of white space and apostrophes as "-". */
export function labelClass(label: string): string {
  return label.toLowerCase().replace(/[\s']+/g, "-");
}

/** The spans of the tokens in a text: longest tokens first, later matches inside earlier ones skipped. */
export function tokenSpans(text: string, tokens: readonly string[]): Array<{ from: number; to: number; token: string }> {
  const spans: Array<{ from: number; to: number; token: string }> = [];
  for (const token of [...tokens].filter((x) => x !== "").sort((a, b) => b.length - a.length)) {
    for (let at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + token.length)) {
      const to = at + token.length;
      if (spans.some((s) => at < s.to && to > s.from)) continue;
      spans.push({ from: at, to, token });
    }
  }
  return spans.sort((a, b) => a.from - b.from);
}

function focusValue(token: string): void {
  const field = Array.from(document.querySelectorAll<HTMLTextAreaElement>("#pt-key-table-body .pt-value")).find(
    (f) => f.dataset.token === token,
  );
  field?.focus();
  field?.scrollIntoView({ block: "nearest" });
}

function renderFillPreview(): void {
  const pane = byId("pt-preview");
  const tpl = fill.template;
  if (!pane || !tpl) return;
  const text = decodeTemplateLayout(tpl.pseudonymized_text ?? "");
  const markers = tpl.markers ?? {};
  const pre = document.createElement("pre");
  pre.className = "pii-preview";
  let at = 0;
  for (const span of tokenSpans(text, Object.keys(markers))) {
    pre.append(text.slice(at, span.from));
    const value = fill.replacements[span.token] ?? "";
    const mark = document.createElement("mark");
    const label = markers[span.token]?.label ?? "";
    mark.dataset.token = span.token;
    if (value !== "") {
      mark.className = `pii ${label ? `pii-${labelClass(label)}` : "pii-user"}`;
      mark.textContent = value;
    } else {
      mark.className = "pii pii-empty";
      mark.textContent = span.token;
    }
    mark.addEventListener("click", () => focusValue(span.token));
    pre.append(mark);
    at = span.to;
  }
  pre.append(text.slice(at));
  pane.replaceChildren(pre);
}

function placeholder(): void {
  const pane = byId("pt-preview");
  if (!pane) return;
  const p = document.createElement("p");
  p.className = "placeholder";
  p.textContent = t("populated_preview_placeholder");
  pane.replaceChildren(p);
}

/** Loads a template for filling in (also the tour's sample, given as a template with its shown name). */
export async function openForFilling(path: string, given?: Template, shownName?: string): Promise<void> {
  try {
    const template = given ?? (await loadTemplate(path));
    fill = { path, template, replacements: {} };
  } catch (err) {
    setStatus(failureText("status_load_failed", err), "err");
    return;
  }
  byId("pt-workspace")!.hidden = false;
  byId("pt-picker-card")?.classList.add("compact");
  renderValueTable();
  renderFillPreview();
  const save = byId<HTMLButtonElement>("pt-save");
  if (save) save.disabled = false;
  setStatus(tf("status_pt_loaded", { name: shownName ?? baseName(path) }), "ok");
}

/** The extension a filled-in template is saved with: the source's, "docx" for a PDF, "txt" for none. */
export function populatedExtension(sourceExt: string): string {
  if (sourceExt === "") return "txt";
  return sourceExt.toLowerCase() === "pdf" ? "docx" : sourceExt;
}

/** The default name: the source name without its last extension (or "populated"), "_populated." and the extension. */
export function populatedName(sourceName: string, ext: string): string {
  const stem = sourceName.includes(".") ? sourceName.slice(0, sourceName.lastIndexOf(".")) : sourceName;
  return `${stem || "populated"}_populated.${ext}`;
}

async function savePopulated(): Promise<void> {
  const tpl = fill.template;
  if (fill.path === TOUR_SAMPLE_PATH) {
    // the tour's sample template has no file behind it to fill in
    setStatus(t("status_tour_sample_not_saved"), "");
    return;
  }
  if (!tpl || !hasBridge()) return;
  const ext = populatedExtension(tpl.source_ext ?? "");
  try {
    const out = await call<string>("PickSavePathForPopulated", populatedName(tpl.source_name ?? "", ext), ext);
    if (!out) return;
    await call("PopulateTemplate", fill.path, fill.replacements, out);
    setStatus(tf("status_saved_name", { name: baseName(out) }), "ok");
  } catch (err) {
    setStatus(failureText("status_save_failed", err), "err");
  }
}

function reset(): void {
  fill = { path: "", template: null, replacements: {} };
  byId("pt-workspace")!.hidden = true;
  byId("pt-picker-card")?.classList.remove("compact");
  const save = byId<HTMLButtonElement>("pt-save");
  if (save) save.disabled = true;
  placeholder();
  byId("pt-key-table-body")?.replaceChildren();
  if (hasBridge()) void call("WipeSession").catch(() => {});
  setStatus(t("status_pt_reset"), "ok");
}

export const templatesHubView: ViewModule = {
  ids: ["populate-template"],
  wire() {
    byId("pt-search")?.addEventListener("input", () => void renderHubList());
    byId("pt-new-template")?.addEventListener("click", () => setView("create-template"));
    byId("pt-save")?.addEventListener("click", () => void savePopulated());
    byId("pt-reset")?.addEventListener("click", reset);
    placeholder();
  },
  onShow: () => void renderHubList(),
};
