// The service's events and what the page does with each. Every handler
// ignores a payload that lacks what it needs.
import { call, on } from "../bridge";
import { state, type Entity } from "../state";
import { setStatus } from "../frame/status";
import { isDocumentView, viewModule } from "../frame/views";
import { documentHooks, mergeResults } from "../views/document_hooks";
import { isFileText } from "../views/view";
import { routeDroppedDocument } from "./drop_routing";
import { currentGeneration, isCurrentGeneration, noteGeneration } from "./generation";
import { t, tc } from "./i18n";

const isObject = (x: unknown): x is Record<string, unknown> => typeof x === "object" && x !== null && !Array.isArray(x);

function onStatus(payload: unknown): void {
  if (isObject(payload) && typeof payload.text === "string") {
    const kind = typeof payload.kind === "string" && payload.kind !== "info" ? payload.kind : "";
    setStatus(payload.text, kind);
    return;
  }
  if (payload === undefined || payload === null) return;
  setStatus(typeof payload === "string" ? payload : JSON.stringify(payload), "");
}

/** Whether detection events may touch the document view now. */
function documentDetecting(): boolean {
  return isDocumentView(state.active) && documentHooks.detectionRunning();
}

function onProgress(payload: unknown): void {
  if (!documentDetecting() || !isObject(payload)) return;
  if (typeof payload.total !== "number" || !isCurrentGeneration(payload.gen)) return;
  const done = typeof payload.done === "number" ? payload.done : 0;
  documentHooks.showProgress(done, payload.total);
}

function isEntity(x: unknown): x is Entity {
  return isObject(x) && typeof x.start === "number" && typeof x.end === "number" && typeof x.label === "string";
}

function onPartial(payload: unknown): void {
  if (!documentDetecting() || state.file.text === "") return;
  const list = Array.isArray(payload) ? payload : isObject(payload) ? payload.entities : undefined;
  const gen = isObject(payload) ? payload.gen : undefined;
  if (!Array.isArray(list) || !isCurrentGeneration(gen)) return;
  const merged = mergeResults(state.file.entities, state.file.enabled, list.filter(isEntity));
  state.file.entities = merged.entities;
  state.file.enabled = merged.enabled;
  documentHooks.renderEntities();
  const count = merged.entities.length;
  setStatus(tc("status_detecting_so_far", count, { count }), "busy");
  if (state.file.showRedacted) return;
  const view = state.active;
  const generation = currentGeneration();
  const text = state.file.text;
  call<string>("PreviewHTML", text, merged.entities, false)
    .then((html) => {
      const same = state.active === view && currentGeneration() === generation && documentHooks.detectionRunning();
      if (same && state.file.text === text && typeof html === "string") documentHooks.showOriginalPreview(html);
    })
    .catch(() => {});
}

function onFileDropped(payload: unknown): void {
  if (!isFileText(payload)) return;
  void routeDroppedDocument(payload);
}

function onKeyFileDropped(payload: unknown): void {
  if (state.active === "depseudo") {
    viewModule("depseudo")?.onKeyFileDropped?.(payload);
    return;
  }
  setStatus(t("status_key_drop_wrong_view"), "warn");
}

function onBulkFilesDropped(payload: unknown): void {
  if (state.active === "bulk" || state.active === "bulk-pseudo" || state.active === "bulk-depseudo") {
    viewModule(state.active)?.onBulkFilesDropped?.(payload);
  }
}

const BATCH_PROGRESS: Record<string, string> = {
  "bulk-redact.progress": "bulk",
  "bulk-pseudo.progress": "bulk-pseudo",
  "bulk-depseudo.progress": "bulk-depseudo",
};

/** The event table: event name to handler. */
export const EVENT_HANDLERS: Readonly<Record<string, (payload: unknown) => void>> = {
  status: onStatus,
  "detect-started": noteGeneration,
  "detect-cancelled": noteGeneration,
  "detect-progress": onProgress,
  "detect-entities-partial": onPartial,
  "file-dropped": onFileDropped,
  "key-file-dropped": onKeyFileDropped,
  "bulk-files-dropped": onBulkFilesDropped,
  ...Object.fromEntries(
    Object.entries(BATCH_PROGRESS).map(([event, view]) => [
      event,
      (payload: unknown) => viewModule(view)?.onBatchProgress?.(payload),
    ]),
  ),
};

export function registerEvents(): void {
  for (const [name, handler] of Object.entries(EVENT_HANDLERS)) on(name, handler);
}
