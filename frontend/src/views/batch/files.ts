// The files of a batch: what a view accepts, the rows' status texts, and
// the result of a run applied to the list. Pure functions over the records.
import type { Entity } from "../../state";
import { baseName } from "../detect_run";

export type FileStatus = "idle" | "detecting" | "running" | "ok" | "error";

export interface BatchFile {
  path: string;
  name: string;
  /** ".pdf" or ".docx", lower-case. */
  ext: string;
  status: FileStatus;
  entities: number;
  error: string;
  detected: boolean;
  reviewed: boolean;
  curated: Entity[] | null;
  dst_path: string;
  key_file: string;
}

export interface BatchRecord {
  files: BatchFile[];
  outputDir: string;
  running: boolean;
  keyFile: string;
  uniquePseudonyms: number;
}

export function emptyBatch(): BatchRecord {
  return { files: [], outputDir: "", running: false, keyFile: "", uniquePseudonyms: 0 };
}

export interface Dropped {
  path?: unknown;
  name?: unknown;
}

export interface AddOutcome {
  added: number;
  /** Names refused for their type. */
  refused: string[];
}

/**
 * Adds files to a batch: names without an accepted extension (any case) are
 * refused, paths already listed skipped, the rest queued.
 */
export function addFiles(batch: BatchRecord, entries: readonly Dropped[], accepts: readonly string[]): AddOutcome {
  const out: AddOutcome = { added: 0, refused: [] };
  for (const entry of entries) {
    if (typeof entry?.path !== "string" || entry.path === "") continue;
    const path = entry.path;
    const name = typeof entry.name === "string" && entry.name !== "" ? entry.name : baseName(path);
    const ext = accepts.find((a) => name.toLowerCase().endsWith(a));
    if (!ext) {
      out.refused.push(name);
      continue;
    }
    if (batch.files.some((f) => f.path === path)) continue;
    batch.files.push({
      path,
      name,
      ext,
      status: "idle",
      entities: 0,
      error: "",
      detected: false,
      reviewed: false,
      curated: null,
      dst_path: "",
      key_file: "",
    });
    out.added++;
  }
  return out;
}

/** The stem of a file name: without its last extension. */
export function stemOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

export interface ItemResult {
  src_path?: string;
  dst_path?: string;
  entities?: number;
  error?: string;
  key_file?: string;
}

/** Applies a run's items to the files they name. */
export function applyItems(batch: BatchRecord, items: readonly ItemResult[]): void {
  for (const item of items) {
    const file = batch.files.find((f) => f.path === item.src_path);
    if (!file) continue;
    if (item.dst_path) file.dst_path = item.dst_path;
    if (item.key_file) file.key_file = item.key_file;
    if (item.error) {
      file.status = "error";
      file.error = item.error;
    } else {
      file.status = "ok";
      file.entities = typeof item.entities === "number" ? item.entities : 0;
    }
  }
}

export interface Progress {
  index?: unknown;
  status?: unknown;
  entities?: unknown;
  error?: unknown;
}

/** A progress event applied to the file at its index; false when it names none. */
export function applyProgress(batch: BatchRecord, p: Progress): boolean {
  if (typeof p?.index !== "number" || !Number.isInteger(p.index)) return false;
  const file = batch.files[p.index];
  if (!file) return false;
  const status = typeof p.status === "string" && p.status !== "" ? p.status : "idle";
  file.status = (["idle", "detecting", "running", "ok", "error"].includes(status) ? status : "idle") as FileStatus;
  if (typeof p.entities === "number") file.entities = p.entities;
  if (typeof p.error === "string" && p.error !== "") file.error = p.error;
  return true;
}
