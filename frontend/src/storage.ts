// The web view's local storage. Every access is guarded: a storage that is
// missing, full or refuses access counts as an absent value and is never
// reported.

export const STORAGE_KEYS = {
  tourDone: "ordavix.tour_done",
  hotkeys: "ordavix.hotkeys.v1",
  recentFiles: "ordavix.recent_files",
  keyPairs: "ordavix.key_pairs",
  previewHintUses: "ordavix.preview_hint_uses",
  previewHintDone: "ordavix.preview_hint_done",
  navCollapsed: "ordavix.nav.collapsed",
  theme: "tarnex.theme",
  oldGlossary: "tarnex.glossary",
} as const;

export const RECENT_FILES_MAX = 10;
export const KEY_PAIRS_MAX = 50;

function store(): Storage | null {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readString(key: string): string | null {
  try {
    return store()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeString(key: string, value: string): void {
  try {
    store()?.setItem(key, value);
  } catch {
    // a full or refused storage keeps its old value
  }
}

export function removeKey(key: string): void {
  try {
    store()?.removeItem(key);
  } catch {
    // nothing to do
  }
}

/** The parsed JSON under key, or null when absent or unreadable. */
export function readJSON(key: string): unknown {
  const raw = readString(key);
  if (raw === null) return null;
  try {
    return JSON.parse(raw);
  } catch {
    return null;
  }
}

export function writeJSON(key: string, value: unknown): void {
  writeString(key, JSON.stringify(value));
}

export interface RecentFile {
  path: string;
  name: string;
  ts: number;
}

export interface KeyPair {
  docPath: string;
  docName: string;
  keyPath: string;
  when: number;
}

function listOf<T>(key: string, valid: (x: unknown) => x is T): T[] {
  const v = readJSON(key);
  return Array.isArray(v) ? v.filter(valid) : [];
}

const isRecentFile = (x: unknown): x is RecentFile =>
  typeof x === "object" && x !== null && typeof (x as RecentFile).path === "string";

const isKeyPair = (x: unknown): x is KeyPair =>
  typeof x === "object" && x !== null && typeof (x as KeyPair).keyPath === "string";

/** The recently opened documents, newest first. */
export function recentFiles(): RecentFile[] {
  return listOf(STORAGE_KEYS.recentFiles, isRecentFile).slice(0, RECENT_FILES_MAX);
}

/** Puts a document first in the recent list (once), keeping the newest ten. */
export function rememberRecentFile(path: string, name: string, now = Date.now()): void {
  const rest = recentFiles().filter((f) => f.path !== path);
  writeJSON(STORAGE_KEYS.recentFiles, [{ path, name, ts: now }, ...rest].slice(0, RECENT_FILES_MAX));
}

/** The saved document/key pairs, newest first. */
export function keyPairs(): KeyPair[] {
  return listOf(STORAGE_KEYS.keyPairs, isKeyPair).slice(0, KEY_PAIRS_MAX);
}

/** Puts a document/key pair first (one key per document: the newest), keeping the newest fifty. */
export function rememberKeyPair(docPath: string, docName: string, keyPath: string, now = Date.now()): void {
  const rest = keyPairs().filter((p) => p.docPath !== docPath);
  writeJSON(STORAGE_KEYS.keyPairs, [{ docPath, docName, keyPath, when: now }, ...rest].slice(0, KEY_PAIRS_MAX));
}
