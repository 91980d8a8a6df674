// What the document view (the "redact" and "redact-pseudo" views) exposes
// to the frame: the shortcuts, the detection events and dropped documents.
// The document view's module fills these in; until then they do nothing.
import type { Entity } from "../state";
import type { FileText } from "./view";

export interface DocumentHooks {
  /** Whether a document detection runs (its progress events are taken). */
  detectionRunning(): boolean;
  /** Moves the progress bar. */
  showProgress(done: number, total: number): void;
  /** Renders the entity list again after a merge. */
  renderEntities(): void;
  /** Shows the highlighted original preview. */
  showOriginalPreview(html: string): void;
  /** Opens a document and detects in it. */
  openAndDetect(file: FileText): void | Promise<void>;
  undo(): void;
  redo(): void;
  openPreviewSearch(): void;
}

export const documentHooks: DocumentHooks = {
  detectionRunning: () => false,
  showProgress: () => {},
  renderEntities: () => {},
  showOriginalPreview: () => {},
  openAndDetect: () => {},
  undo: () => {},
  redo: () => {},
  openPreviewSearch: () => {},
};

/** Replaces some of the document view's hooks. */
export function setDocumentHooks(hooks: Partial<DocumentHooks>): void {
  Object.assign(documentHooks, hooks);
}

/** The entities of the partial and final results merged into an edited list. */
export function mergeResults(
  old: readonly Entity[],
  enabled: ReadonlySet<number>,
  fresh: readonly Entity[],
): { entities: Entity[]; enabled: Set<number> } {
  const id = (e: Entity) => `${e.start}\u0000${e.end}\u0000${e.label}`;
  const disabled = new Set(old.filter((_, i) => !enabled.has(i)).map(id));
  const freshIds = new Set(fresh.map(id));
  const entities = [...fresh, ...old.filter((e) => e.source === "user" && !freshIds.has(id(e)))];
  const on = new Set<number>();
  entities.forEach((e, i) => {
    if (!disabled.has(id(e))) on.add(i);
  });
  return { entities, enabled: on };
}
