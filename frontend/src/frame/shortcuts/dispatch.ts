// Key presses with Control or Command run their action; a keystroke being
// recorded for the settings table takes every press first.
import { state } from "../../state";
import { documentHooks } from "../../views/document_hooks";
import { isDocumentView, setView } from "../views";
import { currentBindings } from "./bindings";
import { type Action, matchAction } from "./keys";

type Recorder = (e: KeyboardEvent) => void;
let recorder: Recorder | null = null;

export function startRecording(fn: Recorder): void {
  recorder = fn;
}

export function stopRecording(): void {
  recorder = null;
}

export function isRecording(): boolean {
  return recorder !== null;
}

const CLICK_TARGETS: Partial<Record<Action, string>> = { open: "pick-file", save: "save-redacted", detect: "detect" };
// Actions that still act while focus is in a field.
const IN_FIELDS = new Set<Action>(["save", "settings"]);

function inField(): boolean {
  const el = document.activeElement;
  return el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement;
}

function usable(el: HTMLElement | null): el is HTMLElement {
  if (!el || (el as HTMLButtonElement).disabled) return false;
  return el.getClientRects().length > 0;
}

function focusFilter(): boolean {
  const filter = document.getElementById("entity-filter") as HTMLInputElement | null;
  if (!usable(filter)) return false;
  filter.focus();
  filter.select();
  return true;
}

/** Runs an action; whether it acted (and so the press's default is suppressed). */
function run(action: Action): boolean {
  const target = CLICK_TARGETS[action];
  if (target) {
    const el = document.getElementById(target);
    if (!usable(el)) return false;
    el.click();
    return true;
  }
  const inDocument = isDocumentView(state.active);
  switch (action) {
    case "preview-search":
      if (inDocument && state.file.text !== "") {
        documentHooks.openPreviewSearch();
        return true;
      }
      return focusFilter();
    case "entity-filter":
      return focusFilter();
    case "settings":
      setView("settings");
      return true;
    case "undo":
      if (!inDocument) return false;
      documentHooks.undo();
      return true;
    case "redo":
    case "redo-alt":
      if (!inDocument) return false;
      documentHooks.redo();
      return true;
    default:
      return false;
  }
}

export function onKeyDown(e: KeyboardEvent): void {
  if (recorder) {
    recorder(e);
    return;
  }
  if (!(e.ctrlKey || e.metaKey)) return;
  const action = matchAction(currentBindings(), e);
  if (!action) return;
  if (inField() && !IN_FIELDS.has(action)) return;
  if (run(action)) e.preventDefault();
}

export function wireShortcuts(): void {
  // capture: the recorder sees a press before any control does
  document.addEventListener("keydown", onKeyDown, true);
}
