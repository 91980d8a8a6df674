// Where a dropped document goes: the active view's own handler, else the
// document view's open path (confirm a replace, cancel the running
// detection, take the review text, open and detect).
import { call } from "../bridge";
import { state } from "../state";
import { viewModule } from "../frame/views";
import { setStatus } from "../frame/status";
import { documentHooks } from "../views/document_hooks";
import type { FileText } from "../views/view";
import { t } from "./i18n";

/** Asks a yes/no question; null when the dialog cannot be shown. */
export async function confirmDialog(titleKey: string, bodyKey: string): Promise<boolean | null> {
  try {
    const answer = await call<unknown>("ConfirmDialog", t(titleKey), t(bodyKey));
    return answer === true;
  } catch {
    return null;
  }
}

/** The document view's way to open a dropped document. */
export async function openDroppedDocument(dropped: FileText): Promise<void> {
  if (!state.modelLoaded) {
    setStatus(t("status_load_model_first"), "err");
    return;
  }
  if (state.file.text !== "" && state.file.entities.length > 0) {
    const yes = await confirmDialog("confirm_replace_file_title", "confirm_replace_file_body");
    if (yes === null) {
      setStatus(t("status_confirm_unavailable"), "err");
      return;
    }
    if (!yes) return;
  }
  await call("CancelDetection").catch(() => {});
  let file = dropped;
  try {
    const review = await call<FileText>("ExtractFileTextForReview", dropped.path);
    if (review && typeof review === "object") file = review;
  } catch {
    // the dropped plain extraction is opened as it is
  }
  await documentHooks.openAndDetect(file);
}

/** Routes a dropped document by the active view. */
export function routeDroppedDocument(file: FileText): void | Promise<void> {
  const module = viewModule(state.active);
  if (module?.onFileDropped) return module.onFileDropped(file);
  return openDroppedDocument(file);
}
