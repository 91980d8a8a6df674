// The fields of a template being created: every text key (an entity's text
// trimmed and lower-cased) is a keyword; keywords merged into one another
// form a field, named by its root's definition. Pure functions over the
// creation record.
import type { Entity } from "../../state";
import { textKey } from "../../review/model";

export interface MarkerDef {
  custom_name: string;
  description: string;
}

export interface FieldRecord {
  entities: Entity[];
  enabled: Set<number>;
  /** Text key to its definition (sent to SaveTemplate as it is). */
  markerDefs: Record<string, MarkerDef>;
  /** Text key to the text key of the field it was merged into. */
  groups: Record<string, string>;
}

export interface Keyword {
  key: string;
  label: string;
  text: string;
  members: number[];
}

export interface Field {
  root: string;
  keywords: Keyword[];
  name: string;
  description: string;
  /** "FIELD_001" and so on for fields without a name, else "". */
  autoName: string;
}

/** The root of a key: groups followed until a key without an entry, or one seen before. */
export function rootOf(groups: Readonly<Record<string, string>>, key: string): string {
  const seen = new Set<string>();
  let at = key;
  while (Object.prototype.hasOwnProperty.call(groups, at) && !seen.has(at)) {
    seen.add(at);
    at = groups[at]!;
  }
  return at;
}

/** One keyword per text key, in order of first appearance. */
export function keywordsOf(entities: readonly Entity[]): Keyword[] {
  const byKey = new Map<string, Keyword>();
  entities.forEach((e, i) => {
    const key = textKey(e.text);
    if (key === "") return;
    let k = byKey.get(key);
    if (!k) {
      k = { key, label: e.label, text: e.text, members: [] };
      byKey.set(key, k);
    }
    k.members.push(i);
  });
  return [...byKey.values()];
}

const counter = (n: number) => String(n).padStart(3, "0");

/** The fields, in order of first appearance; unnamed ones numbered FIELD_001 on. */
export function fieldsOf(r: FieldRecord): Field[] {
  const fields = new Map<string, Field>();
  for (const k of keywordsOf(r.entities)) {
    const root = rootOf(r.groups, k.key);
    let f = fields.get(root);
    if (!f) {
      const def = r.markerDefs[root];
      f = { root, keywords: [], name: def?.custom_name ?? "", description: def?.description ?? "", autoName: "" };
      fields.set(root, f);
    }
    f.keywords.push(k);
  }
  let unnamed = 0;
  for (const f of fields.values()) if (f.name === "") f.autoName = `FIELD_${counter(++unnamed)}`;
  return [...fields.values()];
}

/** A custom name as it shows in a token: capitals, runs of white space as "_". */
export function tokenName(name: string): string {
  return name.trim().toUpperCase().replace(/\s+/g, "_");
}

export function fieldToken(f: Field): string {
  return `[[PII_${f.name !== "" ? tokenName(f.name) : f.autoName}]]`;
}

/** Merges the field of key into the field rooted at root. */
export function mergeInto(r: FieldRecord, key: string, root: string): void {
  const from = rootOf(r.groups, key);
  if (from !== root) r.groups[from] = root;
}

/**
 * Takes a keyword out of its field. A root hands its field to the first key
 * that pointed to it directly; the others then point to that new root.
 */
export function takeOut(r: FieldRecord, key: string): void {
  if (Object.prototype.hasOwnProperty.call(r.groups, key)) {
    delete r.groups[key];
    return;
  }
  const pointing = Object.keys(r.groups).filter((k) => r.groups[k] === key);
  if (pointing.length === 0) return;
  const [heir, ...rest] = pointing;
  delete r.groups[heir!];
  for (const k of rest) r.groups[k] = heir!;
}

/**
 * The definitions to save: every root of a merged field without a name gets
 * the next free "GROUP_" name (in ascending order of the roots), then every
 * merged key takes its root's name, so a field becomes one marker.
 */
export function definitionsToSave(r: FieldRecord): Record<string, MarkerDef> {
  const defs: Record<string, MarkerDef> = {};
  for (const [k, d] of Object.entries(r.markerDefs)) defs[k] = { ...d };
  const merged = Object.keys(r.groups);
  if (merged.length === 0) return defs;
  const roots = [...new Set(merged.map((k) => rootOf(r.groups, k)))].sort();
  const used = new Set(Object.values(defs).map((d) => tokenName(d.custom_name)));
  let n = 0;
  for (const root of roots) {
    if ((defs[root]?.custom_name ?? "").trim() !== "") continue;
    let name: string;
    do name = `GROUP_${counter(++n)}`;
    while (used.has(name));
    used.add(name);
    defs[root] = { custom_name: name, description: defs[root]?.description ?? "" };
  }
  for (const k of merged) {
    const name = defs[rootOf(r.groups, k)]!.custom_name;
    defs[k] = { custom_name: name, description: defs[k]?.description ?? "" };
  }
  return defs;
}

export interface PreviewMark {
  entity: Entity;
  token: string;
}

/**
 * The tokens of the creation preview: each text key takes its root's token,
 * named from the root's (else its own) definition, else "FIELD_" numbered in
 * start order; then the longest enabled entities that overlap no other, by start.
 */
export function previewMarks(r: FieldRecord): PreviewMark[] {
  const enabled = r.entities
    .map((e, i) => ({ e, i }))
    .filter(({ i }) => r.enabled.has(i))
    .sort((a, b) => a.e.start - b.e.start);
  const byRoot = new Map<string, string>();
  const tokens = new Map<string, string>();
  let n = 0;
  for (const { e } of enabled) {
    const key = textKey(e.text);
    if (key === "" || tokens.has(key)) continue;
    const root = rootOf(r.groups, key);
    let token = byRoot.get(root);
    if (!token) {
      const name = (r.markerDefs[root]?.custom_name || r.markerDefs[key]?.custom_name || "").trim();
      token = `[[PII_${name !== "" ? tokenName(name) : `FIELD_${counter(++n)}`}]]`;
      byRoot.set(root, token);
    }
    tokens.set(key, token);
  }
  const candidates = enabled
    .filter(({ e }) => tokens.has(textKey(e.text)) && e.end > e.start)
    .sort((a, b) => b.e.end - b.e.start - (a.e.end - a.e.start) || a.e.start - b.e.start);
  const taken: Entity[] = [];
  for (const { e } of candidates) if (!taken.some((o) => e.start < o.end && e.end > o.start)) taken.push(e);
  return taken.sort((a, b) => a.start - b.start).map((entity) => ({ entity, token: tokens.get(textKey(entity.text))! }));
}
