// Checks on a pseudonym the user types. A key file maps each pseudonym back
// to one original, so two originals may not share one pseudonym; and a
// pseudonym that also stands in the text as an ordinary word would be
// replaced there too when the document is restored.
import type { PseudoRow } from "../state";

export type OverrideVerdict =
  /** No override: the marker stays. */
  | { kind: "empty" }
  /** Stored. */
  | { kind: "ok" }
  /** Stored, with a warning: the pseudonym occurs in the text. */
  | { kind: "in-text" }
  /** Not stored: another original already has this pseudonym. */
  | { kind: "taken"; by: string };

const fold = (s: string) => s.trim().toLowerCase();

/** The pseudonym a row shows (the override or the marker), as the service sent it. */
export function rowPseudonym(row: PseudoRow): string {
  return typeof row.pseudo === "string" ? row.pseudo : "";
}

export function rowKey(row: PseudoRow): string {
  return typeof row.key === "string" ? row.key : "";
}

/**
 * The verdict on an override for one text key, against the pseudonyms of
 * every other row and every other override (compared without regard to case).
 */
export function checkOverride(
  key: string,
  value: string,
  rows: readonly PseudoRow[],
  overrides: Readonly<Record<string, string>>,
  text: string,
): OverrideVerdict {
  const wanted = fold(value);
  if (wanted === "") return { kind: "empty" };
  for (const row of rows) {
    const other = rowKey(row);
    if (other === key) continue;
    const theirs = overrides[other]?.trim() ? overrides[other]! : rowPseudonym(row);
    if (fold(theirs) === wanted) return { kind: "taken", by: typeof row.original === "string" ? row.original : other };
  }
  for (const [other, pseudo] of Object.entries(overrides)) {
    if (other !== key && fold(pseudo) === wanted) return { kind: "taken", by: other };
  }
  return text.toLowerCase().includes(wanted) ? { kind: "in-text" } : { kind: "ok" };
}
