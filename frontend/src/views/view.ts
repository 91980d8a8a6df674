// What a view module offers the frame. Each view of the page is one module
// (views/*.ts) registered with the frame at start; the frame calls these
// hooks, and a view leaves out what it does not handle.

/** A document as the service sends it (ExtractFileText, "file-dropped"). */
export interface FileText {
  path: string;
  filename: string;
  text: string;
  html: string;
  images?: Array<{ name: string; [field: string]: unknown }>;
}

export interface ViewModule {
  /** The view ids this module shows. */
  readonly ids: readonly string[];
  /** Wires the view's controls (once, at start). */
  wire?(): void;
  /** Runs each time one of the module's views is shown. */
  onShow?(id: string): void;
  /** A document dropped on the window while the view is active. */
  onFileDropped?(file: FileText): void | Promise<void>;
  /** A key file dropped while the view is active. */
  onKeyFileDropped?(payload: unknown): void;
  /** The ".pdf"/".docx" paths of a drop, while the view is active. */
  onBulkFilesDropped?(payload: unknown): void;
  /** A batch run's progress event. */
  onBatchProgress?(payload: unknown): void;
}

export function isFileText(x: unknown): x is FileText {
  return typeof x === "object" && x !== null && typeof (x as FileText).path === "string" && (x as FileText).path !== "";
}
