// Undo and redo of review edits: snapshots of the entities, the enabled
// positions and the pseudonym overrides. At most 100 undo steps are kept;
// taking a new point empties the redo stack.
import type { Entity } from "../state";
import type { ReviewState } from "./model";

interface Snapshot {
  entities: Entity[];
  enabled: number[];
  overrides: Record<string, string>;
}

export const UNDO_LIMIT = 100;

function snapshot(s: ReviewState): Snapshot {
  return { entities: s.entities.map((e) => ({ ...e })), enabled: [...s.enabled], overrides: { ...s.pseudoOverrides } };
}

/** Copies a snapshot into the live state, in place (the views hold these objects). */
function restore(s: ReviewState, snap: Snapshot): void {
  s.entities.splice(0, s.entities.length, ...snap.entities);
  s.enabled.clear();
  for (const i of snap.enabled) s.enabled.add(i);
  for (const k of Object.keys(s.pseudoOverrides)) delete s.pseudoOverrides[k];
  Object.assign(s.pseudoOverrides, snap.overrides);
}

export class UndoHistory {
  private undos: Snapshot[] = [];
  private redos: Snapshot[] = [];

  /** Takes a point before a change: the state as it is now. */
  take(s: ReviewState): void {
    this.undos.push(snapshot(s));
    if (this.undos.length > UNDO_LIMIT) this.undos.shift();
    this.redos = [];
  }

  /** Whether anything was undone. */
  undo(s: ReviewState): boolean {
    const snap = this.undos.pop();
    if (!snap) return false;
    this.redos.push(snapshot(s));
    restore(s, snap);
    return true;
  }

  redo(s: ReviewState): boolean {
    const snap = this.redos.pop();
    if (!snap) return false;
    this.undos.push(snapshot(s));
    restore(s, snap);
    return true;
  }

  canUndo(): boolean {
    return this.undos.length > 0;
  }

  canRedo(): boolean {
    return this.redos.length > 0;
  }

  clear(): void {
    this.undos = [];
    this.redos = [];
  }
}
