// What the document view (the "redact" and "redact-pseudo" views) exposes
// to the frame: the shortcuts, the detection events and dropped documents.
// The document view's module fills these in; until then they do nothing.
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

// The merge lives with the review editor; events.ts takes it from here.
export { mergeResults } from "../review/model";
