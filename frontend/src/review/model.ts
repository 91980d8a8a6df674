// The review editor's data, as pure functions over an entity list and its
// enabled set: groups, context snippets, custom-term matching, the merge of
// new detection results, and the toggles. Offsets in entities are byte
// offsets into the UTF-8 text; string positions count UTF-16 units.
import type { Entity, PseudoRow } from "../state";
import { byteOffset, stringPosition } from "../services/offsets";

/** The part of a view's record the editor works on (the text view's state, a document record, ...). */
export interface ReviewState {
  entities: Entity[];
  enabled: Set<number>;
  pseudoOverrides: Record<string, string>;
  pseudoRows: PseudoRow[];
}

/** An entity's text key: its text trimmed and lower-cased. */
export function textKey(text: string): string {
  return text.trim().toLowerCase();
}

/** All entities with one label and one text key. */
export interface Group {
  label: string;
  key: string;
  /** The text of the first member, as found. */
  display: string;
  /** The smallest start (byte offset) of the members. */
  firstStart: number;
  /** Positions of the members in the list. */
  members: number[];
  /** At least one member is enabled. */
  ticked: boolean;
}

/** The groups of a list, sorted by label (locale order), then by first start. */
export function groupEntities(entities: readonly Entity[], enabled: ReadonlySet<number>): Group[] {
  const byId = new Map<string, Group>();
  entities.forEach((e, i) => {
    const key = textKey(e.text);
    const id = `${e.label}\u0000${key}`;
    let g = byId.get(id);
    if (!g) {
      g = { label: e.label, key, display: e.text, firstStart: e.start, members: [], ticked: false };
      byId.set(id, g);
    }
    g.members.push(i);
    g.firstStart = Math.min(g.firstStart, e.start);
    if (enabled.has(i)) g.ticked = true;
  });
  return [...byId.values()].sort((a, b) => a.label.localeCompare(b.label) || a.firstStart - b.firstStart);
}

const SNIPPET_SIDE = 30;

/**
 * The context of an entity: at most 30 characters on each side, every run
 * of white space as one blank, "…" where the text was cut. null when the
 * offsets are negative, empty or past the text.
 */
export function contextSnippet(text: string, e: Entity): string | null {
  const bytes = byteOffset(text, text.length);
  if (e.start < 0 || e.end <= e.start || e.end > bytes) return null;
  const from = stringPosition(text, e.start);
  const to = stringPosition(text, e.end);
  const a = Math.max(0, from - SNIPPET_SIDE);
  const b = Math.min(text.length, to + SNIPPET_SIDE);
  const body = text.slice(a, b).replace(/\s+/g, " ");
  return `${a > 0 ? "…" : ""}${body}${b < text.length ? "…" : ""}`;
}

/**
 * How a custom term or flagged selection meets words:
 * - "ascii": a boundary at an end only when that end is an ASCII word
 *   character (a-z, A-Z, 0-9, "_"), as the text and document views match;
 * - "unicode": a boundary at both ends always, where a word character is
 *   any Unicode letter, digit or "_", as the round trip matches.
 */
export type BoundaryMode = "ascii" | "unicode";

const SPECIAL = /[.*+?^${}()|[\]\\/]/g;
const ASCII_WORD = /[A-Za-z0-9_]/;

/** The case-insensitive pattern that finds a (trimmed) term. */
export function termPattern(term: string, mode: BoundaryMode): RegExp {
  const body = term.replace(SPECIAL, "\\$&");
  if (mode === "unicode") return new RegExp(`(?<![\\p{L}\\p{N}_])${body}(?![\\p{L}\\p{N}_])`, "giu");
  const front = ASCII_WORD.test(term.charAt(0)) ? "\\b" : "";
  const back = ASCII_WORD.test(term.charAt(term.length - 1)) ? "\\b" : "";
  return new RegExp(`${front}${body}${back}`, "gi");
}

/**
 * The occurrences of a term in the text that overlap no entity of the list,
 * left to right, as user entities with the given label.
 */
export function newOccurrences(
  text: string,
  term: string,
  label: string,
  existing: readonly Entity[],
  mode: BoundaryMode,
): Entity[] {
  const trimmed = term.trim();
  if (trimmed === "") return [];
  const out: Entity[] = [];
  for (const m of text.matchAll(termPattern(trimmed, mode))) {
    if (m[0] === "") continue;
    const start = byteOffset(text, m.index!);
    const end = byteOffset(text, m.index! + m[0].length);
    if (existing.some((e) => start < e.end && end > e.start)) continue;
    out.push({ label, text: m[0], start, end, score: 1, source: "user" });
  }
  return out;
}

