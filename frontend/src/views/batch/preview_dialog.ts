// The batch preview dialog: one file's source, output and mapping after a
// run, side by side, in tabs.
import { call } from "../../bridge";
import type { Entity } from "../../state";
import { setStatus } from "../../frame/status";
import { errorMessage, failureText } from "../../services/errors";
import { t } from "../../services/i18n";
import { labelDisplay } from "../../services/labels";
import { markerChip, markerDisplay } from "../../services/markers";
import { stringPosition } from "../../services/offsets";
import { copyToClipboard } from "../../services/shell_services";
import { textKey } from "../../review";
import { labelClass } from "../templates/hub";
import { isEntity } from "../detect_run";
import type { BatchFile } from "./files";

export type PreviewMode = "anonymize" | "pseudonymize" | "depseudonymize";

interface Details {
  src_text?: string;
  dst_text?: string;
  entities?: Entity[];
  original_to_pseudo?: Record<string, string>;
  pseudo_to_original?: Record<string, string>;
}

let held: { details: Details; mode: PreviewMode } | null = null;
let openRequest = 0;

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;
const TABS = ["compare", "source", "output", "map"] as const;
const TEXT_PANES = ["bulk-modal-compare-src", "bulk-modal-compare-dst", "bulk-modal-pane-source", "bulk-modal-pane-output"];
const RESIDUAL = /\[\[PII_[A-Z0-9_]+\]\]/g;

function navKey(mode: PreviewMode): string {
  return mode === "pseudonymize" ? "nav_bulk_pseudo" : mode === "depseudonymize" ? "nav_bulk_depseudo" : "nav_bulk";
}

function textPanes(message: string): void {
  for (const id of TEXT_PANES) {
    const p = document.createElement("p");
    p.className = "placeholder";
    p.textContent = message;
    byId(id)?.replaceChildren(p);
  }
}

/** The source text with its entities marked (byte offsets, overlaps dropped). */
function sourceView(text: string, entities: readonly Entity[]): DocumentFragment {
  const out = document.createDocumentFragment();
  const spans = entities
    .filter((e) => Number.isFinite(e.start) && Number.isFinite(e.end) && e.end > e.start)
    .map((e) => ({ e, from: stringPosition(text, e.start), to: stringPosition(text, e.end) }))
    .sort((a, b) => a.from - b.from || b.to - b.from - (a.to - a.from));
  let at = 0;
  for (const s of spans) {
    if (s.from < at) continue;
    out.append(text.slice(at, s.from));
    const mark = document.createElement("mark");
    mark.className = `bulk-mark pii-${labelClass(s.e.label)}`;
    mark.title = labelDisplay(s.e.label);
    mark.textContent = text.slice(s.from, s.to);
    out.append(mark);
    at = s.to;
  }
  out.append(text.slice(at));
  return out;
}

function markerMark(token: string, label: string): HTMLElement {
  const mark = document.createElement("mark");
  mark.className = label ? `bulk-mark pii-${labelClass(label)}` : "bulk-mark bulk-mark-marker";
  const display = markerDisplay(token);
  if (display !== null) {
    mark.append(markerChip(token, display));
    mark.title = label ? `${labelDisplay(label)} · ${token}` : token;
  } else {
    mark.textContent = token;
    mark.title = label ? labelDisplay(label) : "marker";
  }
  return mark;
}

/** The output text with every pseudonym (or, without a map, every marker) marked. */
function outputView(text: string, d: Details): DocumentFragment {
  const out = document.createDocumentFragment();
  const labels = new Map<string, string>();
  for (const [original, pseudo] of Object.entries(d.original_to_pseudo ?? {})) {
    if (pseudo === "") continue;
    const hit = (d.entities ?? []).find((e) => textKey(e.text) === textKey(original));
    labels.set(pseudo, hit?.label ?? "");
  }
  const spans: Array<{ from: number; to: number; token: string }> = [];
  if (labels.size === 0) {
    for (const m of text.matchAll(RESIDUAL)) spans.push({ from: m.index!, to: m.index! + m[0].length, token: m[0] });
  } else {
    for (const token of [...labels.keys()].sort((a, b) => b.length - a.length)) {
      for (let at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + token.length)) {
        const to = at + token.length;
        if (!spans.some((s) => at < s.to && to > s.from)) spans.push({ from: at, to, token });
      }
    }
    spans.sort((a, b) => a.from - b.from);
  }
  let at = 0;
  for (const s of spans) {
    out.append(text.slice(at, s.from));
    out.append(labels.size === 0 ? markerMark(s.token, "") : markerMark(s.token, labels.get(s.token) ?? ""));
    at = s.to;
  }
  out.append(text.slice(at));
  return out;
}

