// The preview hint ("click a highlight to exclude it, select text to redact
// it"): shown while there is something to click, until the user has used
// the highlight popup twice.
import { state } from "../state";
import { readString, STORAGE_KEYS, writeString } from "../storage";

export const HINT_IDS = { document: "file-preview-hint", text: "detect-preview-hint" } as const;
const ENOUGH_USES = 2;

function uses(): number {
  if (readString(STORAGE_KEYS.previewHintDone) === "1") return ENOUGH_USES;
  const n = Number.parseInt(readString(STORAGE_KEYS.previewHintUses) ?? "", 10);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** Counts one confirmed use of the highlight popup. */
export function countHintUse(): void {
  writeString(STORAGE_KEYS.previewHintUses, String(uses() + 1));
  updatePreviewHints();
}

export function updatePreviewHints(): void {
  const retired = uses() >= ENOUGH_USES;
  const doc = document.getElementById(HINT_IDS.document);
  if (doc) doc.hidden = retired || state.file.text === "" || state.file.entities.length === 0;
  const text = document.getElementById(HINT_IDS.text);
  if (text) text.hidden = retired || state.entities.length === 0;
}
