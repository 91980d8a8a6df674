// The document views: "redact" (anonymise a document) and "redact-pseudo"
// (pseudonymise one) share the section "view-redact" and differ in the mode
// they set. The review itself is built on the hooks of document_hooks.ts.
import { state } from "../state";
import { rememberRecentFile } from "../storage";
import { setDocumentTitle } from "../frame/window_title";
import { setDocumentHooks } from "./document_hooks";
import type { FileText, ViewModule } from "./view";

/** Sets the document mode of the view. */
export function setRedactMode(mode: "placeholder" | "pseudonym"): void {
  state.file.mode = mode;
}

function open(file: FileText): void {
  const f = state.file;
  f.path = file.path;
  f.name = file.filename || file.path.split(/[/\\]/).pop() || file.path;
  f.text = file.text;
  f.originalHTML = file.html;
  f.redactedHTML = "";
  f.entities = [];
  f.enabled = new Set();
  f.showRedacted = false;
  f.images = file.images ?? [];
  rememberRecentFile(f.path, f.name);
  setDocumentTitle(f.name);
}

export const documentView: ViewModule = {
  ids: ["redact", "redact-pseudo"],
  wire() {
    setDocumentHooks({ openAndDetect: open });
  },
  onShow(id) {
    setRedactMode(id === "redact-pseudo" ? "pseudonym" : "placeholder");
  },
};