function fill(id: string, content: DocumentFragment | null, emptyKey: string): void {
  const pane = byId(id);
  if (!pane) return;
  if (!content) {
    const p = document.createElement("p");
    p.className = "placeholder";
    p.textContent = t(emptyKey);
    pane.replaceChildren(p);
    return;
  }
  const pre = document.createElement("pre");
  pre.className = "pii-preview";
  pre.append(content);
  pane.replaceChildren(pre);
}

function copyButton(pseudo: string): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.className = "btn-icon";
  b.textContent = "⧉";
  b.title = t("bulk_preview_copy_pseudonym");
  b.addEventListener("click", () => {
    copyToClipboard(pseudo).then(
      () => {
        b.textContent = "✓";
        setTimeout(() => (b.textContent = "⧉"), 900);
      },
      (err) => setStatus(failureText("status_copy_failed", err), "err"),
    );
  });
  return b;
}

function headerRow(keys: readonly string[]): HTMLTableRowElement {
  const tr = document.createElement("tr");
  for (const key of keys) {
    const th = document.createElement("th");
    th.textContent = key === "" ? "" : t(key);
    tr.append(th);
  }
  return tr;
}

function renderMap(): void {
  if (!held) return;
  const { details: d, mode } = held;
  const q = (byId<HTMLInputElement>("bulk-modal-map-search")?.value ?? "").trim().toLowerCase();
  const wrap = byId("bulk-modal-map-table-wrap");
  if (!wrap) return;
  const table = document.createElement("table");
  table.className = "data-table";
  let total = 0;
  let shown = 0;
  let emptyKey = "";
  if (mode === "anonymize") {
    const groups = new Map<string, { label: string; text: string; count: number }>();
    for (const e of d.entities ?? []) {
      const id = `${e.label}\u0000${textKey(e.text)}`;
      const g = groups.get(id) ?? { label: e.label, text: e.text.trim(), count: 0 };
      g.count++;
      groups.set(id, g);
    }
    const rows = [...groups.values()].sort((a, b) => a.label.localeCompare(b.label) || a.text.localeCompare(b.text));
    total = rows.length;
    emptyKey = "bulk_preview_map_empty_anon";
    const kept = rows.filter((r) => q === "" || r.label.toLowerCase().includes(q) || r.text.toLowerCase().includes(q));
    shown = kept.length;
    table.append(headerRow(["bulk_preview_map_label", "bulk_preview_map_text", "bulk_preview_map_count"]));
    for (const r of kept) {
      const tr = document.createElement("tr");
      for (const text of [labelDisplay(r.label), r.text, `× ${r.count}`]) {
        const td = document.createElement("td");
        td.textContent = text;
        tr.append(td);
      }
      table.append(tr);
    }
  } else {
    const rows = Object.entries(d.original_to_pseudo ?? {}).sort(([a], [b]) => a.localeCompare(b));
    total = rows.length;
    emptyKey = "bulk_preview_map_empty_pseudo";
    const kept = rows.filter(([o, p]) => q === "" || o.toLowerCase().includes(q) || p.toLowerCase().includes(q));
    shown = kept.length;
    table.append(headerRow(["bulk_preview_map_original", "bulk_preview_map_pseudonym", ""]));
    for (const [original, pseudo] of kept) {
      const tr = document.createElement("tr");
      const o = document.createElement("td");
      o.textContent = original;
      const p = document.createElement("td");
      if (markerDisplay(pseudo) !== null) p.append(markerChip(pseudo));
      else {
        const code = document.createElement("code");
        code.textContent = pseudo;
        p.append(code);
      }
      const c = document.createElement("td");
      c.append(copyButton(pseudo));
      tr.append(o, p, c);
      table.append(tr);
    }
  }
  if (total === 0) {
    const p = document.createElement("p");
    p.className = "placeholder";
    p.textContent = t(emptyKey);
    wrap.replaceChildren(p);
  } else {
    wrap.replaceChildren(table);
  }
  const count = byId("bulk-modal-map-count");
  if (count) count.textContent = `${shown} / ${total} ${t("bulk_preview_map_total")}`;
}

function renderStats(d: Details): void {
  const stats = byId("bulk-modal-stats");
  if (!stats) return;
  const entities = d.entities ?? [];
  const unique = new Set(entities.map((e) => `${e.label.toLowerCase()}\u0000${textKey(e.text)}`)).size;
  const n = new Intl.NumberFormat();
  const items: Array<[number, string]> = [
    [entities.length, "bulk_preview_stat_detections"],
    [unique, "bulk_preview_stat_unique"],
    [Object.keys(d.original_to_pseudo ?? {}).length, "bulk_preview_stat_pseudonyms"],
    [(d.src_text ?? "").length, "bulk_preview_stat_src_chars"],
    [(d.dst_text ?? "").length, "bulk_preview_stat_dst_chars"],
  ];
  stats.replaceChildren(
    ...items
      .filter(([count]) => count !== 0)
      .map(([count, key]) => {
        const span = document.createElement("span");
        span.className = "badge";
        span.textContent = `${n.format(count)} ${t(key)}`;
        return span;
      }),
  );
}

