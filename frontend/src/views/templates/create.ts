// "create-template": a document is detected, its findings are gathered into
// named fields, and the result is saved as a template.
import { call, hasBridge } from "../../bridge";
import type { Entity, PseudoRow } from "../../state";
import { setStatus } from "../../frame/status";
import { setView } from "../../frame/views";
import { raiseDetectionRequest } from "../../services/detect_requests";
import { failureText } from "../../services/errors";
import { t, tc, tf } from "../../services/i18n";
import { stringPosition } from "../../services/offsets";
import { blankEntities, enabledEntities, ReviewEditor } from "../../review";
import { baseName, detectWithProgress, documentExt, pickDocumentText, progressOf } from "../detect_run";
import type { FileText, ViewModule } from "../view";
import {
  definitionsToSave,
  fieldsOf,
  fieldToken,
  mergeInto,
  previewMarks,
  takeOut,
  type Field,
  type FieldRecord,
  type Keyword,
  type MarkerDef,
} from "./fields";
import { confirmFormatted, listTemplates } from "./store";
import { removeButton } from "../../frame/remove_button";

interface CreationRecord extends FieldRecord {
  path: string;
  name: string;
  ext: string;
  text: string;
  pseudoOverrides: Record<string, string>;
  pseudoRows: PseudoRow[];
}

function emptyRecord(): CreationRecord {
  return { path: "", name: "", ext: "", text: "", entities: [], enabled: new Set(), markerDefs: {}, groups: {}, pseudoOverrides: {}, pseudoRows: [] };
}

let ct = emptyRecord();

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;

function def(root: string): MarkerDef {
  return (ct.markerDefs[root] ??= { custom_name: "", description: "" });
}

function setAll(members: readonly number[], on: boolean): void {
  for (const i of members) {
    if (on) ct.enabled.add(i);
    else ct.enabled.delete(i);
  }
}

function removeEntities(members: readonly number[]): void {
  const gone = new Set(members);
  const entities: Entity[] = [];
  const enabled = new Set<number>();
  ct.entities.forEach((e, i) => {
    if (gone.has(i)) return;
    if (ct.enabled.has(i)) enabled.add(entities.length);
    entities.push(e);
  });
  ct.entities = entities;
  ct.enabled = enabled;
}

function redraw(): void {
  renderFields();
  renderPreview();
}

function keywordTag(field: Field, k: Keyword): HTMLElement {
  const on = k.members.some((i) => ct.enabled.has(i));
  const tag = document.createElement("span");
  tag.className = `ct-tag${on ? "" : " disabled"}`;
  const text = document.createElement("span");
  text.className = "ct-tag-text";
  text.textContent = k.text.trim();
  text.title = t(on ? "ct_keyword_click_disable" : "ct_keyword_click_enable");
  text.addEventListener("click", () => {
    setAll(k.members, !on);
    redraw();
  });
  tag.append(text);
  if (k.members.length > 1) {
    const count = document.createElement("span");
    count.className = "entity-times";
    count.textContent = `×${k.members.length}`;
    tag.append(count);
  }
  const remove = removeButton("btn-icon", t("ct_keyword_remove"), () => {
    if (field.keywords.length > 1) takeOut(ct, k.key);
    else removeEntities(k.members);
    redraw();
  });
  tag.append(remove);
  return tag;
}

function mergeList(field: Field, all: readonly Field[]): HTMLSelectElement {
  const select = document.createElement("select");
  select.className = "ct-merge";
  const head = document.createElement("option");
  head.disabled = true;
  head.selected = true;
  head.value = "";
  head.textContent = t("ct_add_keyword");
  select.append(head);
  for (const other of all) {
    if (other.root === field.root) continue;
    for (const k of other.keywords) {
      const option = document.createElement("option");
      option.value = k.key;
      option.textContent = k.text.trim();
      select.append(option);
    }
  }
  select.addEventListener("change", () => {
    const key = select.value;
    if (key === "") return;
    mergeInto(ct, key, field.root);
    redraw();
    setStatus(tf("status_ct_added_to_field", { term: key }), "ok");
  });
  return select;
}

function fieldCard(field: Field, all: readonly Field[]): HTMLElement {
  const card = document.createElement("div");
  const on = field.keywords.some((k) => k.members.some((i) => ct.enabled.has(i)));
  card.className = `ct-field-card${on ? " checked" : ""}`;
  card.dataset.root = field.root;

  const name = document.createElement("input");
  name.type = "text";
  name.className = "input ct-field-name";
  name.value = field.name;
  name.placeholder = field.autoName || t("ct_field_name_placeholder");
  const token = document.createElement("div");
  token.className = "ct-token";
  token.textContent = fieldToken(field);
  name.addEventListener("input", () => {
    def(field.root).custom_name = name.value.trim();
    token.textContent = fieldToken({ ...field, name: name.value.trim() });
    renderPreview();
  });

  const tags = document.createElement("div");
  tags.className = "ct-tags";
  tags.append(...field.keywords.map((k) => keywordTag(field, k)));

  const description = document.createElement("input");
  description.type = "text";
  description.className = "input ct-field-description";
  description.value = field.description;
  description.placeholder = t("description_placeholder");
  description.addEventListener("input", () => {
    def(field.root).description = description.value.trim();
  });

  card.append(name, token, tags, mergeList(field, all), description);
  return card;
}

function renderFields(): void {
  const list = byId("ct-entity-list");
  if (!list) return;
  const fields = fieldsOf(ct);
  const count = byId("ct-entity-count");
  if (count) count.textContent = `${fields.length} fields`;
  list.replaceChildren(...fields.map((f) => fieldCard(f, fields)));
}

