// The current bindings: the defaults overlaid by the stored differences.
import { readJSON, removeKey, STORAGE_KEYS, writeJSON } from "../../storage";
import { type Action, type Bindings, defaultBindings, differences, mergeStored } from "./keys";

let bindings: Bindings = defaultBindings();

export function loadBindings(): void {
  bindings = mergeStored(readJSON(STORAGE_KEYS.hotkeys));
}

export function currentBindings(): Bindings {
  return bindings;
}

export function setBinding(action: Action, keystroke: string): void {
  bindings = { ...bindings, [action]: keystroke };
  writeJSON(STORAGE_KEYS.hotkeys, differences(bindings));
}

export function resetAllBindings(): void {
  removeKey(STORAGE_KEYS.hotkeys);
  loadBindings();
}

export function isMac(): boolean {
  return /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent);
}