function selectTab(name: string, focus = false): void {
  document.querySelectorAll<HTMLButtonElement>("#bulk-preview-modal .bulk-modal-tab").forEach((tab) => {
    const on = tab.dataset.tab === name;
    tab.classList.toggle("active", on);
    tab.setAttribute("aria-selected", String(on));
    tab.tabIndex = on ? 0 : -1;
    if (on && focus) tab.focus();
  });
  for (const tab of TABS) {
    const pane = byId(`bulk-modal-pane-${tab}`);
    if (pane) pane.hidden = tab !== name;
  }
}

/** Opens the preview of one batch file. */
export async function openBatchPreview(file: BatchFile, output: string, mode: PreviewMode, keyPath: string): Promise<void> {
  const request = ++openRequest;
  held = null;
  const title = byId("bulk-modal-title");
  if (title) title.textContent = file.name;
  const subtitle = byId("bulk-modal-subtitle");
  if (subtitle) subtitle.textContent = `${t(navKey(mode))} · ${file.path}`;
  byId("bulk-modal-stats")?.replaceChildren();
  byId("bulk-modal-map-table-wrap")?.replaceChildren();
  const search = byId<HTMLInputElement>("bulk-modal-map-search");
  if (search) search.value = "";
  const count = byId("bulk-modal-map-count");
  if (count) count.textContent = "";
  textPanes(t("bulk_preview_loading"));
  selectTab("compare");
  byId("bulk-preview-modal")!.hidden = false;
  let details: Details;
  try {
    details = (await call<Details>("LoadBulkFileDetails", file.path, output || "", keyPath || "", mode)) ?? {};
  } catch (err) {
    if (request === openRequest) textPanes(`${t("bulk_preview_load_failed")}${errorMessage(err, "LoadBulkFileDetails")}`);
    return;
  }
  if (request !== openRequest || byId("bulk-preview-modal")!.hidden) return;
  details.entities = Array.isArray(details.entities) ? details.entities.filter(isEntity) : [];
  held = { details, mode };
  const src = details.src_text ?? "";
  const dst = details.dst_text ?? "";
  for (const id of ["bulk-modal-pane-source", "bulk-modal-compare-src"]) fill(id, src ? sourceView(src, details.entities) : null, "bulk_preview_no_source");
  for (const id of ["bulk-modal-pane-output", "bulk-modal-compare-dst"]) fill(id, dst ? outputView(dst, details) : null, "bulk_preview_no_output");
  renderMap();
  renderStats(details);
}

export function closeBatchPreview(): void {
  held = null;
  openRequest++;
  const modal = byId("bulk-preview-modal");
  if (modal) modal.hidden = true;
  for (const id of [...TEXT_PANES, "bulk-modal-map-table-wrap", "bulk-modal-stats"]) byId(id)?.replaceChildren();
}

async function copyText(): Promise<void> {
  const d = held?.details;
  const text = d?.dst_text || d?.src_text || "";
  if (text === "") return;
  const button = byId("bulk-modal-copy");
  try {
    await copyToClipboard(text);
    if (button) {
      button.textContent = t("bulk_preview_copied");
      setTimeout(() => (button.textContent = t("bulk_preview_copy_output")), 1000);
    }
  } catch (err) {
    setStatus(failureText("status_copy_failed", err), "err");
  }
}

export function wireBatchPreview(): void {
  const modal = byId("bulk-preview-modal");
  modal?.querySelectorAll("[data-close]").forEach((el) => el.addEventListener("click", closeBatchPreview));
  byId("bulk-modal-copy")?.addEventListener("click", () => void copyText());
  byId("bulk-modal-map-search")?.addEventListener("input", renderMap);
  const tabs = Array.from(document.querySelectorAll<HTMLButtonElement>("#bulk-preview-modal .bulk-modal-tab"));
  for (const tab of tabs) tab.addEventListener("click", () => selectTab(tab.dataset.tab ?? "compare"));
  byId("bulk-modal-tabs")?.addEventListener("keydown", (e) => {
    const at = tabs.findIndex((tab) => tab.classList.contains("active"));
    const moves: Record<string, number> = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: tabs.length - 1 };
    if (!(e.key in moves)) return;
    e.preventDefault();
    const to = (moves[e.key]! + tabs.length) % tabs.length;
    selectTab(tabs[to]!.dataset.tab ?? "compare", true);
  });
}