/** Appends entities, each enabled. */
export function appendEnabled(s: ReviewState, added: readonly Entity[]): void {
  for (const e of added) {
    s.entities.push(e);
    s.enabled.add(s.entities.length - 1);
  }
}

/** Enables every member of an unticked group, or disables every member of a ticked one. */
export function toggleGroup(s: ReviewState, g: Group): void {
  for (const i of g.members) {
    if (g.ticked) s.enabled.delete(i);
    else s.enabled.add(i);
  }
}

/** Deletes entities by position; the others keep their order and enabled state. */
export function removePositions(s: ReviewState, positions: Iterable<number>): void {
  const gone = new Set(positions);
  const entities: Entity[] = [];
  const enabled = new Set<number>();
  s.entities.forEach((e, i) => {
    if (gone.has(i)) return;
    if (s.enabled.has(i)) enabled.add(entities.length);
    entities.push(e);
  });
  s.entities.splice(0, s.entities.length, ...entities);
  s.enabled.clear();
  for (const i of enabled) s.enabled.add(i);
}

/** Positions of the entities with this text key and label (every label when label is null). */
export function occurrencesOf(entities: readonly Entity[], key: string, label: string | null): number[] {
  const out: number[] = [];
  entities.forEach((e, i) => {
    if (textKey(e.text) === key && (label === null || e.label === label)) out.push(i);
  });
  return out;
}

/** Enables every entity of a label, or disables them all when all were enabled. */
export function toggleLabel(s: ReviewState, label: string): void {
  const members = s.entities.flatMap((e, i) => (e.label === label ? [i] : []));
  const all = members.every((i) => s.enabled.has(i));
  for (const i of members) {
    if (all) s.enabled.delete(i);
    else s.enabled.add(i);
  }
}

export type ChipState = "all" | "some" | "none";

/** One chip per label in order of first occurrence, with its distinct text count and state. */
export function labelChips(s: ReviewState): Array<{ label: string; distinct: number; state: ChipState }> {
  const order: string[] = [];
  const keys = new Map<string, Set<string>>();
  const on = new Map<string, number>();
  const total = new Map<string, number>();
  s.entities.forEach((e, i) => {
    if (!keys.has(e.label)) {
      order.push(e.label);
      keys.set(e.label, new Set());
    }
    keys.get(e.label)!.add(textKey(e.text));
    total.set(e.label, (total.get(e.label) ?? 0) + 1);
    if (s.enabled.has(i)) on.set(e.label, (on.get(e.label) ?? 0) + 1);
  });
  return order.map((label) => {
    const n = on.get(label) ?? 0;
    return { label, distinct: keys.get(label)!.size, state: n === total.get(label) ? "all" : n > 0 ? "some" : "none" };
  });
}

/** The enabled entities, in list order. */
export function enabledEntities(s: Pick<ReviewState, "entities" | "enabled">): Entity[] {
  return s.entities.filter((_, i) => s.enabled.has(i));
}

/**
 * New detection results merged into an edited list. An entity's identity is
 * its start, end and label: the new results come first in their order, then
 * each user-added entity that detection did not find; everything is enabled
 * except what the user had switched off before.
 */
export function mergeResults(
  old: readonly Entity[],
  enabled: ReadonlySet<number>,
  fresh: readonly Entity[],
): { entities: Entity[]; enabled: Set<number> } {
  const id = (e: Entity) => `${e.start}\u0000${e.end}\u0000${e.label}`;
  const disabled = new Set(old.filter((_, i) => !enabled.has(i)).map(id));
  const freshIds = new Set(fresh.map(id));
  const entities = [...fresh, ...old.filter((e) => e.source === "user" && !freshIds.has(id(e)))];
  const on = new Set<number>();
  entities.forEach((e, i) => {
    if (!disabled.has(id(e))) on.add(i);
  });
  return { entities, enabled: on };
}

/** Blanks the text and label of every entity in place (before the list is dropped). */
export function blankEntities(entities: Entity[]): void {
  for (const e of entities) {
    e.text = "";
    e.label = "";
    if (e.original !== undefined) e.original = "";
  }
}
