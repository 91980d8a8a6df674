// The stored templates as the service lists and loads them, and the
// question the hub and template creation ask before replacing or deleting.
import { call } from "../../bridge";
import { t, tf } from "../../services/i18n";

/** One entry of the template list. */
export interface TemplateInfo {
  name: string;
  path: string;
  created: string;
  source: string;
}

export interface TemplateMarker {
  custom_name: string;
  label?: string;
  description?: string;
}

/** A loaded template file. */
export interface Template {
  version: number;
  created: string;
  source_ext: string;
  source_name: string;
  pseudonymized_text: string;
  markers: Record<string, TemplateMarker> | null;
  pseudo_docx_base64?: string;
}

const str = (x: unknown) => (typeof x === "string" ? x : "");

/** The stored templates (the service never fails this list). */
export async function listTemplates(): Promise<TemplateInfo[]> {
  const list = await call<unknown>("ListTemplates");
  if (!Array.isArray(list)) return [];
  return list
    .filter((x): x is Record<string, unknown> => typeof x === "object" && x !== null)
    .map((x) => ({ name: str(x.name), path: str(x.path), created: str(x.created), source: str(x.source) }));
}

/** The templates whose name or source contains the search text (trimmed, lower-cased). */
export function filterTemplates(list: readonly TemplateInfo[], search: string): TemplateInfo[] {
  const q = search.trim().toLowerCase();
  if (q === "") return [...list];
  return list.filter((tpl) => tpl.name.toLowerCase().includes(q) || tpl.source.toLowerCase().includes(q));
}

export async function loadTemplate(path: string): Promise<Template> {
  const tpl = await call<Template>("LoadTemplate", path);
  if (!tpl || typeof tpl !== "object") throw "template decode: empty answer";
  return tpl;
}

/** The template's markers sorted by token. */
export function sortedMarkers(tpl: Template): Array<[string, TemplateMarker]> {
  return Object.entries(tpl.markers ?? {}).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}

/** A yes/no question with a formatted body; null when the dialog fails. */
export async function confirmFormatted(titleKey: string, bodyKey: string, values: Record<string, string>): Promise<boolean | null> {
  try {
    return (await call<unknown>("ConfirmDialog", t(titleKey), tf(bodyKey, values))) === true;
  } catch {
    return null;
  }
}

/** "—" for an empty text. */
export const orDash = (s: string | undefined) => (s && s !== "" ? s : "—");

/** A table cell holding text. */
export function cell(text: string): HTMLTableCellElement {
  const td = document.createElement("td");
  td.textContent = text;
  return td;
}

/** A row of one message across the table's columns. */
export function messageRow(key: string, columns: number): HTMLTableRowElement {
  const tr = document.createElement("tr");
  const td = cell(t(key));
  td.colSpan = columns;
  td.className = "empty-row";
  tr.append(td);
  return tr;
}
