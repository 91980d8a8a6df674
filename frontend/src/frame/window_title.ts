// The window's title follows the open document.
import { call, hasBridge } from "../bridge";

export function documentTitle(fileName: string | null): string {
  return fileName ? `${fileName} — Ordavix` : "Ordavix";
}

/** Sets the window title for a document (or none); a failure is ignored. */
export function setDocumentTitle(fileName: string | null): void {
  if (!hasBridge()) return;
  call("SetWindowTitle", documentTitle(fileName)).catch(() => {});
}
