// One detection of a view's own text (the round trip, template creation):
// the request counter, the progress bar, partial results while it runs.
//
//   const found = await detectWithProgress(text, progressOf("rt"), (partial) => show(partial));
//   if (found === null) return;   // a newer request or a reset took over
import { call, hasBridge, on } from "../bridge";
import { state, type Entity } from "../state";
import type { FileText } from "./view";
import { setStatus } from "../frame/status";
import { failureText } from "../services/errors";
import { isCurrentDetectionRequest, raiseDetectionRequest } from "../services/detect_requests";
import { isCurrentGeneration } from "../services/generation";
import { t, tc, tf } from "../services/i18n";

export interface ProgressElements {
  box: HTMLElement | null;
  bar: HTMLElement | null;
  label: HTMLElement | null;
}

/** The progress elements of a view by its prefix: prefix-progress, -progress-bar, -progress-label. */
export function progressOf(prefix: string): ProgressElements {
  return {
    box: document.getElementById(`${prefix}-progress`),
    bar: document.getElementById(`${prefix}-progress-bar`),
    label: document.getElementById(`${prefix}-progress-label`),
  };
}

const HIDE_AFTER_MS = 300;

function showProgress(p: ProgressElements, percent: number, label: string): void {
  if (p.box) p.box.hidden = false;
  if (p.bar) p.bar.style.width = `${percent}%`;
  if (p.label) p.label.textContent = label;
}

const isObject = (x: unknown): x is Record<string, unknown> => typeof x === "object" && x !== null && !Array.isArray(x);

export function isEntity(x: unknown): x is Entity {
  return isObject(x) && typeof x.start === "number" && typeof x.end === "number" && typeof x.label === "string" && typeof x.text === "string";
}

/** The percentage of done over total, rounded, at most 100 (0 for no total). */
export function percentOf(done: number, total: number): number {
  return total > 0 ? Math.min(100, Math.round((done / total) * 100)) : 0;
}

/**
 * Detects in a text with progress. Resolves with the entities, or null when
 * a newer request (or a reset) took over; rejects with the service's error.
 */
export async function detectWithProgress(
  text: string,
  progress: ProgressElements,
  onPartial: (entities: Entity[]) => void,
): Promise<Entity[] | null> {
  setStatus(t("status_detecting_pii"), "busy");
  showProgress(progress, 0, t("detecting_pii"));
  const request = raiseDetectionRequest();
  const current = () => isCurrentDetectionRequest(request);
  const offs = [
    on("detect-progress", (p) => {
      if (!current() || !isObject(p) || typeof p.total !== "number" || !isCurrentGeneration(p.gen)) return;
      const done = typeof p.done === "number" ? p.done : 0;
      showProgress(progress, percentOf(done, p.total), tf("detecting_pii_chunk", { done, total: p.total }));
    }),
    on("detect-entities-partial", (p) => {
      if (!current()) return;
      const list = Array.isArray(p) ? p : isObject(p) ? p.entities : undefined;
      if (!Array.isArray(list) || !isCurrentGeneration(isObject(p) ? p.gen : undefined)) return;
      const entities = list.filter(isEntity);
      onPartial(entities);
      setStatus(tc("status_detecting_so_far", entities.length, { count: entities.length }), "busy");
    }),
  ];
  try {
    const found = await call<unknown>("DetectInTextWithProgress", text);
    if (!current()) return null;
    return Array.isArray(found) ? found.filter(isEntity) : [];
  } finally {
    for (const off of offs) off();
    if (progress.bar) progress.bar.style.width = "100%";
    setTimeout(() => {
      if (progress.box) progress.box.hidden = true;
    }, HIDE_AFTER_MS);
  }
}

/** "pdf", "docx" or "doc" as the name ends (case kept), else "txt". */
export function documentExt(name: string): string {
  const m = /\.(pdf|docx|doc)$/i.exec(name);
  return m ? m[1]! : "txt";
}

/** The last path component. */
export function baseName(path: string): string {
  return path.split(/[/\\]/).pop() || path;
}

/** Picks a document, takes its plain text and hands it to load (a model must be set up). */
export async function pickDocumentText(load: (file: FileText) => Promise<void>): Promise<void> {
  if (!hasBridge()) return;
  if (!state.modelLoaded) {
    setStatus(t("status_load_model_first"), "err");
    return;
  }
  try {
    const path = await call<string>("PickFile");
    if (!path) return;
    setStatus(t("status_loading_file"), "busy");
    await load(await call<FileText>("ExtractFileText", path));
  } catch (err) {
    setStatus(failureText("status_load_failed", err), "err");
  }
}