function renderPreview(): void {
  const pane = byId("ct-preview");
  if (!pane) return;
  const pre = document.createElement("pre");
  pre.className = "pii-preview";
  if (ct.enabled.size === 0) {
    pre.textContent = ct.text;
    pane.replaceChildren(pre);
    return;
  }
  let at = 0;
  for (const { entity, token } of previewMarks(ct)) {
    const from = stringPosition(ct.text, entity.start);
    const to = stringPosition(ct.text, entity.end);
    if (from < at) continue;
    pre.append(ct.text.slice(at, from));
    const mark = document.createElement("mark");
    mark.className = "pii pii-user";
    mark.dataset.start = String(entity.start);
    mark.dataset.end = String(entity.end);
    mark.dataset.label = entity.label;
    mark.dataset.token = token;
    mark.dataset.tooltip = `→ ${token}`;
    mark.title = entity.text;
    mark.textContent = token;
    pre.append(mark);
    at = to;
  }
  pre.append(ct.text.slice(at));
  pane.replaceChildren(pre);
}

function showPlaceholder(): void {
  const pane = byId("ct-preview");
  if (!pane) return;
  const p = document.createElement("p");
  p.className = "placeholder";
  p.textContent = t("pseudo_preview_placeholder");
  pane.replaceChildren(p);
}

function setCompact(on: boolean): void {
  byId("ct-picker-card")?.classList.toggle("compact", on);
}

/** Opens a document's plain text for template creation and detects in it. */
async function loadRecord(file: FileText): Promise<void> {
  ct = emptyRecord();
  ct.path = file.path;
  ct.name = file.filename || baseName(file.path);
  ct.ext = documentExt(ct.name);
  ct.text = file.text;
  const fileName = byId("ct-file-name");
  if (fileName) fileName.textContent = ct.name;
  byId("ct-reset")!.hidden = false;
  byId("ct-workspace")!.hidden = false;
  setCompact(true);
  const name = byId<HTMLInputElement>("ct-template-name");
  if (name) name.value = ct.name.replace(/\.(pdf|docx|doc)$/i, "");
  const save = byId<HTMLButtonElement>("ct-save-template");
  if (save) save.disabled = true;
  redraw();
  const record = ct;
  try {
    const found = await detectWithProgress(record.text, progressOf("ct"), (partial) => {
      if (ct !== record) return;
      ct.entities = partial;
      ct.enabled = new Set(partial.map((_, i) => i));
      renderFields();
    });
    if (found === null || ct !== record) return;
    ct.entities = found;
    ct.enabled = new Set(found.map((_, i) => i));
    setStatus(tc("status_found_entities", found.length, { count: found.length }), "ok");
  } catch (err) {
    if (ct === record) setStatus(failureText("status_detect_failed", err), "err");
  }
  if (ct !== record) return;
  redraw();
  if (save) save.disabled = false;
}

async function saveTemplate(): Promise<void> {
  if (!hasBridge()) return;
  const name = (byId<HTMLInputElement>("ct-template-name")?.value ?? "").trim();
  if (name === "") {
    setStatus(t("status_ct_enter_name"), "err");
    return;
  }
  try {
    const existing = await listTemplates();
    if (existing.some((tpl) => tpl.name.toLowerCase() === name.toLowerCase())) {
      if ((await confirmFormatted("ct_overwrite_title", "ct_overwrite_body", { name })) !== true) return;
    }
  } catch {
    // a list that cannot be read asks nothing
  }
  try {
    const defs = definitionsToSave(ct);
    const written = await call<string>("SaveTemplate", ct.path, enabledEntities(ct), JSON.stringify(defs), name);
    setStatus(tf("status_template_saved", { name: baseName(written || name) }), "ok");
    setView("populate-template");
  } catch (err) {
    setStatus(failureText("status_save_failed", err), "err");
  }
}

function reset(): void {
  raiseDetectionRequest();
  blankEntities(ct.entities);
  ct = emptyRecord();
  byId("ct-workspace")!.hidden = true;
  setCompact(false);
  showPlaceholder();
  const save = byId<HTMLButtonElement>("ct-save-template");
  if (save) save.disabled = true;
  const name = byId<HTMLInputElement>("ct-template-name");
  if (name) name.value = "";
  const fileName = byId("ct-file-name");
  if (fileName) fileName.textContent = "";
  byId("ct-reset")!.hidden = true;
  if (hasBridge()) void call("WipeSession").catch(() => {});
  setStatus(t("status_reset"), "ok");
}

export const createTemplateView: ViewModule = {
  ids: ["create-template"],
  wire() {
    // the editor adds, flags and unflags terms; the field cards are drawn here
    new ReviewEditor({
      state: () => ct,
      text: () => ct.text,
      list: document.createElement("div"),
      boundaries: "unicode",
      noOccurrencesKey: "status_no_occurrences",
      addRow: {
        input: byId<HTMLInputElement>("ct-custom-add-text")!,
        label: byId<HTMLSelectElement>("ct-custom-add-label"),
        button: byId("ct-custom-add-btn"),
      },
      panes: { "ct-preview": "offsets-any-label" },
      onChange: redraw,
    });
    byId("ct-pick-file")?.addEventListener("click", () => void pickDocumentText(loadRecord));
    byId("ct-dropzone")?.addEventListener("click", () => void pickDocumentText(loadRecord));
    byId("ct-save-template")?.addEventListener("click", () => void saveTemplate());
    byId("ct-reset")?.addEventListener("click", reset);
    byId("ct-back")?.addEventListener("click", () => setView("populate-template"));
    showPlaceholder();
  },
  onFileDropped: (file) => loadRecord(file),
};
