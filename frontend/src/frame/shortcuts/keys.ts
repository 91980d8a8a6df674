// Keystrokes as text ("Meta+Shift+z"), matching key presses against the
// bindings, and showing a keystroke the platform's way. Pure: no DOM.

export type Action =
  | "open"
  | "save"
  | "detect"
  | "preview-search"
  | "entity-filter"
  | "settings"
  | "undo"
  | "redo"
  | "redo-alt";

export interface ActionInfo {
  action: Action;
  keystroke: string;
  /** The settings table's label; none for an action the table does not list. */
  labelKey: string | null;
}

/** The actions in matching order, with their default keystrokes. */
export const ACTIONS: readonly ActionInfo[] = [
  { action: "open", keystroke: "Meta+o", labelKey: "hotkey_label_open" },
  { action: "save", keystroke: "Meta+s", labelKey: "hotkey_label_save" },
  { action: "detect", keystroke: "Meta+d", labelKey: "hotkey_label_detect" },
  { action: "preview-search", keystroke: "Meta+f", labelKey: "hotkey_label_preview_search" },
  { action: "entity-filter", keystroke: "Meta+k", labelKey: "hotkey_label_entity_filter" },
  { action: "settings", keystroke: "Meta+,", labelKey: "hotkey_label_settings" },
  { action: "undo", keystroke: "Meta+z", labelKey: "hotkey_label_undo" },
  { action: "redo", keystroke: "Meta+Shift+z", labelKey: "hotkey_label_redo" },
  { action: "redo-alt", keystroke: "Ctrl+y", labelKey: null },
];

export type Bindings = Record<Action, string>;

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "Meta", "AltGraph", "OS"]);

export function defaultBindings(): Bindings {
  return Object.fromEntries(ACTIONS.map((a) => [a.action, a.keystroke])) as Bindings;
}

export function isModifierKey(key: string): boolean {
  return MODIFIER_KEYS.has(key);
}

/** A press as keystroke text: "Meta" (Control or Command), "Alt", "Shift", then the key. */
export function keystrokeOf(press: KeyPress): string {
  const parts: string[] = [];
  if (press.ctrlKey || press.metaKey) parts.push("Meta");
  if (press.altKey) parts.push("Alt");
  if (press.shiftKey) parts.push("Shift");
  parts.push(press.key.length === 1 ? press.key.toLowerCase() : press.key);
  return parts.join("+");
}

interface Parsed {
  command: boolean;
  alt: boolean;
  shift: boolean;
  key: string;
}

function parse(keystroke: string): Parsed {
  // the key itself may be "+": "Meta++"
  const plus = keystroke.endsWith("++");
  const body = plus ? keystroke.slice(0, -2) : keystroke;
  const parts = body.split("+");
  const key = plus ? "+" : (parts.pop() ?? "");
  return {
    command: parts.includes("Meta") || parts.includes("Ctrl"),
    alt: parts.includes("Alt"),
    shift: parts.includes("Shift"),
    key,
  };
}

/** Whether a press is the keystroke: modifiers exactly, the key without regard to case. */
export function matches(keystroke: string, press: KeyPress): boolean {
  if (!keystroke) return false;
  const b = parse(keystroke);
  return (
    b.command === (press.ctrlKey || press.metaKey) &&
    b.alt === press.altKey &&
    b.shift === press.shiftKey &&
    b.key.toLowerCase() === press.key.toLowerCase()
  );
}

/** The first action, in table order, whose binding the press matches. */
export function matchAction(bindings: Bindings, press: KeyPress): Action | null {
  for (const a of ACTIONS) if (matches(bindings[a.action], press)) return a.action;
  return null;
}

/** A keystroke as shown: "⌘⇧Z" on a Mac, "Ctrl+Shift+Z" elsewhere. */
export function displayKeystroke(keystroke: string, mac: boolean): string {
  const b = parse(keystroke);
  const key = b.key.length === 1 ? b.key.toUpperCase() : b.key;
  const parts: string[] = [];
  if (b.command) parts.push(mac ? "⌘" : "Ctrl");
  if (b.alt) parts.push(mac ? "⌥" : "Alt");
  if (b.shift) parts.push(mac ? "⇧" : "Shift");
  parts.push(key);
  return parts.join(mac ? "" : "+");
}

/** The defaults overlaid by the stored entries of known actions with a non-empty keystroke. */
export function mergeStored(stored: unknown): Bindings {
  const out = defaultBindings();
  if (!stored || typeof stored !== "object" || Array.isArray(stored)) return out;
  for (const a of ACTIONS) {
    const v = (stored as Record<string, unknown>)[a.action];
    if (typeof v === "string" && v !== "") out[a.action] = v;
  }
  return out;
}

/** Only the bindings that differ from the defaults. */
export function differences(bindings: Bindings): Partial<Bindings> {
  const out: Partial<Bindings> = {};
  for (const a of ACTIONS) if (bindings[a.action] !== a.keystroke) out[a.action] = bindings[a.action];
  return out;
}

/** The other action already bound to a keystroke, if any. */
export function conflictOf(bindings: Bindings, action: Action, keystroke: string): Action | null {
  for (const a of ACTIONS) if (a.action !== action && bindings[a.action] === keystroke) return a.action;
  return null;
}
