// The page's one state object, `window.__state`: made when the script loads
// and never replaced, so every module and the tours hold the same record.

import { emptyGlossary, type Glossary } from "./services/glossary_csv";
import type { RestoreRecord } from "./views/restore";
import type { RoundTripRecord } from "./views/roundtrip/view";
import { emptyBatch, type BatchRecord } from "./views/batch/files";

/** A finding as the service sends and takes it: byte offsets into UTF-8 text. */
export interface Entity {
  label: string;
  text: string;
  start: number;
  end: number;
  score: number;
  original?: string;
  source?: string;
}

/** One row of the pseudonym table. */
export interface PseudoRow {
  [field: string]: unknown;
}

export interface DocImage {
  name: string;
  [field: string]: unknown;
}

/** The document view's record. */
export interface FileRecord {
  path: string;
  name: string;
  text: string;
  originalHTML: string;
  redactedHTML: string;
  entities: Entity[];
  enabled: Set<number>;
  mode: "placeholder" | "pseudonym";
  showRedacted: boolean;
  pseudoOverrides: Record<string, string>;
  pseudoRows: PseudoRow[];
  images: DocImage[];
}

export interface PageState {
  modelLoaded: boolean;
  modelDir: string;
  active: string;
  // the text view
  entities: Entity[];
  enabled: Set<number>;
  detected: boolean;
  outputMode: "redact" | "pseudo";
  pseudoOverrides: Record<string, string>;
  pseudoRows: PseudoRow[];
  // the document view
  file: FileRecord;
  // the other views' records, filled by their modules
  glossary: Glossary;
  rt: RoundTripRecord;
  bulk: BatchRecord;
  bulkPseudo: BatchRecord;
  bulkDepseudo: BatchRecord;
  depseudo: RestoreRecord;
}

export function emptyFileRecord(): FileRecord {
  return {
    path: "",
    name: "",
    text: "",
    originalHTML: "",
    redactedHTML: "",
    entities: [],
    enabled: new Set(),
    mode: "placeholder",
    showRedacted: false,
    pseudoOverrides: {},
    pseudoRows: [],
    images: [],
  };
}

function newState(): PageState {
  return {
    modelLoaded: false,
    modelDir: "",
    active: "redact",
    entities: [],
    enabled: new Set(),
    detected: false,
    outputMode: "redact",
    pseudoOverrides: {},
    pseudoRows: [],
    file: emptyFileRecord(),
    glossary: emptyGlossary(),
    rt: { path: "", name: "", ext: "", text: "", entities: [], enabled: new Set(), pseudoText: "", markerMap: {}, markerLabels: {}, finalText: "", pseudoOverrides: {}, pseudoRows: [] },
    bulk: emptyBatch(),
    bulkPseudo: emptyBatch(),
    bulkDepseudo: emptyBatch(),
    depseudo: { docPath: "", keyPath: "", key: null, original: "", restored: "", replacements: 0 },
  };
}

declare global {
  interface Window {
    __state?: PageState;
  }
}

/** The page state; the first import makes it. */
export const state: PageState = (window.__state ??= newState());
