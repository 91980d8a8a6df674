// "edit-template": the markers of a stored template get new names,
// descriptions or labels, or are removed.
import { call, hasBridge } from "../../bridge";
import { setStatus } from "../../frame/status";
import { setView } from "../../frame/views";
import { failureText } from "../../services/errors";
import { t, tf } from "../../services/i18n";
import { baseName } from "../detect_run";
import type { ViewModule } from "../view";
import { cell, filterTemplates, listTemplates, loadTemplate, messageRow, orDash, type Template, type TemplateMarker } from "./store";

interface EditRecord {
  path: string;
  template: Template | null;
  markers: Record<string, TemplateMarker>;
}

let edit: EditRecord = { path: "", template: null, markers: {} };
let listRequest = 0;

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;

async function renderEditList(): Promise<void> {
  const body = byId("et-template-list-body");
  if (!body || !hasBridge()) return;
  const request = ++listRequest;
  let list;
  try {
    list = filterTemplates(await listTemplates(), byId<HTMLInputElement>("et-search")?.value ?? "");
  } catch (err) {
    if (request === listRequest) setStatus(failureText("status_templates_list_failed", err), "err");
    return;
  }
  if (request !== listRequest) return;
  if (list.length === 0) {
    body.replaceChildren(messageRow("pt_no_templates_found", 4));
    return;
  }
  body.replaceChildren(
    ...list.map((tpl) => {
      const tr = document.createElement("tr");
      const actions = document.createElement("td");
      const button = document.createElement("button");
      button.type = "button";
      button.className = "btn btn-ghost";
      button.textContent = t("edit");
      button.addEventListener("click", () => void openForEditing(tpl.path));
      actions.append(button);
      tr.append(cell(tpl.name), cell(orDash(tpl.source)), cell(orDash(tpl.created)), actions);
      return tr;
    }),
  );
}

function markerInput(value: string, placeholderKey: string, write: (v: string) => void): HTMLTableCellElement {
  const td = document.createElement("td");
  const input = document.createElement("input");
  input.type = "text";
  input.className = "input";
  input.value = value;
  input.placeholder = t(placeholderKey);
  input.addEventListener("input", () => write(input.value));
  td.append(input);
  return td;
}

function renderMarkerTable(): void {
  const body = byId("et-marker-table-body");
  if (!body) return;
  const tokens = Object.keys(edit.markers).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  if (tokens.length === 0) {
    body.replaceChildren(messageRow("et_no_markers", 5));
    return;
  }
  body.replaceChildren(
    ...tokens.map((token) => {
      const m = edit.markers[token]!;
      const tr = document.createElement("tr");
      const code = cell(token);
      code.className = "mono";
      const remove = document.createElement("td");
      const button = document.createElement("button");
      button.type = "button";
      button.className = "btn btn-ghost";
      button.textContent = t("remove");
      button.addEventListener("click", () => {
        delete edit.markers[token];
        renderMarkerTable();
      });
      remove.append(button);
      tr.append(
        code,
        markerInput(m.custom_name ?? "", "et_custom_name_placeholder", (v) => (m.custom_name = v)),
        markerInput(m.description ?? "", "description_placeholder", (v) => (m.description = v)),
        markerInput(m.label ?? "", "et_label_placeholder", (v) => (m.label = v)),
        remove,
      );
      return tr;
    }),
  );
}

/** Loads a template into the edit view. */
export async function openForEditing(path: string): Promise<void> {
  let template: Template;
  try {
    template = await loadTemplate(path);
  } catch (err) {
    setStatus(failureText("status_template_load_failed", err), "err");
    return;
  }
  const markers: Record<string, TemplateMarker> = {};
  for (const [token, m] of Object.entries(template.markers ?? {})) markers[token] = { ...m };
  edit = { path, template, markers };
  byId("et-workspace")!.hidden = false;
  const title = byId("et-template-name");
  if (title) title.textContent = tf("et_markers_for", { name: template.source_name || baseName(path) });
  const save = byId<HTMLButtonElement>("et-save");
  if (save) save.disabled = false;
  renderMarkerTable();
  setStatus(t("status_et_loaded"), "ok");
}

async function browse(): Promise<void> {
  if (!hasBridge()) return;
  let path: string;
  try {
    path = await call<string>("PickTemplateFile");
  } catch (err) {
    setStatus(failureText("status_template_open_failed", err), "err");
    return;
  }
  if (path) await openForEditing(path);
}

async function save(): Promise<void> {
  if (!edit.template) return;
  try {
    await call("UpdateTemplate", edit.path, JSON.stringify(edit.markers));
    setStatus(t("status_et_saved"), "ok");
  } catch (err) {
    setStatus(failureText("status_template_save_failed", err), "err");
  }
}

function reset(): void {
  edit = { path: "", template: null, markers: {} };
  byId("et-workspace")!.hidden = true;
  const saveButton = byId<HTMLButtonElement>("et-save");
  if (saveButton) saveButton.disabled = true;
  byId("et-marker-table-body")?.replaceChildren();
  setStatus(t("status_et_reset"), "ok");
}

export const editTemplateView: ViewModule = {
  ids: ["edit-template"],
  wire() {
    byId("et-search")?.addEventListener("input", () => void renderEditList());
    byId("et-browse-file")?.addEventListener("click", () => void browse());
    byId("et-save")?.addEventListener("click", () => void save());
    byId("et-reset")?.addEventListener("click", reset);
    byId("et-back")?.addEventListener("click", () => setView("populate-template"));
  },
  onShow: () => void renderEditList(),
};
